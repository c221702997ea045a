// The group settings and all-members screens' controllers against the local service: every
// owner action checked in the service's own rows, the screens that show the group following a
// rename, the members' counts beyond the preview, who may do what, paging through a changing
// list, searches, and failures that keep the screen and put rows back.
#include "controllers/all_members_controller.h"
#include "controllers/group_detail_controller.h"
#include "controllers/group_settings_controller.h"
#include "controllers/home_controller.h"
#include "main/app_runtime.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/supabase_service.h"

#include "groups_support.h"
#include "shown_toasts.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

namespace {

// Drives the group settings and all-members controllers against a running local service and
// compares what they show with the rows the service really holds. A typical case signs in, opens a
// controller and waits for its settled signal, blocks on one action, then checks the service row,
// the controller's state and the toast. Failures are produced by planting faults for a path before
// the action runs. The navigator and the toasts are shared by the whole program, so they are reset
// before each case. Cases rename, shrink and delete the same group, so each one signs in through
// signInFresh before relying on the seeded values.
const QString kHana = u"+15555550110"_s;
const QString kBookClub = u"a0000000-0000-4000-8000-000000000012"_s;

// Pads `n` to two digits, so 1 gives +15555560101. `n` must stay within 0 to 99, because padding
// does not shorten a longer number.
QString readerPhone(int n)
{
    return u"+155555601"_s + QString::number(n).rightJustified(2, u'0');
}

// Puts `n` in the last two digits of the UUID: 30 ends in 000000000030. Three digits would make
// the final group too long for a UUID.
QString readerId(int n)
{
    return u"d0000000-0000-4000-8000-0000000000"_s + QString::number(n).rightJustified(2, u'0');
}

/// Rows as the service holds them, read with the service role (past row-level security).
QJsonArray serviceRows(const QString &pathAndQuery)
{
    // An error object or a body that does not parse ends as an empty array, the same result as no
    // matching rows.
    const auto response = devserver::call("GET", pathAndQuery, {}, kServiceRoleKey);
    return QJsonDocument::fromJson(response.body).array();
}

// Returns an empty object once the group is deleted, which is how the delete cases tell that the
// row is gone.
QJsonObject bookClubRow()
{
    const QJsonArray rows = serviceRows(u"/rest/v1/groups?select=*&group_id=eq."_s + kBookClub);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

/// The membership row of reader `n` in the Book Club; empty once removed.
QJsonObject readerMembership(int n)
{
    const QJsonArray rows = serviceRows(u"/rest/v1/members?select=member_id,access_level"
                                        "&group_id=eq."_s +
                                        kBookClub + u"&user_id=eq."_s + readerId(n));
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// Gives an empty string when the reader has no membership row, so a case that removes a reader
// must take the id beforehand.
QString readerMemberId(int n)
{
    return readerMembership(n).value(u"member_id"_s).toString();
}

/// The Book Club's member ids in the order the service lists them.
QStringList serviceMemberOrder()
{
    // The query sorts by joining time alone; the ranking by access level is applied below.
    const QJsonArray rows = serviceRows(u"/rest/v1/members?select=member_id,access_level,joined_at"
                                        "&group_id=eq."_s +
                                        kBookClub + u"&order=joined_at.asc"_s);
    // Owner first, then full, then view; joined order within each.
    QStringList ids[3];
    for (const QJsonValue row : rows) {
        const QString level = row[u"access_level"_s].toString();
        // Appending keeps the joined order inside each bucket. Rows joined as view A, owner B,
        // full C, view D come out as B, C, A, D. A level other than owner or full lands in the
        // last bucket.
        ids[level == u"owner"_s  ? 0
            : level == u"full"_s ? 1
                                 : 2]
            .append(row[u"member_id"_s].toString());
    }
    return ids[0] + ids[1] + ids[2];
}

// Matches the whole message among the toasts shown now and ignores their kind, so a leftover toast
// with the same text would count too.
bool toastShown(const QString &message)
{
    const auto toasts = testing::shownToasts();
    return std::any_of(toasts.cbegin(), toasts.cend(),
                       [&](const testing::ShownToast &toast) { return toast.message == message; });
}

// Encodes a real image in memory, because the upload looks at the content of the file and not just
// its name.
QByteArray png()
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps the list's order, so comparing two results checks positions as well as who is present.
QStringList idsOf(const QList<MemberModel> &members)
{
    QStringList ids;
    for (const MemberModel &member : members)
        ids.append(member.memberId());
    return ids;
}

/// The service's own words pass through the app's error mapping; that some error toast is shown
/// is what matters here.
bool errorToastShown()
{
    const auto toasts = testing::shownToasts();
    return std::any_of(toasts.cbegin(), toasts.cend(), [](const testing::ShownToast &toast) {
        return toast.kind == AppToast::Error && !toast.message.isEmpty();
    });
}

} // namespace

// Qt Test runs each private slot as a case and feeds it the rows of the slot with the same name
// plus `_data`. The window, engine and temporary folders live as long as this object and serve all
// cases, while controllers are created anew inside each case.
class TestGroupSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Both folders must exist before anything uses their paths; initServices receives the
        // first one.
        QVERIFY(m_dataDir.isValid());
        QVERIFY(m_files.isValid());
        initServices(m_dataDir.path());
        m_window.resize(800, 600);
        // The runtime is handed pointers to members of this object, which outlives every case.
        AppRuntime::set(&m_engine, &m_window, nullptr, {});
    }

    // Runs before each case and each data row. Without the dismissal, toastShown and
    // errorToastShown could be satisfied by a toast from an earlier case.
    void init()
    {
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    void theCountsCoverEveryMemberNotOnlyThePreview()
    {
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        QCOMPARE(settings->callerAccess(), u"owner"_s);
        // The preview holds 5 of the 45 members, so a badge or count taken from the list's length
        // would read 5 here.
        QCOMPARE(settings->preview()->members().size(), 5);
        QCOMPARE(settings->memberCount(), 45);
        QCOMPARE(settings->memberBadge(), u"45 members"_s);
        QCOMPARE(settings->memberRows().size(), 5);
        QVERIFY(settings->hasMoreMembers());
        // Polled, because the photo count may arrive after the settled signal openSettings waits
        // for.
        QTRY_COMPARE(settings->photoBadge(), u"0 photos"_s);
        QCOMPARE(settings->groupName(), u"Book Club"_s);
        QCOMPARE(settings->inviteCode(), u"97531864"_s);
        // Ads run nowhere on this platform, so the owner sees no ads card.
        QVERIFY(!settings->showAdsCard());
    }

    void aRenameReachesTheServiceAndEveryScreenShowingTheGroup()
    {
        QVERIFY(signInFresh(kHana));
        // The dashboard and the group page are opened before the rename, so both hold the old name
        // and have to pick up the new one by themselves.
        auto home = openDashboard();
        GroupDetailController page;
        QSignalSpy pageChanged(&page, &GroupDetailController::changed);
        page.onInit({{u"groupId"_s, kBookClub}});
        QTRY_VERIFY(page.hasGroup() && !page.isLoading());
        auto settings = openSettings();

        // The spaces around the name must be gone from both the stored row and the controller's
        // copy.
        testing::awaitBlocking(settings->updateGroupName(u"  Readers Guild  "_s));
        QCOMPARE(bookClubRow().value(u"name"_s).toString(), u"Readers Guild"_s);
        QCOMPARE(settings->groupName(), u"Readers Guild"_s);
        QVERIFY(!settings->savingName());
        QVERIFY(toastShown(u"Group name updated"_s));
        // Neither the group page nor the dashboard is asked to reload by this screen: they
        // follow the groups owner.
        QCOMPARE(page.groupName(), u"Readers Guild"_s);
        // The group page is compared at once, but the dashboard is given time, as its list may
        // follow a little later.
        QTRY_VERIFY(
            std::any_of(home->groups().cbegin(), home->groups().cend(),
                        [](const GroupModel &g) { return g.name() == u"Readers Guild"_s; }));
        page.onClose();
        home->onClose();
    }

    // Length is judged after trimming: " A " has three characters but counts as one, and the blank
    // name counts as none. The last row is over the upper limit with 101.
    void aNameTheServiceWouldRefuseIsNotSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one character") << u" A "_s;
        QTest::newRow("blank") << u"   "_s;
        QTest::newRow("too long") << QString(101, u'n');
    }

    void aNameTheServiceWouldRefuseIsNotSent()
    {
        QFETCH(QString, name);
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        // Any post would meet this fault and use it up.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-update"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(settings->updateGroupName(name));
        // The planted fault is still waiting, so no request reached the function. The unchanged
        // name alone would not prove that, since a request answered with 500 would also leave it
        // as it was.
        QCOMPARE(devserver::pendingFaults(), 1);
        QCOMPARE(bookClubRow().value(u"name"_s).toString(), u"Book Club"_s);
    }

    // An empty `shown` means that any error toast will do. The second row is a reply that reports
    // success but carries no group, which must be treated as a failure with the app's own wording.
    void aFailedRenameShowsItsMessageAndTheScreenStays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << 400 << QJsonObject{{u"message"_s, u"Name taken"_s}}
                                 << QString();
        QTest::newRow("no data") << 200 << QJsonObject{{u"status"_s, true}}
                                 << u"The group name could not be updated. Please try again."_s;
    }

    void aFailedRenameShowsItsMessageAndTheScreenStays()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, shown);
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-update"_s},
                                  {u"status"_s, status},
                                  {u"body"_s, body},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(settings->updateGroupName(u"Readers Guild"_s));
        if (shown.isEmpty())
            QTRY_VERIFY(errorToastShown());
        else
            QTRY_VERIFY2(toastShown(shown), qPrintable(shown));
        // The error state belongs to a failed load. A failed action must leave it empty and keep
        // the group, otherwise the content would give way to an error page.
        QVERIFY(settings->error().isEmpty());
        QVERIFY(settings->hasGroup());
        QCOMPARE(settings->groupName(), u"Book Club"_s);
        QVERIFY(!settings->savingName());
    }

    // Runs a good upload, a refused file and a failing request in that order, because the last two
    // compare against the picture stored by the first.
    void aPictureReachesTheServiceAndAFailureKeepsTheScreen()
    {
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        const QString good = writeFile(u"club.png"_s, png());
        testing::awaitBlocking(settings->uploadAvatar(good));
        const QString stored = bookClubRow().value(u"avatar_url"_s).toString();
        // The service stores a path below the group's own folder, not a full address, and the
        // controller must show exactly that value.
        QVERIFY2(stored.startsWith(u"groups/"_s + kBookClub + u"/avatar-"_s) &&
                     stored.endsWith(u".png"_s),
                 qPrintable(stored));
        QCOMPARE(settings->avatarUrl(), stored);
        QVERIFY(!settings->uploadingAvatar());

        // A file that is no picture is refused before anything is sent.
        const QString bad = writeFile(u"notes.png"_s, "not a picture");
        // The file name ends in .png but the content is plain text, so the refusal has to come
        // from reading the content.
        testing::awaitBlocking(settings->uploadAvatar(bad));
        QVERIFY(toastShown(u"Please choose a JPEG or PNG image for the group photo."_s));
        QCOMPARE(bookClubRow().value(u"avatar_url"_s).toString(), stored);

        // A refused upload is a toast; the screen keeps its content.
        QVERIFY(testing::dismissAllToasts());
        // Pictures go through the same function as renames, so the fault is planted on the same
        // path.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-update"_s},
                                  {u"status"_s, 500},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"Storage is down"_s}}},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(settings->uploadAvatar(good));
        // The refusal toast of the previous step was dismissed above, so an error toast found here
        // belongs to this upload.
        QTRY_VERIFY(errorToastShown());
        QVERIFY(settings->error().isEmpty());
        QCOMPARE(settings->avatarUrl(), stored);
    }

    void theAdsSwitchIsStoredAndReadBack()
    {
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        QVERIFY(!settings->showAds());
        testing::awaitBlocking(settings->setShowAds(true));
        // Compared as a JSON boolean, so a missing field, a null or the text "true" would fail.
        QCOMPARE(bookClubRow().value(u"show_ads"_s), QJsonValue(true));
        QVERIFY(settings->showAds());
        testing::awaitBlocking(settings->setShowAds(false));
        QCOMPARE(bookClubRow().value(u"show_ads"_s), QJsonValue(false));
        QVERIFY(!settings->showAds());
    }

    void theOwnerChangesAndRemovesMembersAndTheScreenReloads()
    {
        QVERIFY(signInFresh(kHana));
        auto settings = openSettings();
        // Both ids are read up front, since readerMemberId finds nothing once the membership is
        // gone.
        const QString first = readerMemberId(1);
        const QString second = readerMemberId(2);
        // Created after openSettings has returned, so the first load is not counted and any signal
        // seen comes from a reload after an action.
        QSignalSpy settled(settings.get(), &GroupSettingsController::settled);

        testing::awaitBlocking(settings->setAccessLevel(first, MemberAccessLevel::view));
        QCOMPARE(readerMembership(1).value(u"access_level"_s).toString(), u"view"_s);
        QVERIFY(toastShown(u"Set to view-only"_s));
        QTRY_VERIFY(settled.count() >= 1);
        // The id of the member being changed must be cleared again once the change is done.
        QVERIFY(settings->updatingMemberId().isEmpty());

        testing::awaitBlocking(settings->removeMemberNow(second));
        QVERIFY(readerMembership(2).isEmpty());
        QVERIFY(toastShown(u"Member removed"_s));
        // The count falls from 45 to 44 only when the reload has finished, hence the polling.
        QTRY_COMPARE(settings->memberCount(), 44);

        // The owner's own row offers nothing and a request for it is not sent.
        const MemberModel owner = settings->preview()->members().first();
        QCOMPARE(owner.accessLevel(), MemberAccessLevel::owner);
        // The screen offers no such button, so the call is made directly to show that the
        // controller itself holds the rule.
        testing::awaitBlocking(settings->removeMemberNow(owner.memberId()));
        QCOMPARE(
            serviceRows(u"/rest/v1/members?select=member_id&member_id=eq."_s + owner.memberId())
                .size(),
            1);
    }

    void aFullMemberMayRemoveOnlyViewOnlyMembers()
    {
        // Reader 1 has full access in the seeded group, one step below the owner.
        QVERIFY(signInFresh(readerPhone(1)));
        auto settings = openSettings();
        QCOMPARE(settings->callerAccess(), u"full"_s);
        QVERIFY(settings->isFullAccess());
        QVERIFY(!settings->isOwner());
        // The preview holds the owner and full members: nothing there for a full member.
        for (const QVariant &row : settings->memberRows()) {
            QVERIFY(!row.toMap().value(u"canRemove"_s).toBool());
            QVERIFY(!row.toMap().value(u"canChangeAccess"_s).toBool());
        }
        // Owner actions are refused before anything is sent.
        testing::awaitBlocking(settings->updateGroupName(u"Taken Over"_s));
        testing::awaitBlocking(settings->deleteGroupNow());
        // One comparison covers both refused actions: a rename would change the name, and a
        // deletion would leave no row and so an empty name.
        QCOMPARE(bookClubRow().value(u"name"_s).toString(), u"Book Club"_s);

        AllMembersController all;
        openAll(all);
        const QVariantList rows = all.memberRows();
        QCOMPARE(rows.size(), 20);
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            // Checks both directions: each view-only row offers removal, and no other row does.
            QCOMPARE(row.value(u"canRemove"_s).toBool(), row.value(u"accessLevel"_s) == u"view"_s);
            QVERIFY(!row.value(u"canChangeAccess"_s).toBool());
        }
        const QString target = readerMemberId(30);
        // Loaded on the second page.
        testing::awaitBlocking(all.loadNextPage());
        // The removal needs the member to be loaded, and reader 30 is not among the first 20 rows,
        // so the next page is fetched first.
        testing::awaitBlocking(all.removeMemberNow(target));
        QVERIFY(readerMembership(30).isEmpty());
        QVERIFY(!idsOf(all.members()).contains(target));
    }

    // A screen closed while its reload runs: the cancelled reads end the load without touching
    // the closed screen (under the sanitizer, a touch is a use after free).
    void closingWhileAReloadRunsTouchesNothing()
    {
        QVERIFY(signInFresh(kHana));
        // Each delay closes the screen at a different moment of the reload, from almost at once to
        // possibly after some answers have come in.
        for (int delayMs : {0, 5, 20, 60}) {
            auto settings = openSettings();
            settings->retry();
            QTest::qWait(delayMs);
            // Destroys the controller while its reload may still be running, without calling
            // onClose first.
            settings.reset();
            QTest::qWait(200); // late answers and cancellations arrive
        }
        // After four interrupted reloads a new screen must still load completely.
        auto settings = openSettings();
        QCOMPARE(settings->memberCount(), 45);
    }

    void aViewOnlyMemberIsOfferedNoActions()
    {
        QVERIFY(signInFresh(readerPhone(10)));
        AllMembersController all;
        openAll(all);
        // The caller's access is awaited first, so that the rows below are judged with a known
        // level.
        QTRY_COMPARE(all.callerAccess(), u"view"_s);
        for (const QVariant &value : all.memberRows()) {
            QVERIFY(!value.toMap().value(u"canRemove"_s).toBool());
            QVERIFY(!value.toMap().value(u"canChangeAccess"_s).toBool());
        }
        const QString target = readerMemberId(11);
        // Called directly although no row offers it. Reader 11's membership must survive.
        testing::awaitBlocking(all.removeMemberNow(target));
        QVERIFY(!readerMembership(11).isEmpty());
    }

    void pagesFollowTheMembersLoadedSoARemovalSkipsNobody()
    {
        QVERIFY(signInFresh(kHana));
        AllMembersController all;
        openAll(all);
        QTRY_COMPARE(all.callerAccess(), u"owner"_s);
        QCOMPARE(all.members().size(), 20);
        QVERIFY(all.hasMore());
        // With 45 members and 38 of them view-only, 7 are owner or full. They are listed first, so
        // the first page of 20 holds those 7 and 13 view-only members.
        QCOMPARE(all.viewCount(), 38);
        QCOMPARE(all.footerText(), u"38 view-only members not shown"_s);

        // A view-only member of the first page goes; the view count follows.
        const QString removed = all.members().at(10).memberId();
        testing::awaitBlocking(all.removeMemberNow(removed));
        QCOMPARE(all.members().size(), 19);
        QCOMPARE(all.viewCount(), 37);
        QVERIFY(toastShown(u"Member removed"_s));

        // 19 of the remaining 44 members are loaded, so the next page has to start at 19. Starting
        // at 20 would skip the member who moved up into the gap. Two loads bring the list to 39
        // and then to 44.
        testing::awaitBlocking(all.loadNextPage());
        testing::awaitBlocking(all.loadNextPage());
        QVERIFY(!all.hasMore());
        // Equality with the service's full order rules out gaps, duplicates and misplaced rows
        // together.
        QCOMPARE(idsOf(all.members()), serviceMemberOrder());
        QCOMPARE(all.members().size(), 44);
    }

    void aRefusedChangeIsPutBackWhereItWas()
    {
        QVERIFY(signInFresh(kHana));
        AllMembersController all;
        openAll(all);
        QTRY_COMPARE(all.callerAccess(), u"owner"_s);
        // A copy, so it still holds the original values when the list changes. Index 12 falls in
        // the view-only part of the first page.
        const MemberModel target = all.members().at(12);
        QCOMPARE(target.accessLevel(), MemberAccessLevel::view);
        const QStringList before = idsOf(all.members());

        QVERIFY(rpcFault(u"remove_group_member"_s, 500));
        testing::awaitBlocking(all.removeMemberNow(target.memberId()));
        // The member must return to index 12; being put back at the end would fail this
        // comparison.
        QCOMPARE(idsOf(all.members()), before);
        QCOMPARE(all.viewCount(), 38);
        QVERIFY(toastShown(u"Failed to remove member"_s));

        QVERIFY(rpcFault(u"change_member_access_level"_s, 500));
        testing::awaitBlocking(all.setAccessLevel(target.memberId(), MemberAccessLevel::full));
        // Compares the whole model, not only the access level, so nothing else may be left changed
        // by the undone update.
        QCOMPARE(all.members().at(12), target);
        QVERIFY(toastShown(u"Failed to update access"_s));

        // The same call again, this time without a planted fault, shows that a failed attempt does
        // not block a later one.
        testing::awaitBlocking(all.setAccessLevel(target.memberId(), MemberAccessLevel::full));
        // The promoted member stays at index 12 even though full members are listed before
        // view-only ones; the loaded list is not sorted again.
        QCOMPARE(all.members().at(12).accessLevel(), MemberAccessLevel::full);
        QVERIFY(toastShown(u"Full access granted"_s));
        const QString promoted =
            serviceRows(u"/rest/v1/members?select=access_level&member_id=eq."_s + target.memberId())
                .first()[u"access_level"_s]
                .toString();
        QCOMPARE(promoted, u"full"_s);
    }

    void aSearchWaitsForThePauseAndAnswersTheLastText()
    {
        QVERIFY(signInFresh(kHana));
        AllMembersController all;
        openAll(all);
        // Counts finished loads from here on; the first one was already awaited by openAll.
        QSignalSpy settled(&all, &AllMembersController::settled);
        all.setSearchText(u"Reader 3"_s);
        QVERIFY(all.searching());
        // Follows the first text without returning to the event loop, so the two changes must end
        // in a single search for the later text.
        all.setSearchText(u"Reader 4"_s);
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(!all.searching());
        QCOMPARE(all.members().size(), 5); // Readers 40 to 44
        for (const MemberModel &member : all.members())
            QVERIFY(member.userName()->startsWith(u"Reader 4"_s));
        // A trailing space changes nothing to search for.
        all.setSearchText(u"Reader 4 "_s);
        QVERIFY(!all.searching());
        // Gives a search started by mistake time to finish; the count staying at 1 shows that none
        // ran.
        QTest::qWait(600);
        QCOMPARE(settled.count(), 1);

        all.setSearchText(u"nobody here"_s);
        QTRY_COMPARE(settled.count(), 2);
        QVERIFY(all.members().isEmpty());
        QCOMPARE(all.emptyText(), u"No members found"_s);

        // Clearing shows everyone again without waiting for a pause.
        all.clearSearch();
        // Loading must already be on when clearSearch returns, which shows that the typing pause
        // is not applied.
        QVERIFY(all.loading());
        QTRY_COMPARE(settled.count(), 3);
        // The full list starts over with its first page of 20.
        QCOMPARE(all.members().size(), 20);
    }

    // The second stack has neither a dashboard nor a group page below the settings, so simply
    // going back would have nowhere to land.
    void aDeleteLandsOnTheDashboardInEveryCase_data()
    {
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("from the group page")
            << QStringList{AppPages::kHome, AppPages::kGroupDetail, AppPages::kGroupSettings};
        QTest::newRow("opened alone") << QStringList{AppPages::kGroupSettings};
    }

    void aDeleteLandsOnTheDashboardInEveryCase()
    {
        QFETCH(QStringList, stack);
        QVERIFY(signInFresh(kHana));
        // Replaces the home route set by init, so the stack holds exactly the routes of the data
        // row.
        Navigator::instance().replaceAll(stack.first(), {{u"groupId"_s, kBookClub}});
        for (qsizetype i = 1; i < stack.size(); ++i)
            Navigator::instance().push(stack.at(i), {{u"groupId"_s, kBookClub}});
        auto settings = openSettings();
        testing::awaitBlocking(settings->deleteGroupNow());
        QVERIFY(bookClubRow().isEmpty());
        // The whole stack must be the dashboard alone, so going back cannot lead to a page of the
        // deleted group.
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kHome});
        // The toast must not be up yet when the deletion returns; it follows afterwards, so it is
        // first denied and then awaited.
        QVERIFY(!toastShown(u"Group deleted"_s));
        QTRY_VERIFY(toastShown(u"Group deleted"_s));
    }

    void aRefusedDeleteKeepsTheScreen()
    {
        QVERIFY(signInFresh(kHana));
        Navigator::instance().push(AppPages::kGroupSettings, {{u"groupId"_s, kBookClub}});
        auto settings = openSettings();
        // The refusal is in the body of a reply with status 200, so the controller cannot go by
        // the HTTP status. As there is no message, the app's own text is shown.
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-delete"_s},
                                  {u"status"_s, 200},
                                  {u"body"_s, QJsonObject{{u"status"_s, false}}},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(settings->deleteGroupNow());
        QVERIFY(toastShown(u"Failed to delete group"_s));
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kGroupSettings);
        QVERIFY(!bookClubRow().isEmpty());
        // The busy flag must be released after a refusal, while the screen stays open.
        QVERIFY(!settings->deleting());
    }

private:
    // Returns a controller whose first load has settled. The caller owns it, and destroying it
    // closes the screen.
    std::unique_ptr<GroupSettingsController> openSettings()
    {
        auto controller = std::make_unique<GroupSettingsController>();
        // Connected before onInit, so a signal sent early in the load is not missed.
        QSignalSpy settled(controller.get(), &GroupSettingsController::settled);
        controller->onInit({{u"groupId"_s, kBookClub}});
        // The QTRY macros leave the enclosing function with a plain return when they fail, which
        // does not compile in a function that returns a value. The lambda gives them a void scope;
        // after a timeout the failure is recorded and the controller is still returned.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000); }();
        return controller;
    }

    // Returns nothing, so the macro needs no lambda here. The caller keeps the controller, usually
    // on its stack.
    void openAll(AllMembersController &controller)
    {
        QSignalSpy settled(&controller, &AllMembersController::settled);
        controller.onInit({{u"groupId"_s, kBookClub}, {u"groupName"_s, u"Book Club"_s}});
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000);
    }

    std::unique_ptr<HomeController> openDashboard()
    {
        auto controller = std::make_unique<HomeController>();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        controller->onInit();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000); }();
        return controller;
    }

    // Returns the full path, or an empty string if the file cannot be opened. The content is
    // flushed when `file` is destroyed on return, so it is complete before the caller uses the
    // path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dataDir;
    QTemporaryDir m_files;
    QQmlEngine m_engine;
    QQuickWindow m_window;
};

QTEST_MAIN(TestGroupSettings)
#include "tst_group_settings.moc"
