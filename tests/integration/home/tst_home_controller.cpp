// The home dashboard's controller against the local service: each demo user's groups and plan,
// the group search, deleting a group, the automatic join from invite links, and failed loads.
#include "config/app_settings.h"
#include "controllers/controller_registry.h"
#include "controllers/home_controller.h"
#include "main/app_runtime.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/deep_link_service.h"
#include "services/network_reachability.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_service.h"
#include "utils/app_toast.h"

#include "await_blocking.h"
#include "devserver_client.h"
#include "shown_toasts.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;
const QString kBen = u"+15555550106"_s;
const QString kChloe = u"+15555550107"_s;
const QString kFarid = u"+15555550108"_s;
const QString kGita = u"+15555550109"_s;

const QString kGoa = u"Goa Trip 2026"_s;
const QString kWedding = u"Ben's Wedding"_s;
const QString kClosed = u"Closed Club"_s;
const QString kFullHouse = u"Full House"_s;
const QString kMarathon = u"City Marathon 2026"_s;
const QString kDiwali = u"Family Diwali"_s;

QStringList namesOf(const QList<GroupModel> &groups)
{
    QStringList names;
    for (const GroupModel &group : groups)
        names << group.name();
    return names;
}

/// The names the grid lists, in row order.
QStringList listedNames(HomeController &controller)
{
    const GroupListModel &model = *controller.groupList();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), GroupListModel::NameRole).toString();
    return names;
}

/// The names of the cards marked as the running upload's group.
QStringList uploadTargets(HomeController &controller)
{
    const GroupListModel &model = *controller.groupList();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), GroupListModel::IsUploadTargetRole).toBool())
            names << model.data(model.index(row), GroupListModel::NameRole).toString();
    }
    return names;
}

UploadItemModel uploadItem(const QString &groupId, const QString &status)
{
    UploadItemModel::Options options;
    options.status = status;
    return UploadItemModel(groupId + status, u"/photos/a.jpg"_s, groupId, std::nullopt, u"image"_s,
                           std::nullopt, options);
}

const GroupModel *findGroup(const QList<GroupModel> &groups, const QString &name)
{
    for (const GroupModel &group : groups) {
        if (group.name() == name)
            return &group;
    }
    return nullptr;
}

} // namespace

class TestHomeController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        StorageService::init(m_dataDir.path());
        supabase::ClientOptions options;
        options.url = QUrl(AppSettings::instance().backendUrl());
        options.anonKey = AppSettings::instance().anonKey();
        options.autoRefreshToken = false;
        testing::awaitBlocking(SupabaseService::instance().initialize(std::move(options)));

        m_window.resize(1280, 800);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        AppRuntime::set(&m_engine, &m_window, nullptr, {});
        // Later links arrive the way the host hands over a later start's arguments.
        AppRuntime::setLaterArgumentsWatch(
            [this](AppRuntime::ArgumentsReceiver receiver) { m_deliver = std::move(receiver); });
        testing::awaitBlocking(DeepLinkService::instance().init());
        QVERIFY(m_deliver);
    }

    void init()
    {
        QVERIFY(devserver::reset());
        signOut();
        (void)DeepLinkService::instance().consumeInviteCode();
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    void eachUserSeesExactlyTheirGroups_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("owned");
        QTest::addColumn<int>("credits");
        // Newest update first.
        QTest::newRow("owner and member")
            << kAsha << QStringList{kMarathon, kDiwali, kGoa, kWedding}
            << QStringList{kDiwali, kGoa} << 488;
        QTest::newRow("sees all six")
            << kBen << QStringList{kMarathon, kDiwali, kGoa, kWedding, kFullHouse, kClosed}
            << QStringList{kMarathon, kWedding, kFullHouse, kClosed} << 3;
        QTest::newRow("view only") << kChloe << QStringList{kMarathon, kGoa} << QStringList{} << -1;
        QTest::newRow("full and view")
            << kFarid << QStringList{kMarathon, kDiwali, kWedding, kFullHouse} << QStringList{}
            << -1;
        QTest::newRow("in no group") << kGita << QStringList{} << QStringList{} << -1;
    }

    void eachUserSeesExactlyTheirGroups()
    {
        QFETCH(QString, phone);
        QFETCH(QStringList, names);
        QFETCH(QStringList, owned);
        QFETCH(int, credits);
        signIn(phone);
        auto controller = openDashboard();
        QAbstractItemModelTester tester(controller->groupList(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(Controllers::find<HomeController>(), controller.get());

        QCOMPARE(namesOf(controller->groups()), names);
        QCOMPARE(listedNames(*controller), names);
        QVERIFY(controller->error().isEmpty());
        int photos = 0;
        const GroupListModel &model = *controller->groupList();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const QString name = model.data(index, GroupListModel::NameRole).toString();
            QCOMPARE(model.data(index, GroupListModel::IsOwnerRole).toBool(), owned.contains(name));
            photos += controller->groups().at(row).photoCount();
        }
        QCOMPARE(controller->totalPhotos(), photos);
        QCOMPARE(controller->totalPhotosSubtitle(),
                 u"across "_s + QString::number(names.size()) + u" groups"_s);
        // The plan summary comes with the load; every demo user has one.
        QTRY_VERIFY(controller->planSummary().has_value());
        if (credits >= 0)
            QCOMPARE(controller->creditsRemaining(), credits);
    }

    void searchMatchesNamesWithWildcards_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("any case") << u"gOa"_s << QStringList{kGoa};
        QTest::newRow("blanks around") << u"  diwali "_s << QStringList{kDiwali};
        QTest::newRow("percent is a wildcard")
            << u"%"_s << QStringList{kMarathon, kDiwali, kGoa, kWedding};
        QTest::newRow("percent inside") << u"c%26"_s << QStringList{kMarathon};
        QTest::newRow("underscore is one character") << u"G_a"_s << QStringList{kGoa};
        QTest::newRow("apostrophe") << u"ben's"_s << QStringList{kWedding};
        QTest::newRow("nothing matches") << u"zzz"_s << QStringList{};
    }

    void searchMatchesNamesWithWildcards()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        controller->onSearchChanged(typed);
        QVERIFY(controller->isSearchActive());
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(namesOf(controller->searchResults()), names);
        QCOMPARE(listedNames(*controller), names);
        // The summary still counts every group.
        QCOMPARE(controller->totalPhotosSubtitle(), u"across 4 groups"_s);
    }

    void searchIsDebouncedAndClearingShowsAllAtOnce()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        controller->onSearchChanged(u"f"_s);
        QTest::qWait(100);
        controller->onSearchChanged(u"fa"_s);
        QTest::qWait(100);
        controller->onSearchChanged(u"fam"_s);
        // Until the search answers, the grid shows the (empty) results of no search yet.
        QCOMPARE(controller->groupList()->count(), 0);
        QTRY_COMPARE(settled.count(), 1);
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(listedNames(*controller), QStringList{kDiwali});

        controller->onSearchChanged(u"   "_s);
        QVERIFY(!controller->isSearchActive());
        QCOMPARE(listedNames(*controller), namesOf(controller->groups()));
        QVERIFY(controller->searchResults().isEmpty());
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        QCOMPARE(settled.count(), 1);
    }

    void aReplyForAnOutdatedQueryIsDropped()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        // The first search answers late.
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 200},
                                  {u"body"_s, QJsonArray{}},
                                  {u"delay_ms"_s, 1500},
                                  {u"count"_s, 1}}));
        controller->onSearchChanged(u"goa"_s);
        QTest::qWait(HomeController::kSearchDebounceMs + 200);
        controller->onSearchChanged(u"diwali"_s);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 5000);
        QCOMPARE(listedNames(*controller), QStringList{kDiwali});
        QCOMPARE(namesOf(controller->searchResults()), QStringList{kDiwali});
    }

    void aFailedSearchShowsNoGroups()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        controller->onSearchChanged(u"goa"_s);
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(controller->searchResults().isEmpty());
        QCOMPARE(controller->groupList()->count(), 0);
        QVERIFY(controller->error().isEmpty());
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void theOwnerDeletesAGroup()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *diwali = findGroup(controller->groups(), kDiwali);
        QVERIFY(diwali);
        QCOMPARE(HomeController::deleteQuestion(diwali->name()),
                 u"Are you sure you want to delete \"Family Diwali\"? This cannot be undone."_s);
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(diwali->groupId()));
        QCOMPARE(settled.count(), 1);
        QCOMPARE(namesOf(controller->groups()), (QStringList{kMarathon, kGoa, kWedding}));
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Success));
        QCOMPARE(toasts.first().message, u"Group deleted"_s);
    }

    void deletionIsRefusedForOthers()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        const GroupModel *wedding = findGroup(controller->groups(), kWedding);
        QVERIFY(wedding);
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(wedding->groupId()));
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().message, u"Failed to delete group"_s);
        QCOMPARE(settled.count(), 0);
        QCOMPARE(namesOf(controller->groups()), before);

        // Still there for its owner.
        signIn(kBen);
        auto bens = openDashboard();
        QVERIFY(findGroup(bens->groups(), kWedding));
    }

    void aRefusingReplyShowsItsMessage_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("no message")
            << QJsonObject{{u"status"_s, false}} << u"Failed to delete group"_s;
        QTest::newRow("with message")
            << QJsonObject{{u"status"_s, false}, {u"message"_s, u"Group has pending uploads"_s}}
            << u"Group has pending uploads"_s;
    }

    void aRefusingReplyShowsItsMessage()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, message);
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        QVERIFY(devserver::fault({{u"path_prefix"_s, u"/functions/v1/group-delete"_s},
                                  {u"status"_s, 200},
                                  {u"body"_s, reply},
                                  {u"count"_s, 1}}));
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);

        testing::awaitBlocking(controller->deleteGroupNow(goa->groupId()));
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Error));
        QCOMPARE(toasts.first().title, u"Something went wrong"_s);
        QCOMPARE(toasts.first().message, message);
        QCOMPARE(settled.count(), 0);
        // The group was not touched.
        auto again = openDashboard();
        QVERIFY(findGroup(again->groups(), kGoa));
    }

    void aPendingInviteJoinsOnceWhenTheDashboardOpens()
    {
        signIn(kGita);
        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_COMPARE(DeepLinkService::instance().pendingInviteCode(),
                     std::optional<QString>(u"11112222"_s));

        auto controller = std::make_unique<HomeController>();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        controller->onInit();
        QVERIFY(controller->isJoiningFromLink());
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QVERIFY(!controller->isJoiningFromLink());

        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Success));
        QCOMPARE(toasts.first().title, u"Welcome aboard!"_s);
        QCOMPARE(toasts.first().message, u"Joined \"Goa Trip 2026\" successfully!"_s);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
        const QString goaId =
            Navigator::instance().currentArguments().value(u"groupId"_s).toString();
        QVERIFY(!goaId.isEmpty());
        QTRY_COMPARE(namesOf(controller->groups()), QStringList{kGoa});
        QCOMPARE(controller->groups().first().groupId(), goaId);

        // Consumed: a dashboard opened later does not join again.
        QVERIFY(testing::dismissAllToasts());
        auto later = std::make_unique<HomeController>();
        QSignalSpy laterJoined(later.get(), &HomeController::joinSettled);
        later->onInit();
        QVERIFY(!later->isJoiningFromLink());
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(laterJoined.count(), 0);
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void liveInvitesWhileTheDashboardIsOpen_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialogRequested");
        QTest::newRow("invalid") << kGita << u"99999999"_s << int(AppToast::Error)
                                 << u"Could not join group"_s
                                 << u"Invalid invite code. Please check and try again."_s << true;
        QTest::newRow("full") << kGita << u"77778888"_s << int(AppToast::Error)
                              << u"Could not join group"_s
                              << u"This group is full and not accepting new members."_s << true;
        QTest::newRow("inactive") << kGita << u"55556666"_s << int(AppToast::Error)
                                  << u"Could not join group"_s
                                  << u"This group is no longer active."_s << true;
        QTest::newRow("already a member")
            << kAsha << u"11112222"_s << int(AppToast::Success) << u"Welcome back!"_s
            << u"You're already in this group."_s << false;
        QTest::newRow("joins") << kGita << u"13572468"_s << int(AppToast::Success)
                               << u"Welcome aboard!"_s
                               << u"Joined \"Family Diwali\" successfully!"_s << false;
    }

    void liveInvitesWhileTheDashboardIsOpen()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, dialogRequested);
        signIn(phone);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        QSignalSpy dialog(controller.get(), &HomeController::joinDialogRequested);

        deliver(u"https://"_s + AppSettings::instance().webDomain() + u"/join?invite="_s + code);
        QTRY_VERIFY(controller->isJoiningFromLink());
        // Taken from the pending slot at once.
        QVERIFY(!DeepLinkService::instance().pendingInviteCode());
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QVERIFY(!controller->isJoiningFromLink());

        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, kind);
        QCOMPARE(toasts.first().title, title);
        QCOMPARE(toasts.first().message, message);
        QCOMPARE(dialog.count(), dialogRequested ? 1 : 0);
        if (dialogRequested) {
            QCOMPARE(dialog.first().at(0).toString(), code);
            QCOMPARE(dialog.first().at(1).toString(), message);
        }
        const bool joinedNow = title == u"Welcome aboard!"_s;
        QCOMPARE(Navigator::instance().requestedRoute(),
                 joinedNow ? AppPages::kGroupDetail : AppPages::kHome);
        if (joinedNow)
            QTRY_VERIFY(findGroup(controller->groups(), kDiwali));
    }

    void aJoinClosesThePageAboveTheDashboard()
    {
        signIn(kGita);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        Navigator::instance().push(AppPages::kProfile);

        deliver(u"lumivast://join?invite=13572468"_s);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
    }

    void aSecondInviteDuringAJoinIsIgnored()
    {
        signIn(kGita);
        auto controller = openDashboard();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);

        deliver(u"lumivast://join?invite=13572468"_s);
        QTRY_VERIFY(controller->isJoiningFromLink());
        deliver(u"lumivast://join?invite=11112222"_s);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 10000);
        QTest::qWait(HomeController::kJoinSettleMs + 500);
        QCOMPARE(joined.count(), 1);
        QTRY_COMPARE(namesOf(controller->groups()), QStringList{kDiwali});
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().message, u"Joined \"Family Diwali\" successfully!"_s);
    }

    void anInviteWhileSignedOutAsksToSignIn()
    {
        auto controller = std::make_unique<HomeController>();
        QSignalSpy joined(controller.get(), &HomeController::joinSettled);
        testing::awaitBlocking(controller->autoJoinFromDeepLink(u"11112222"_s));
        QCOMPARE(joined.count(), 1);
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Warning));
        QCOMPARE(toasts.first().title, u"Sign in required"_s);
        QCOMPARE(toasts.first().message, u"Please sign in first to join the group."_s);
        QVERIFY(!controller->isJoiningFromLink());
    }

    void aFailedLoadShowsTheErrorAndKeepsTheGroups_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("server error")
            << QJsonObject{{u"status"_s, 503},
                           {u"body"_s, QJsonObject{{u"message"_s, u"Service Unavailable"_s}}}}
            << u"Server is temporarily unavailable. Please try again later."_s;
        // The network stack sends a GET again once when a kept-alive connection drops.
        QTest::newRow("dropped connection") << QJsonObject{{u"drop"_s, true}, {u"count"_s, 2}}
                                            << u"Connection interrupted. Please try again."_s;
        QTest::newRow("no answer within 15 s")
            << QJsonObject{{u"delay_ms"_s, 17000}}
            << u"Request timed out. Please check your connection and try again."_s;
    }

    void aFailedLoadShowsTheErrorAndKeepsTheGroups()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, error);
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        QCOMPARE(before.size(), 4);

        fault.insert(u"method"_s, u"GET"_s);
        fault.insert(u"path_prefix"_s, u"/rest/v1/groups"_s);
        if (!fault.contains(u"count"_s))
            fault.insert(u"count"_s, 1);
        QVERIFY(devserver::fault(fault));
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        controller->reload();
        QVERIFY(controller->isLoading());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 25000);
        QVERIFY(!controller->isLoading());
        QCOMPARE(controller->error(), error);
        QCOMPARE(namesOf(controller->groups()), before);

        // Retry clears the error.
        QVERIFY(devserver::clearFaults());
        controller->reload();
        QVERIFY(controller->error().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 10000);
        QVERIFY(controller->error().isEmpty());
        QCOMPARE(namesOf(controller->groups()), before);
    }

    void theUploadTargetIsTheOldestUnendedItemsGroup_data()
    {
        // Item i (oldest first) belongs to the group "g<i>".
        QTest::addColumn<bool>("isUploading");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("target");
        QTest::newRow("idle, nothing listed") << false << QStringList{} << QString();
        QTest::newRow("oldest running")
            << true << QStringList{u"uploading"_s, u"pending"_s} << u"g0"_s;
        QTest::newRow("ended ones skipped")
            << true
            << QStringList{u"completed"_s, u"duplicate"_s, u"upload_failed"_s, u"cancelled"_s,
                           u"pending"_s}
            << u"g4"_s;
        // Items waiting for a later retry leave the engine idle: no card claims the upload.
        QTest::newRow("idle with items waiting") << false << QStringList{u"pending"_s} << QString();
        QTest::newRow("busy, all ended") << true << QStringList{u"completed"_s} << QString();
    }

    void theUploadTargetIsTheOldestUnendedItemsGroup()
    {
        QFETCH(bool, isUploading);
        QFETCH(QStringList, statuses);
        QFETCH(QString, target);
        QList<UploadItemModel> items;
        for (int i = 0; i < statuses.size(); ++i)
            items.append(uploadItem(u"g"_s + QString::number(i), statuses.at(i)));
        QCOMPARE(HomeController::uploadTarget(isUploading, items), target);
    }

    void theCardsFollowARunningUpload()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        const QString goaId = goa->groupId();
        QVERIFY(uploadTargets(*controller).isEmpty());

        // Slow object storage keeps the photo in flight long enough to be seen.
        QVERIFY(devserver::fault({{u"method"_s, u"PUT"_s},
                                  {u"path_prefix"_s, u"/s3/"_s},
                                  {u"delay_ms"_s, 1500},
                                  {u"count"_s, -1}}));
        UploadService engine(nullptr);
        controller->watchUploads(engine);
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(QDateTime::currentMSecsSinceEpoch() % 360), 160, 200));
        const QString photo = m_dataDir.filePath(u"upload.jpg"_s);
        QVERIFY(image.save(photo, "JPEG", 88));

        QSignalSpy cardsChanged(controller->groupList(), &GroupListModel::dataChanged);
        testing::awaitBlocking(engine.startUploads(goaId, {photo}));
        QTRY_COMPARE_WITH_TIMEOUT(uploadTargets(*controller), QStringList{kGoa}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.isUploading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0, 60000);
        QCOMPARE(engine.getAllItems().first().status, u"completed"_s);
        QVERIFY(uploadTargets(*controller).isEmpty());
        // Only the uploading card was told, once when marked and once when cleared.
        QCOMPARE(cardsChanged.count(), 2);

        // A closed dashboard no longer follows the engine. Another photo: the same one would end
        // at once as a duplicate of the first.
        controller->onClose();
        image.fill(QColor::fromHsv((image.pixelColor(0, 0).hsvHue() + 180) % 360, 160, 200));
        const QString second = m_dataDir.filePath(u"upload-2.jpg"_s);
        QVERIFY(image.save(second, "JPEG", 88));
        testing::awaitBlocking(engine.startUploads(goaId, {second}));
        QVERIFY(engine.isUploading());
        QVERIFY(uploadTargets(*controller).isEmpty());
        engine.cancelAll();
        QTRY_VERIFY_WITH_TIMEOUT(engine.activeCount() == 0, 30000);
        QVERIFY(devserver::clearFaults());
    }

    void openingAGroupReloadsQuietlyOnReturn()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const GroupModel *goa = findGroup(controller->groups(), kGoa);
        QVERIFY(goa);
        controller->openGroup(goa->groupId());
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kGroupDetail);
        QCOMPARE(Navigator::instance().currentArguments().value(u"groupId"_s).toString(),
                 goa->groupId());

        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        bool showedLoading = false;
        connect(controller.get(), &HomeController::changed, this,
                [&] { showedLoading = showedLoading || controller->isLoading(); });
        QVERIFY(Navigator::instance().pop());
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000);
        QVERIFY(!showedLoading);
        QCOMPARE(listedNames(*controller), (QStringList{kMarathon, kDiwali, kGoa, kWedding}));
    }

    void aFailedQuietReloadChangesNothing()
    {
        signIn(kAsha);
        auto controller = openDashboard();
        const QStringList before = namesOf(controller->groups());
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                  {u"status"_s, 500},
                                  {u"count"_s, 1}}));
        testing::awaitBlocking(controller->refreshGroups());
        QVERIFY(controller->error().isEmpty());
        QVERIFY(!controller->isLoading());
        QCOMPARE(namesOf(controller->groups()), before);
        QVERIFY(testing::shownToasts().isEmpty());
    }

private:
    /// A dashboard controller whose first load has finished.
    std::unique_ptr<HomeController> openDashboard()
    {
        auto controller = std::make_unique<HomeController>();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        controller->onInit();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000); }();
        return controller;
    }

    void deliver(const QString &link) { m_deliver({link.toUtf8()}); }

    void signIn(const QString &phone)
    {
        signOut();
        auto &auth = SupabaseService::instance().client().auth();
        testing::awaitBlocking(auth.signInWithOtp(phone));
        const QString code = devserver::otp(phone);
        QVERIFY(!code.isEmpty());
        testing::awaitBlocking(auth.verifyOtp(phone, code));
        QVERIFY(SupabaseService::instance().isLoggedIn());
    }

    static void signOut()
    {
        if (SupabaseService::instance().isLoggedIn())
            testing::awaitBlocking(SupabaseService::instance().signOut());
    }

    QTemporaryDir m_dataDir;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    AppRuntime::ArgumentsReceiver m_deliver;
};

QTEST_MAIN(TestHomeController)
#include "tst_home_controller.moc"
