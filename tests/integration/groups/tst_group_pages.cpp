// The event list, the group page by access level and the paged photo lists against the local
// service.
#include "controllers/active_events_controller.h"
#include "controllers/cluster_controller.h"
#include "controllers/folder_photos_controller.h"
#include "controllers/full_screen_viewer_controller.h"
#include "controllers/group_detail_controller.h"
#include "controllers/home_controller.h"
#include "controllers/section_view_all_controller.h"
#include "models/row_reader.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/group_photos.h"
#include "supabase/exceptions.h"

#include "groups_support.h"
#include "shown_toasts.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

namespace {

// Keeps the model's own row order. A caller that only cares which groups are there has to sort the
// result first, as the first event list test does.
QStringList groupNames(const EventListModel &model)
{
    QStringList names;
    for (const GroupModel &group : model.groups())
        names << group.name();
    return names;
}

// Keeps the order of the list, so a comparison with expected ids checks sequence and duplicates as
// well as membership.
QStringList photoIds(const QList<PhotoModel> &photos)
{
    QStringList ids;
    for (const PhotoModel &photo : photos)
        ids << photo.photoId();
    return ids;
}

/// Everything one procedure lists for the signed-in user, in one request.
QList<PhotoModel> allOf(const QString &procedure, const QString &key, const QString &id)
{
    // Asks from offset 0 for up to 500 rows, so the result is complete only while the list holds
    // no more than that. The folder paging test uses it as the reference for its pages. A refusal
    // by the service surfaces at the await as supabase::Exception, which the view-only test
    // catches.
    auto call = SupabaseService::instance().rpc(
        procedure, {{key, id}, {u"p_limit"_s, 500}, {u"p_offset"_s, 0}});
    return recordsFromJson<PhotoModel>(testing::awaitBlocking(std::move(call)));
}

// Creates "Trip 0" up to "Trip count-1" for whoever is signed in, waiting for each before the
// next. Call it after signInFresh, which resets the seed data and would wipe groups made earlier.
void createGroups(int count)
{
    for (int n = 0; n < count; ++n) {
        auto call = SupabaseService::instance().rpc(u"create_group"_s,
                                                    {{u"p_name"_s, u"Trip "_s + QString::number(n)},
                                                     {u"p_description"_s, QJsonValue::Null},
                                                     {u"p_show_ads"_s, false}});
        testing::awaitBlocking(std::move(call));
    }
}

} // namespace

// The tests share the process-wide services, the navigator and the toasts. Each test that talks to
// the service begins with signInFresh, so groups created or flags switched by one test are gone
// before the next. A test that leaves a fault unmet on purpose clears it itself.
class TestGroupPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. The directory is checked first because the storage service is
    // given its path, and it must outlast every test that stores a profile.
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        initServices(m_dataDir.path());
    }

    // Qt Test calls this before each test function and each data row. The navigator outlives a
    // test, so routes pushed by the previous one are replaced by home alone.
    void init()
    {
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    // Event list ---------------------------------------------------------------------------

    void eventListShowsTheGroupsTheUserSees()
    {
        QVERIFY(signInFresh(kAsha));
        ActiveEventsController events;
        // Attached before the fetch so that it watches the rows arrive. It reports a broken model
        // contract as a test failure.
        QAbstractItemModelTester tester(events.groups());
        testing::awaitBlocking(events.fetchAllGroups());
        QCOMPARE(events.error(), QString());
        QStringList names = groupNames(*events.groups());
        // Sorted because this check is about which groups appear; their order is checked
        // separately below.
        names.sort();
        QCOMPARE(names, (QStringList{u"Ben's Wedding"_s, u"City Marathon 2026"_s,
                                     u"Family Diwali"_s, u"Goa Trip 2026"_s}));
        // Newest update first.
        const auto &groups = events.groups()->groups();
        // Compares neighbours as text. A missing timestamp counts as an empty string and so may
        // only come last, and equal timestamps pass.
        for (qsizetype i = 1; i < groups.size(); ++i)
            QVERIFY(groups.at(i - 1).updatedAt().value_or(QString()) >=
                    groups.at(i).updatedAt().value_or(QString()));
        QVERIFY(!events.hasMore());
        for (int i = 0; i < events.groups()->count(); ++i) {
            const QModelIndex index = events.groups()->index(i);
            const GroupModel group = groups.at(i);
            QCOMPARE(index.data(EventListModel::PhotoCountTextRole).toString(),
                     EventListModel::compactCount(group.photoCount()));
        }
    }

    void eventListPagesToTheEndAndNoFurther()
    {
        QVERIFY(signInFresh(kGita));
        // Ten groups fill the first page exactly. The controller cannot yet tell that nothing
        // follows, so hasMore stays true until a second page comes back empty.
        createGroups(10);
        ActiveEventsController events;
        testing::awaitBlocking(events.fetchAllGroups());
        QCOMPARE(events.groups()->count(), 10);
        QVERIFY(events.hasMore());

        // The next page fails once: the page counter comes back and the same page is asked again.
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/groups"_s}, {u"status"_s, 503}, {u"count"_s, 1}}));
        testing::awaitBlocking(events.loadMore());
        // A failed further page is silent: the counter is back at 0 and error() stays empty,
        // unlike a failed first page, which sets the error.
        QCOMPARE(events.page(), 0);
        QVERIFY(events.hasMore());
        QCOMPARE(events.error(), QString());

        // The fault was used up by the call before, so this one succeeds with no rows: the page
        // moves from 0 to 1, the count stays at 10 and hasMore turns false.
        testing::awaitBlocking(events.loadMore());
        QCOMPARE(events.page(), 1);
        QCOMPARE(events.groups()->count(), 10);
        QVERIFY(!events.hasMore());

        // Past the end nothing is asked: a pending fault stays unmet.
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/groups"_s}, {u"status"_s, 503}, {u"count"_s, 1}}));
        testing::awaitBlocking(events.loadMore());
        // A request to the groups path would have used up the single fault and left 0 pending, so
        // 1 shows that loadMore sent nothing. The fault is then removed so that no later request
        // meets it.
        QCOMPARE(devserver::pendingFaults(), 1);
        QVERIFY(devserver::clearFaults());
    }

    void eventListFirstPageFailureKeepsTheGroups()
    {
        QVERIFY(signInFresh(kAsha));
        ActiveEventsController events;
        testing::awaitBlocking(events.fetchAllGroups());
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/groups"_s}, {u"status"_s, 500}, {u"count"_s, 1}}));
        // A second fetch asks for the first page again. Its failure sets the error and ends the
        // loading state, but the four groups already shown must not be dropped.
        testing::awaitBlocking(events.fetchAllGroups());
        QCOMPARE(events.error(), u"Something went wrong on our end. Please try again later."_s);
        QCOMPARE(events.groups()->count(), 4);
        QVERIFY(!events.isLoading());
    }

    void eventSearchIsDebouncedPagedAndCleared()
    {
        QVERIFY(signInFresh(kAsha));
        ActiveEventsController events;
        testing::awaitBlocking(events.fetchAllGroups());

        // The searching state is set at once, before the debounce has run out, so the checks that
        // follow need no wait.
        events.onSearchChanged(u"  go"_s);
        QVERIFY(events.isSearching());
        QVERIFY(events.isSearchActive());
        // Replaces the pending "  go" before the event loop has run. The result also shows that
        // surrounding blanks and letter case do not prevent the match with "Goa Trip 2026".
        events.onSearchChanged(u"  goa "_s);
        QTRY_VERIFY(!events.isSearching());
        QCOMPARE(groupNames(*events.searchResults()), QStringList{u"Goa Trip 2026"_s});
        QVERIFY(!events.searchHasMore());

        // Near the end during a search pages the search, never the list.
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/groups"_s}, {u"status"_s, 503}, {u"count"_s, 1}}));
        events.requestMore();
        // Gives a wrongly sent request time to reach the service and use up the fault. The search
        // has no further page here, so neither the search nor the list may ask for anything.
        QTest::qWait(200);
        QCOMPARE(devserver::pendingFaults(), 1);
        QCOMPARE(events.page(), 0);
        QVERIFY(devserver::clearFaults());

        // A search failure belongs to its own query only.
        QVERIFY(devserver::fault(
            {{u"path_prefix"_s, u"/rest/v1/groups"_s}, {u"status"_s, 500}, {u"count"_s, 1}}));
        // "wedding" would match "Ben's Wedding", so the empty result below comes from the failure.
        // It also shows that the Goa result of the previous query is not left standing under the
        // new one.
        events.onSearchChanged(u"wedding"_s);
        QTRY_VERIFY(!events.isSearching());
        QCOMPARE(events.searchError(),
                 u"Something went wrong on our end. Please try again later."_s);
        QCOMPARE(events.searchResults()->count(), 0);

        // No event loop runs between this call and the checks, so the four groups are the ones
        // kept from before the search, not a new answer.
        events.clearSearch();
        QVERIFY(!events.isSearchActive());
        QCOMPARE(events.searchError(), QString());
        QCOMPARE(events.groups()->count(), 4);
    }

    void compactCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("1000") << qint64(1000) << u"1K"_s;
        QTest::newRow("1500") << qint64(1500) << u"1.5K"_s;
        // One decimal, rounded, whenever the quotient is not whole.
        QTest::newRow("1985") << qint64(1985) << u"2.0K"_s;
        // A whole quotient has no decimal: 2000000 / 1000000 is 2, hence "2M". In the row above,
        // 1985 / 1000 is 1.985, which rounds to "2.0" and keeps its zero.
        QTest::newRow("2000000") << qint64(2000000) << u"2M"_s;
        QTest::newRow("2500000") << qint64(2500000) << u"2.5M"_s;
    }
    void compactCounts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(EventListModel::compactCount(count), text);
    }

    // Back from the group, the list and an open dashboard both reload quietly.
    void openingAGroupAndComingBackRefreshesQuietly()
    {
        QVERIFY(signInFresh(kAsha));
        HomeController dashboard;
        // Created before onInit so that the first settling is counted too.
        QSignalSpy dashboardSettled(&dashboard, &HomeController::groupsSettled);
        dashboard.onInit();
        QTRY_COMPARE_WITH_TIMEOUT(dashboardSettled.count(), 1, 15000);
        ActiveEventsController events;
        testing::awaitBlocking(events.fetchAllGroups());
        events.openGroup(kGoa);
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kGroupDetail);
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(), kGoa);
        QSignalSpy changed(&events, &ActiveEventsController::changed);
        // Leaves time for an unwanted reload. The dashboard must still have settled only once,
        // because opening a group is not a reason to refresh; coming back is.
        QTest::qWait(200);
        QCOMPARE(dashboardSettled.count(), 1);
        Navigator::instance().pop();
        QTRY_VERIFY(changed.count() >= 1);
        // Quiet means that the reload reports a change without raising the loading state, so the
        // list stays on screen with its four groups.
        QVERIFY(!events.isLoading());
        QCOMPARE(events.groups()->count(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(dashboardSettled.count(), 2, 15000);
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.groups().size(), 4);
        dashboard.onClose();
    }

    // Group page by access level ----------------------------------------------------------

    void sectionsFollowTheAccessLevel_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("canUpload");
        QTest::addColumn<bool>("owner");
        const QStringList all{u"myPhotos"_s, u"myFavourites"_s, u"hiddenPhotos"_s,
                              u"deletedPhotos"_s, u"folders"_s};
        const QStringList own{u"myPhotos"_s, u"myFavourites"_s};
        QTest::newRow("owner") << kAsha << kGoa << all << true << true;
        QTest::newRow("full access") << kBen << kGoa << all << false << false;
        QTest::newRow("view only") << kChloe << kGoa << own << false << false;
        // The wedding group is not Asha's own. The expected canUpload is false here, and in every
        // row it equals the owner column: uploading from the group page goes with ownership, not
        // with the access level.
        QTest::newRow("view only, may add photos") << kAsha << kWedding << own << false << false;
    }
    void sectionsFollowTheAccessLevel()
    {
        QFETCH(QString, phone);
        QFETCH(QString, groupId);
        QFETCH(QStringList, sections);
        QFETCH(bool, canUpload);
        QFETCH(bool, owner);
        QVERIFY(signInFresh(phone));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, groupId}});
        // Both halves matter: not being in the loading state does not by itself show that the
        // membership has arrived, and the sections depend on it.
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        QCOMPARE(cluster.error(), QString());
        QCOMPARE(cluster.visibleSectionNames(), sections);
        QCOMPARE(cluster.canUploadPhotos(), canUpload);
        // The full list of five sections stands for full access, so no extra column is needed; the
        // view-only rows expect two sections and therefore no right to hide.
        QCOMPARE(cluster.canHidePhotos(), sections.size() == 5);

        // The page frame has its own controller and must agree with the body on the upload right.
        // The invite code is expected at every access level, view only included.
        GroupDetailController frame;
        frame.onInit({{u"groupId"_s, groupId}});
        QTRY_VERIFY(!frame.isLoading() && frame.hasGroup());
        QCOMPARE(frame.isOwner(), owner);
        QCOMPARE(frame.canUploadPhotos(), canUpload);
        QVERIFY(!frame.inviteCode().isEmpty());
    }

    void ownerSeesEverySectionWithItsFlags()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        ClusterController cluster;
        // Read before onInit, so these are the defaults a section has without any group data.
        QCOMPARE(cluster.isSectionCollapsed(u"myPhotos"_s), false);
        QCOMPARE(cluster.isSectionCollapsed(u"myFavourites"_s), true);
        QCOMPARE(cluster.isSectionCollapsed(u"folders"_s), false);
        QCOMPARE(cluster.isSectionCollapsed(u"hiddenPhotos"_s), true);
        QCOMPARE(cluster.isSectionCollapsed(u"deletedPhotos"_s), true);
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        QVERIFY(cluster.hasSelfie());
        QCOMPARE(photoIds(cluster.photosFor(GroupSection::myPhotos)), QStringList{goaPhoto(5)});
        // The order counts: photo 5 stands before photo 1. Another test opens index 1 of this same
        // list.
        QCOMPARE(photoIds(cluster.photosFor(GroupSection::myFavourites)),
                 (QStringList{goaPhoto(5), goaPhoto(1)}));
        QCOMPARE(photoIds(cluster.photosFor(GroupSection::hiddenPhotos)), QStringList{goaPhoto(3)});
        QCOMPARE(photoIds(cluster.photosFor(GroupSection::deletedPhotos)),
                 QStringList{goaPhoto(4)});
        for (const auto &photo : cluster.photosFor(GroupSection::hiddenPhotos))
            QVERIFY(photo.isHidden());
        for (const auto &photo : cluster.photosFor(GroupSection::deletedPhotos))
            QVERIFY(photo.isDeleted());
        // The built-in entry for all photos comes first and shows the group's own photo count; the
        // one real folder of the group follows.
        QCOMPARE(cluster.folders().size(), 2);
        QCOMPARE(cluster.folders().at(0).folderId(), GroupFolder::kAllPhotosId);
        QCOMPARE(cluster.folders().at(0).photoCount(), cluster.group()->photoCount());
        QCOMPARE(cluster.folders().at(1).name(), u"Beach"_s);

        cluster.toggleCollapsed(u"myFavourites"_s);
        QVERIFY(!cluster.isSectionCollapsed(u"myFavourites"_s));
    }

    void previewsHoldAtMostSixPhotos()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kMarathon}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        // The limit applies to what the controller holds, not only to the preview, since photosFor
        // returns six as well.
        QCOMPARE(cluster.photosFor(GroupSection::myPhotos).size(), 6);
        QCOMPARE(cluster.previewFor(u"myPhotos"_s).size(), 6);
        QCOMPARE(cluster.folders().size(), 4);
        QCOMPARE(cluster.folders().at(0).photoCount(), cluster.group()->photoCount());
        // Makes the folder check above meaningful: with more than 1900 photos in the group, a
        // count taken from the six loaded photos could not match.
        QVERIFY(cluster.group()->photoCount() > 1900);
    }

    void aFailingSectionLeavesTheOthers()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        // Each fault answers one request, which is enough because both are in place before the
        // page loads for the first time.
        QVERIFY(rpcFault(u"get_my_favourites_in_group"_s, 500));
        QVERIFY(rpcFault(u"get_folders_in_group"_s, 503));
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        QCOMPARE(cluster.error(), QString());
        QVERIFY(cluster.photosFor(GroupSection::myFavourites).isEmpty());
        QCOMPARE(cluster.photosFor(GroupSection::myPhotos).size(), 1);
        // Only the entry for all photos is left, as it does not depend on the folder query that
        // failed.
        QCOMPARE(cluster.folders().size(), 1);
        QVERIFY(cluster.folders().at(0).isAllPhotos());
    }

    void pageLoadFailures_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<QString>("error");
        QTest::newRow("no group id") << kAsha << QString() << QString() << u"Group not found"_s;
        // No fault is set for this row. Gita simply has no membership in Goa, and the page shows
        // the general message rather than one that says so.
        QTest::newRow("not a member")
            << kGita << kGoa << QString() << u"Something went wrong. Please try again."_s;
        QTest::newRow("membership query down")
            << kAsha << kGoa << u"/rest/v1/members"_s
            << u"Server is temporarily unavailable. Please try again later."_s;
    }
    void pageLoadFailures()
    {
        QFETCH(QString, phone);
        QFETCH(QString, groupId);
        QFETCH(QString, faultPath);
        QFETCH(QString, error);
        QVERIFY(signInFresh(phone));
        // An empty path means that the row needs no fault: its failure comes from the arguments or
        // the user.
        if (!faultPath.isEmpty())
            QVERIFY(devserver::fault(
                {{u"path_prefix"_s, faultPath}, {u"status"_s, 503}, {u"count"_s, 1}}));
        ClusterController cluster;
        QSignalSpy changed(&cluster, &ClusterController::changed);
        cluster.onInit({{u"groupId"_s, groupId}});
        // Waits for the message first, then for the loading state to end, so the text is compared
        // only when the load has finished.
        QTRY_VERIFY(!cluster.error().isEmpty());
        QTRY_VERIFY(!cluster.isLoading());
        QCOMPARE(cluster.error(), error);
        QVERIFY(cluster.photosFor(GroupSection::myPhotos).isEmpty());
    }

    void viewOnlyMemberNeverSeesOthersPhotos()
    {
        QVERIFY(signInFresh(kChloe, u"face-chloe"_s));
        // Every photo list Chloe can ask for holds only her own matches that are neither hidden
        // nor deleted, however the request is made.
        QCOMPARE(photoIds(allOf(u"get_all_group_photos"_s, u"p_group_id"_s, kGoa)),
                 QStringList{goaPhoto(1)});
        QCOMPARE(photoIds(allOf(u"get_photos_in_folder"_s, u"p_folder_id"_s, kBeach)),
                 QStringList{});
        for (const QString &procedure :
             {u"get_hidden_photos_in_group"_s, u"get_deleted_photos_in_group"_s}) {
            // These two lists are refused outright instead of coming back empty. 42501 is
            // PostgreSQL's code for insufficient privilege, so another kind of failure does not
            // pass as a refusal.
            try {
                allOf(procedure, u"p_group_id"_s, kGoa);
                QFAIL("a view-only member read hidden or deleted photos");
            } catch (const supabase::Exception &error) {
                QVERIFY2(error.toString().contains(u"42501"_s), qPrintable(error.toString()));
            }
        }
        // Reads the table directly, without the procedures, so the restriction has to hold for the
        // rows themselves. One row is left of the Goa photos.
        auto rows = SupabaseService::instance().from(u"photos"_s);
        rows.eq(u"group_id"_s, kGoa);
        auto reading = SupabaseService::instance().execute(std::move(rows), u"TEST_PHOTOS"_s);
        QCOMPARE(testing::awaitBlocking(std::move(reading)).size(), 1);
        // Toggling someone else's photo: the service knows no such photo for her.
        auto toggling = GroupPhotos::toggle(GroupPhotos::Flag::favourite, goaPhoto(2));
        try {
            testing::awaitBlocking(std::move(toggling));
            QFAIL("toggled a photo the member cannot see");
        } catch (const supabase::Exception &error) {
            QVERIFY2(error.toString().contains(u"Photo not found"_s), qPrintable(error.toString()));
        }
    }

    // Paged lists ---------------------------------------------------------------------------

    void folderListPagesToTheEndAndNoFurther()
    {
        QVERIFY(signInFresh(kAsha));
        const QString finish = u"c0000000-0000-4000-8000-000000000011"_s;
        const QList<PhotoModel> expected =
            allOf(u"get_photos_in_folder"_s, u"p_folder_id"_s, finish);
        // With pages of 40, more than 80 photos guarantee at least three pages, so the loop below
        // really has to page.
        QVERIFY(expected.size() > 80);
        FolderPhotosController folder;
        QAbstractItemModelTester tester(folder.photos());
        folder.onInit(
            {{u"groupId"_s, kMarathon}, {u"folderId"_s, finish}, {u"folderName"_s, u"Finish"_s}});
        QTRY_VERIFY(!folder.isLoading());
        QCOMPARE(folder.photos()->count(), 40);
        QVERIFY(folder.hasMore());

        // One further page fails: nothing shown, the same offset is asked again.
        QVERIFY(rpcFault(u"get_photos_in_folder"_s, 500));
        testing::awaitBlocking(folder.loadMore());
        QCOMPARE(folder.photos()->count(), 40);
        QVERIFY(folder.hasMore());
        QCOMPARE(folder.error(), QString());

        // Ends the loop after 100 rounds if hasMore never turns false, so a paging error cannot
        // keep the test running forever.
        int guard = 0;
        while (folder.hasMore() && guard++ < 100) {
            folder.cellShown(folder.photos()->count() - 1);
            // Read after cellShown but before the event loop runs, so it relies on the page
            // arriving later, during the wait. The wait also accepts hasMore turning false,
            // because a last page may add no rows.
            const int before = folder.photos()->count();
            QTRY_VERIFY(folder.photos()->count() > before || !folder.hasMore());
        }
        // Equal lists show that the pages joined without gap, repeat or change of order, even
        // though one of them failed and was asked for again.
        QCOMPARE(photoIds(folder.photos()->photos()), photoIds(expected));
        QVERIFY(rpcFault(u"get_photos_in_folder"_s, 500));
        testing::awaitBlocking(folder.loadMore());
        // Showing the last cell is the second way to ask for a page, so both ways are tried at the
        // end of the list before the fault is checked.
        folder.cellShown(folder.photos()->count() - 1);
        QTest::qWait(100);
        QCOMPARE(devserver::pendingFaults(), 1);
        QVERIFY(devserver::clearFaults());
    }

    void folderListVariants()
    {
        QVERIFY(signInFresh(kAsha));
        // Without a folder id there is nothing to load: the controller reports an error, and the
        // missing name falls back to "Folder".
        FolderPhotosController missing;
        missing.onInit({{u"groupId"_s, kGoa}});
        QTRY_COMPARE(missing.error(), u"Folder not found"_s);
        QCOMPARE(missing.folderName(), u"Folder"_s);

        FolderPhotosController all;
        all.onInit({{u"groupId"_s, kDiwali},
                    {u"folderId"_s, u"__all_photos__"_s},
                    {u"folderName"_s, u"All Photos"_s}});
        QTRY_VERIFY(!all.isLoading());
        // 36 photos are fewer than a page of 40, so the first answer already ends the list.
        QCOMPARE(all.photos()->count(), 36);
        QVERIFY(!all.hasMore());
        QCOMPARE(all.folderName(), u"All Photos"_s);

        // The fault is on get_all_group_photos because the special id "__all_photos__" is read
        // through that procedure, not through get_photos_in_folder. A failed refresh shows its
        // error but keeps the 36 photos.
        QVERIFY(rpcFault(u"get_all_group_photos"_s, 500));
        all.refresh();
        QTRY_VERIFY(!all.error().isEmpty());
        QCOMPARE(all.error(), u"Something went wrong on our end. Please try again later."_s);
        QCOMPARE(all.photos()->count(), 36);
    }

    void sectionListReadsItsSectionAndOpensTheViewer()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        SectionViewAllController hidden;
        hidden.onInit({{u"groupId"_s, kMarathon},
                       {u"section"_s, u"hiddenPhotos"_s},
                       {u"title"_s, u"Hidden Photos"_s},
                       {u"initialIndex"_s, 4}});
        QTRY_VERIFY(!hidden.isLoading());
        // More than five photos make the zero-based index 4 valid with others after it; fewer than
        // 40 mean that one page holds the whole section.
        QVERIFY(hidden.photos()->count() > 5);
        QVERIFY(hidden.photos()->count() < 40);
        QVERIFY(!hidden.hasMore());
        for (const PhotoModel &photo : hidden.photos()->photos())
            QVERIFY(photo.isHidden());
        QVERIFY(hidden.viewer());
        QCOMPARE(hidden.viewer()->currentIndex(), 4);

        // Refresh opens it again at the fifth photo.
        hidden.releaseViewer();
        hidden.refresh();
        // The earlier viewer was released before the refresh, so the one found here was opened by
        // the refresh.
        QTRY_VERIFY(hidden.viewer());
        QCOMPARE(hidden.viewer()->currentIndex(), 4);

        // "folders" is not a photo list, so the section falls back to "myPhotos". No title was
        // given, hence the default one, and without an initialIndex no viewer opens.
        SectionViewAllController unnamed;
        unnamed.onInit({{u"groupId"_s, kGoa}, {u"section"_s, u"folders"_s}});
        QTRY_VERIFY(!unnamed.isLoading());
        QCOMPARE(unnamed.sectionName(), u"myPhotos"_s);
        QCOMPARE(unnamed.title(), u"All Photos"_s);
        QVERIFY(!unnamed.viewer());
    }

    void aFlagSwitchedInAListShowsOnTheGroupPage()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        // Puts the group page on the stack as in the app, so the section list opens above it and
        // the later pop returns to it.
        Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, kGoa}});
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        // Index 1 of the favourites is photo 1, as photo 5 comes first. The index travels in the
        // arguments for the list to open its viewer there.
        cluster.openSection(u"myFavourites"_s, 1);
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kSectionViewAll);
        const QVariantMap arguments = Navigator::instance().currentArguments();
        QCOMPARE(arguments.value(u"section"_s).toString(), u"myFavourites"_s);
        QCOMPARE(arguments.value(u"title"_s).toString(), u"My Favourites"_s);
        QCOMPARE(arguments.value(u"initialIndex"_s).toInt(), 1);

        // Switched while the list is on top: the page below follows at once, not on return.
        auto unfavouring =
            GroupPhotos::instance().switchFlag(GroupPhotos::Flag::favourite, kGoa, goaPhoto(1));
        QVERIFY(testing::awaitBlocking(std::move(unfavouring)));
        QTRY_COMPARE(photoIds(cluster.photosFor(GroupSection::myFavourites)),
                     QStringList{goaPhoto(5)});
        auto hiding =
            GroupPhotos::instance().switchFlag(GroupPhotos::Flag::hidden, kGoa, goaPhoto(5));
        QVERIFY(testing::awaitBlocking(std::move(hiding)));
        QTRY_VERIFY(photoIds(cluster.photosFor(GroupSection::hiddenPhotos)).contains(goaPhoto(5)));
        QVERIFY(photoIds(cluster.photosFor(GroupSection::hiddenPhotos)).contains(goaPhoto(3)));
        // The section list is still on top, so both updates reached the group page without a
        // return to it.
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kSectionViewAll);

        // Another group's switch leaves this page alone.
        QSignalSpy changed(&cluster, &ClusterController::changed);
        // Sends the signal by hand, with no request. The photo id is one this page does show as
        // hidden; only the group id differs, so the page has to filter by group. The count is read
        // at once, before any event loop runs.
        Q_EMIT GroupPhotos::instance().photoFlagChanged(kMarathon, goaPhoto(3),
                                                        GroupPhotos::Flag::hidden, false);
        QCOMPARE(changed.count(), 0);

        Navigator::instance().pop();
        cluster.openFolder(kBeach, u"Beach"_s);
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kFolderPhotos);
        QCOMPARE(Navigator::instance().currentArguments().value(u"folderName"_s).toString(),
                 u"Beach"_s);
    }

    void theGroupPageAsksForEachThingOnce()
    {
        QVERIFY(signInFresh(kAsha, u"face-asha"_s));
        const QStringList procedures{u"get_my_photos_in_group"_s, u"get_my_favourites_in_group"_s,
                                     u"get_hidden_photos_in_group"_s,
                                     u"get_deleted_photos_in_group"_s, u"get_folders_in_group"_s};
        // Set up after sign-in and before the first controller, so only the page's own requests
        // count. The order is groups, members, then the procedures; the names list and the indexes
        // 0 and 1 below depend on it.
        std::vector<std::unique_ptr<devserver::RequestCounter>> counters;
        counters.push_back(std::make_unique<devserver::RequestCounter>(u"/rest/v1/groups"_s));
        counters.push_back(std::make_unique<devserver::RequestCounter>(u"/rest/v1/members"_s));
        for (const QString &procedure : procedures)
            counters.push_back(std::make_unique<devserver::RequestCounter>(
                u"/rest/v1/rpc/"_s + procedure, u"POST"_s));
        for (const auto &counter : counters)
            QVERIFY(counter->installed());

        // As the page builds them: the frame first, the body once the frame has its group.
        GroupDetailController frame;
        frame.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!frame.isLoading() && frame.hasGroup());
        ClusterController cluster;
        cluster.onInit({{u"groupId"_s, kGoa}});
        QTRY_VERIFY(!cluster.isLoading() && cluster.member());
        // Folders and sections have loading states of their own, so the counts are read only after
        // all of them have settled.
        QTRY_VERIFY(!cluster.foldersLoading());
        for (GroupSection section : cluster.visibleSections())
            QTRY_VERIFY(!cluster.isSectionLoading(section));
        // Both controllers hold the same group and the same member, yet one request each is
        // allowed below: the body has to use what the frame already read.
        QCOMPARE(cluster.group()->groupId(), frame.group()->groupId());
        QCOMPARE(cluster.member()->userId(), frame.currentMember()->userId());
        QCOMPARE(frame.memberCount(), 3);

        const QStringList names = QStringList{u"groups"_s, u"members"_s} + procedures;
        for (std::size_t n = 0; n < counters.size(); ++n)
            QVERIFY2(counters[n]->seen() == 1,
                     qPrintable(names.at(int(n)) + u": "_s + QString::number(counters[n]->seen())));

        // A retry reads afresh, once.
        testing::awaitBlocking(cluster.fetchAll());
        // From 1 to 2: the retry does not reuse the earlier answer, and it asks for the group and
        // the membership just once each.
        QCOMPARE(counters[0]->seen(), 2);
        QCOMPARE(counters[1]->seen(), 2);
    }

private:
    // Removes the directory when the test object is destroyed, which is after the last test.
    QTemporaryDir m_dataDir;
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included below;
// without it the program does not link.
QTEST_MAIN(TestGroupPages)

#include "tst_group_pages.moc"
