/*
 * Checks the rules of the desktop shell: what the user card shows, which sidebar entry and
 * visibility belong to a route, and what sign-out or a lost session does to navigation and
 * storage. Static functions of DesktopShellController are tested with tables, while live
 * controllers are driven through the Navigator singleton and watched with signal spies.
 * StorageService, Navigator and the toasts are shared by the whole process. The storage is
 * therefore opened once in a temporary directory, and the cached user and toasts are reset before
 * each test or row, while tests that depend on the route stack build it themselves.
 */
#include "controllers/desktop_shell_controller.h"
#include "main/auth_state_listener.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "utils/app_toast.h"

#include "await_blocking.h"
#include "shown_toasts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Event = supabase::Auth::Event;

// Makes the type known to the meta-type system, through which test-data columns and QFETCH pass
// their values.
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

namespace {

/// Replaces the whole stack with `names`, bottom first.
void setStack(const QStringList &names)
{
    // The list must not be empty, because first() is taken unchecked. Building the stack moves
    // through the lower routes one by one, so spies and controllers are created after this call
    // when those moves should not be seen.
    auto &navigator = Navigator::instance();
    navigator.replaceAll(names.first());
    for (qsizetype i = 1; i < names.size(); ++i)
        navigator.push(names.at(i));
}

// The cached user that init() restores. Tests compare against it to show that storage was left
// alone, and copy it when they need a changed user.
const QJsonObject kAsha{{u"user_id"_s, u"11111111-1111-4111-8111-111111111111"_s},
                        {u"name"_s, u"Asha Verma"_s},
                        {u"email"_s, u"asha@example.com"_s}};

} // namespace

// The Navigator's stack is not reset between tests, so a test that relies on the current route has
// to call setStack first instead of counting on what the previous one left.
class TestShellRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first init(), which already writes to the store and so needs it
        // opened on the temporary directory.
        QVERIFY(m_dataDir.isValid());
        StorageService::init(m_dataDir.path());
    }

    void init()
    {
        // Runs before each test and again before each data row. Leftover toasts would upset the
        // checks that exactly one is shown, and some tests clear the store, so the user has to be
        // written anew.
        QVERIFY(testing::dismissAllToasts());
        QVERIFY(awaitStore(StorageService::setUserData(kAsha)));
    }

    void userCard_data()
    {
        QTest::addColumn<std::optional<QJsonObject>>("data");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");

        // No user at all hides the card. An empty user object, further down, still shows one with
        // placeholders, so the two must not be merged.
        QTest::newRow("no cached user")
            << std::optional<QJsonObject>() << false << QString() << QString() << QString();
        QTest::newRow("named with e-mail") << std::optional<QJsonObject>(kAsha) << true << u"A"_s
                                           << u"Asha Verma"_s << u"asha@example.com"_s;
        // Only the initial is put in upper case; the name itself stays as stored.
        QTest::newRow("lower-case name, no e-mail")
            << std::optional<QJsonObject>(QJsonObject{{u"name"_s, u"ben"_s}}) << true << u"B"_s
            << u"ben"_s << QString();
        QTest::newRow("empty name")
            << std::optional<QJsonObject>(
                   QJsonObject{{u"name"_s, QString()}, {u"email"_s, u"x@example.com"_s}})
            << true << u"?"_s << u"User"_s << u"x@example.com"_s;
        // Spaces alone count as no name. Without trimming, the initial would be a blank instead of
        // "?".
        QTest::newRow("blank name") << std::optional<QJsonObject>(QJsonObject{{u"name"_s, u"  "_s}})
                                    << true << u"?"_s << u"User"_s << QString();
        QTest::newRow("row without name or e-mail") << std::optional<QJsonObject>(QJsonObject{})
                                                    << true << u"?"_s << u"User"_s << QString();
        // Values of another type fall back like missing ones. Unlike the plan records, a malformed
        // cached user does not fail.
        QTest::newRow("name of another type")
            << std::optional<QJsonObject>(QJsonObject{{u"name"_s, 42}, {u"email"_s, QJsonValue()}})
            << true << u"?"_s << u"User"_s << QString();
        // This first letter, U+1D4D0, takes two UTF-16 code units in a QString. Cutting off a
        // single QChar would leave half a surrogate pair as the initial.
        QTest::newRow("name starting outside the basic plane")
            << std::optional<QJsonObject>(QJsonObject{{u"name"_s, u"\U0001D4D0lex"_s}}) << true
            << u"\U0001D4D0"_s << u"\U0001D4D0lex"_s << QString();
    }

    void userCard()
    {
        QFETCH(std::optional<QJsonObject>, data);
        QFETCH(bool, shown);
        const auto card = DesktopShellController::userCardFor(data);
        QCOMPARE(card.has_value(), shown);
        // Without a card there is nothing to dereference, and the empty texts in that row are not
        // compared.
        if (!card)
            return;
        QFETCH(QString, initial);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QCOMPARE(card->initial, initial);
        QCOMPARE(card->name, name);
        QCOMPARE(card->email, email);
    }

    void controllerReadsTheCachedUser()
    {
        // The constructor reads the cached user, so the card is there without a reload.
        DesktopShellController withUser;
        QVERIFY(withUser.hasUserCard());
        QCOMPARE(withUser.userInitial(), u"A"_s);
        QCOMPARE(withUser.userEmail(), u"asha@example.com"_s);

        // Clearing the store does not reach the existing controller by itself. It keeps its old
        // card until reloadUserCard(), whereas the controller created next starts without one.
        QVERIFY(awaitStore(StorageService::clearAll()));
        DesktopShellController withoutUser;
        QVERIFY(!withoutUser.hasUserCard());
        QSignalSpy changed(&withUser, &DesktopShellController::userCardChanged);
        withUser.reloadUserCard();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!withUser.hasUserCard());
    }

    void versionText()
    {
        // An unknown version gives no text at all rather than a lone "v".
        QCOMPARE(DesktopShellController::versionTextFor(QString()), QString());
        QCOMPARE(DesktopShellController::versionTextFor(u"1.0.19"_s), u"v1.0.19"_s);
    }

    void notificationsEntryName()
    {
        // Zero unread leaves the count out instead of announcing "0 unread".
        QCOMPARE(DesktopShellController::notificationsEntryNameFor(0), u"Notifications"_s);
        QCOMPARE(DesktopShellController::notificationsEntryNameFor(1),
                 u"Notifications, 1 unread"_s);
        QCOMPARE(DesktopShellController::notificationsEntryNameFor(45),
                 u"Notifications, 45 unread"_s);
    }

    void sidebarSelection_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("after");

        // Index 0 returns to a stack of /home alone, however deep it was. Indices 1 and 2 push
        // their page on top, so going back leads to where the user was, and selecting the page
        // already on top adds no second copy.
        const QStringList onHome{AppPages::kHome};
        QTest::newRow("Dashboard on /home") << onHome << 0 << onHome;
        QTest::newRow("Dashboard from a group page")
            << QStringList{AppPages::kHome, AppPages::kGroupDetail, AppPages::kGroupSettings} << 0
            << onHome;
        QTest::newRow("Dashboard from settings")
            << QStringList{AppPages::kHome, AppPages::kProfile} << 0 << onHome;
        QTest::newRow("Settings on /profile")
            << QStringList{AppPages::kHome, AppPages::kProfile} << 1
            << QStringList{AppPages::kHome, AppPages::kProfile};
        QTest::newRow("Settings from /home")
            << onHome << 1 << QStringList{AppPages::kHome, AppPages::kProfile};
        QTest::newRow("Settings from a group page")
            << QStringList{AppPages::kHome, AppPages::kGroupDetail} << 1
            << QStringList{AppPages::kHome, AppPages::kGroupDetail, AppPages::kProfile};
        QTest::newRow("Notifications from a group page")
            << QStringList{AppPages::kHome, AppPages::kGroupDetail} << 2
            << QStringList{AppPages::kHome, AppPages::kGroupDetail, AppPages::kNotifications};
        QTest::newRow("Notifications on /notifications")
            << QStringList{AppPages::kHome, AppPages::kNotifications} << 2
            << QStringList{AppPages::kHome, AppPages::kNotifications};
        // An index without an entry is ignored, above the range as well as below it.
        QTest::newRow("another index") << QStringList{AppPages::kHome, AppPages::kGroupDetail} << 3
                                       << QStringList{AppPages::kHome, AppPages::kGroupDetail};
        QTest::newRow("negative index") << onHome << -1 << onHome;
    }

    void sidebarSelection()
    {
        QFETCH(QStringList, before);
        QFETCH(int, index);
        QFETCH(QStringList, after);
        setStack(before);
        // Created after setStack, so the moves that build the starting stack are not counted.
        QSignalSpy changed(&Navigator::instance(), &Navigator::currentRouteChanged);
        DesktopShellController::_onSidebarItemSelected(index);
        QCOMPARE(Navigator::instance().requestedRouteNames(), after);
        // Equal stacks alone would not prove that nothing happened, since replacing /home with
        // /home gives the same names. The spy shows that no navigation took place. Where the stack
        // does change, the number of signals is left open.
        if (before == after)
            QCOMPARE(changed.count(), 0);
    }

    // Which entry each route selects, and whether the shell shows at all while it is on top.
    void shellPlacement_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("inShell");

        struct Row
        {
            QString route;
            int entry;
            bool inShell;
        };
        constexpr int dashboard = DesktopShellController::kDashboard;
        constexpr int settings = DesktopShellController::kSettings;
        constexpr int none = DesktopShellController::kNoEntry;
        constexpr int inbox = DesktopShellController::kNotifications;
        // The two values are independent: a full-page route such as kGroupDetail still has an
        // entry although the shell is hidden. A new route needs a row here to have its placement
        // tested.
        const Row rows[] = {
            {AppPages::kHome, dashboard, true},
            {AppPages::kCreditDetail, dashboard, true},
            {AppPages::kInvite, dashboard, true},
            {AppPages::kProfile, settings, true},
            {AppPages::kGroupSettings, dashboard, true},
            {AppPages::kAllMembers, dashboard, true},
            {AppPages::kNotifications, inbox, true},
            // Screens still to come keep their entry; until they exist they show "/notfound",
            // which is full-page.
            {AppPages::kUploadQuality, settings, false},
            {AppPages::kWatermark, settings, false},
            {AppPages::kTransactions, settings, false},
            {AppPages::kSubscriptionDetail, settings, false},
            // The signed-in user's full-page screens.
            {AppPages::kGroupDetail, dashboard, false},
            {AppPages::kSectionViewAll, dashboard, false},
            {AppPages::kFolderPhotos, dashboard, false},
            {AppPages::kActiveEvents, dashboard, false},
            {AppPages::kUploadStatus, dashboard, false},
            {AppPages::kPhotoUpload, dashboard, false},
            // Before sign-in, the lost route and the mobile-only notices.
            {AppPages::kSplash, none, false},
            {AppPages::kWelcome, none, false},
            {AppPages::kOtp, none, false},
            {AppPages::kOnboarding, none, false},
            {AppPages::kNotFound, none, false},
            {AppPages::kQrScanner, none, false},
            {AppPages::kSelfie, none, false},
            {AppPages::kPremium, none, false},
        };
        // The route also serves as the row's tag, so a failure names the route concerned.
        for (const Row &row : rows)
            QTest::newRow(qPrintable(row.route)) << row.route << row.entry << row.inShell;
    }

    void shellPlacement()
    {
        QFETCH(QString, route);
        QFETCH(int, entry);
        QFETCH(bool, inShell);
        // The static rule is checked first, then a controller that has that route on top. For the
        // screens still to come the controller must go by the route requested: "/notfound" itself
        // has no entry, yet settings is expected.
        QCOMPARE(DesktopShellController::selectedIndexFor(route), entry);
        setStack({AppPages::kHome, route});
        // Built after the stack, so this checks the state a controller starts with; following
        // later moves is covered by the next test.
        const DesktopShellController controller;
        QCOMPARE(controller.isShown(), inShell);
        QCOMPARE(controller.selectedIndex(), entry);
    }

    void controllerFollowsTheRouteOnTop()
    {
        setStack({AppPages::kWelcome});
        DesktopShellController controller;
        QSignalSpy changed(&controller, &DesktopShellController::routeChanged);
        QVERIFY(!controller.isShown());
        QCOMPARE(controller.selectedIndex(), DesktopShellController::kNoEntry);

        struct Step
        {
            // std::function lets one array hold the different lambdas. They capture the local
            // navigator reference, so they must be run within this test.
            std::function<void()> move;
            bool shown;
            int entry;
        };
        auto &navigator = Navigator::instance();
        // The steps build on each other and their order matters. For example, popUntil finds
        // kProfile only because the second step pushed it, and after replace the stack is /home
        // with kCreditDetail on top. Each step changes the visibility, the entry or both.
        const Step steps[] = {
            {[&] { navigator.replaceAll(AppPages::kHome); }, true,
             DesktopShellController::kDashboard},
            {[&] { navigator.push(AppPages::kProfile); }, true, DesktopShellController::kSettings},
            {[&] { navigator.push(AppPages::kGroupDetail); }, false,
             DesktopShellController::kDashboard},
            {[&] { navigator.push(AppPages::kInvite); }, true, DesktopShellController::kDashboard},
            {[&] { navigator.popUntil(AppPages::kProfile); }, true,
             DesktopShellController::kSettings},
            {[&] { navigator.replace(AppPages::kCreditDetail); }, true,
             DesktopShellController::kDashboard},
            {[&] { navigator.replaceAll(AppPages::kWelcome); }, false,
             DesktopShellController::kNoEntry},
        };
        int emitted = 0;
        for (const Step &step : steps) {
            step.move();
            QCOMPARE(controller.isShown(), step.shown);
            QCOMPARE(controller.selectedIndex(), step.entry);
            // Exactly one signal per step, even when visibility and entry change together, as when
            // leaving kProfile for kGroupDetail.
            QCOMPARE(changed.count(), ++emitted);
        }
        // Another route of the same place changes nothing.
        navigator.replaceAll(AppPages::kHome);
        navigator.push(AppPages::kInvite);
        // The one extra signal is for going from kWelcome to kHome. kInvite has the same entry and
        // visibility as kHome, so pushing it adds none: seven steps give 7, and the total is 8.
        QCOMPARE(changed.count(), emitted + 1);
    }

    // The shell is built once: the card follows the cached user each time one of its routes
    // comes on top, not while a full-page route is.
    void userCardIsReadAgainWhenAShellRouteComesOnTop()
    {
        setStack({AppPages::kHome});
        DesktopShellController controller;
        QCOMPARE(controller.userName(), u"Asha Verma"_s);
        // Spied on only after construction, so the first reading of the card is not counted.
        QSignalSpy changed(&controller, &DesktopShellController::userCardChanged);
        QJsonObject renamed = kAsha;
        renamed.insert(u"name"_s, u"Asha Rao"_s);
        QVERIFY(awaitStore(StorageService::setUserData(renamed)));

        // kGroupDetail is a full-page route, so the card keeps the old name although the store
        // already holds the new one.
        Navigator::instance().push(AppPages::kGroupDetail);
        QCOMPARE(controller.userName(), u"Asha Verma"_s);
        // kInvite belongs to the shell, and its arrival on top triggers the reading that finds the
        // new name.
        Navigator::instance().push(AppPages::kInvite);
        QCOMPARE(controller.userName(), u"Asha Rao"_s);
        QCOMPARE(changed.count(), 1);
        // The first pop uncovers the full-page kGroupDetail, the second kHome. The card may be
        // read again there, but its content is the same, so no further signal is due.
        Navigator::instance().pop();
        Navigator::instance().pop();
        QCOMPARE(changed.count(), 1);

        QVERIFY(awaitStore(StorageService::clearAll()));
        // A removed user counts as a change too: the card disappears and the signal comes a second
        // time.
        Navigator::instance().push(AppPages::kProfile);
        QVERIFY(!controller.hasUserCard());
        QCOMPARE(changed.count(), 2);
    }

    void mobileOnlyRouteGoesBackWithAToast()
    {
        // The page below kPremium is not /home, so the test can tell going back one page from
        // returning to the dashboard.
        setStack({AppPages::kHome, AppPages::kGroupDetail, AppPages::kPremium});
        DesktopShellController::leaveMobileOnlyRoute(
            u"Subscriptions are available on the mobile app"_s);
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kGroupDetail}));
        const auto shown = testing::shownToasts();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, int(AppToast::Info));
        QCOMPARE(shown.first().title, u"Desktop"_s);
        QCOMPARE(shown.first().message, u"Subscriptions are available on the mobile app"_s);
    }

    void logoutDeclinedChangesNothing()
    {
        setStack({AppPages::kHome, AppPages::kProfile});
        DesktopShellController controller;
        QSignalSpy loggedOut(&controller, &DesktopShellController::loggedOut);
        controller.logoutAnswered(false);
        // Lets the event loop run, so that a sign-out started by mistake would have time to show
        // itself before the checks.
        QTest::qWait(50);
        QCOMPARE(loggedOut.count(), 0);
        QVERIFY(!controller.signingOut());
        QCOMPARE(StorageService::getUserData(), std::optional<QJsonObject>(kAsha));
        QCOMPARE(Navigator::instance().requestedRouteNames(),
                 (QStringList{AppPages::kHome, AppPages::kProfile}));
    }

    void logoutConfirmedClearsAndOpensWelcome()
    {
        // No backend client here: the local sign-out still clears and leaves.
        setStack({AppPages::kHome, AppPages::kGroupDetail});
        // A value unrelated to the user data, stored to show that signing out clears more than the
        // cached user.
        QVERIFY(awaitStore(StorageService::setString(StorageService::kAdTodayCount, u"3"_s)));
        DesktopShellController controller;
        QSignalSpy loggedOut(&controller, &DesktopShellController::loggedOut);
        controller.logoutAnswered(true);
        // The flag must be set as soon as logoutAnswered returns, while the sign-out itself
        // finishes later through the event loop.
        QVERIFY(controller.signingOut());
        // Runs the event loop until the signal arrives or the time limit passes. The checks after
        // it do not wait, so the flag, the store and the stack must be settled once the signal has
        // been seen.
        QTRY_COMPARE(loggedOut.count(), 1);
        QVERIFY(!controller.signingOut());
        QVERIFY(!StorageService::getUserData());
        QVERIFY(!StorageService::contains(StorageService::kAdTodayCount));
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
    }

    void authStateListener_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("redirected");

        // Two things must hold for a redirect: the event means the session is lost, which is
        // SignedOut or a TokenRefreshed without a session, and the route on top is one for
        // signed-in users.
        QTest::newRow("signed out on /home")
            << Event::SignedOut << false << AppPages::kHome << true;
        QTest::newRow("signed out on /profile")
            << Event::SignedOut << false << AppPages::kProfile << true;
        QTest::newRow("refresh without session on /home")
            << Event::TokenRefreshed << false << AppPages::kHome << true;
        QTest::newRow("refresh with session on /home")
            << Event::TokenRefreshed << true << AppPages::kHome << false;
        QTest::newRow("signed in on /home") << Event::SignedIn << true << AppPages::kHome << false;
        // A start without a session is not an expired one, so the missing session alone must not
        // cause a redirect.
        QTest::newRow("initial session on /home")
            << Event::InitialSession << false << AppPages::kHome << false;
        QTest::newRow("user updated on /home")
            << Event::UserUpdated << true << AppPages::kHome << false;
        // On the routes before sign-in there is no session to lose, and a toast about an expired
        // one would be misleading.
        QTest::newRow("signed out on /welcome")
            << Event::SignedOut << false << AppPages::kWelcome << false;
        QTest::newRow("signed out on /otp") << Event::SignedOut << false << AppPages::kOtp << false;
        QTest::newRow("signed out on /splash")
            << Event::SignedOut << false << AppPages::kSplash << false;
    }

    void authStateListener()
    {
        QFETCH(Event, event);
        QFETCH(bool, withSession);
        QFETCH(QString, route);
        QFETCH(bool, redirected);

        // /home lies underneath even when the route is kWelcome, so those rows also show that the
        // route on top decides and not the rest of the stack.
        setStack({AppPages::kHome, route});
        const QStringList before = Navigator::instance().requestedRouteNames();
        AuthStateListener listener;
        QSignalSpy expired(&listener, &AuthStateListener::sessionExpired);
        // A default-constructed session stands for having none.
        supabase::Session session;
        if (withSession) {
            // The lifetime of 3600 seconds is counted from the time passed as second argument.
            // With the current time the session has an hour left; a fixed past time could make it
            // expired.
            const auto parsed = supabase::Session::fromJson(
                QJsonObject{{u"access_token"_s, u"a"_s},
                            {u"refresh_token"_s, u"r"_s},
                            {u"expires_in"_s, 3600},
                            {u"token_type"_s, u"bearer"_s},
                            {u"user"_s, QJsonObject{{u"id"_s, u"u"_s}}}},
                QDateTime::currentMSecsSinceEpoch());
            // Guards the dereference below, and keeps a row that claims a session from quietly
            // running without a valid one.
            QVERIFY(parsed && parsed->isValid());
            session = *parsed;
        }
        listener.onAuthStateChanged(event, session);

        // An ignored event must leave no trace: no signal, no navigation, no toast, and the cached
        // user still stored.
        if (!redirected) {
            QCOMPARE(expired.count(), 0);
            QCOMPARE(Navigator::instance().requestedRouteNames(), before);
            QCOMPARE(StorageService::getUserData(), std::optional<QJsonObject>(kAsha));
            QVERIFY(testing::shownToasts().isEmpty());
            return;
        }
        QCOMPARE(expired.count(), 1);
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        // Read straight after the call with no waiting, so the listener has to clear the user
        // before onAuthStateChanged returns.
        QVERIFY(!StorageService::getUserData());
        const auto shown = testing::shownToasts();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, int(AppToast::Error));
        QCOMPARE(shown.first().title, u"Session Expired"_s);
        QCOMPARE(shown.first().message, u"Your session has ended. Please sign in again."_s);

        // The next event finds the user on sign-in already: one toast only.
        listener.onAuthStateChanged(event, {});
        QCOMPARE(expired.count(), 1);
        QCOMPARE(testing::shownToasts().size(), 1);
    }

    void deliberateSignOutIsNotAnExpiredSession()
    {
        setStack({AppPages::kHome});
        AuthStateListener listener;
        QSignalSpy expired(&listener, &AuthStateListener::sessionExpired);
        {
            // The guard works by scope: while it lives, a SignedOut event is taken as intended.
            // The inner braces end its life before the second event, which must count as an
            // expired session again. That also shows the first event left /home in place, since on
            // kWelcome the second would be ignored.
            const AuthStateListener::DeliberateSignOut deliberate;
            listener.onAuthStateChanged(Event::SignedOut, {});
        }
        QCOMPARE(expired.count(), 0);
        QVERIFY(testing::shownToasts().isEmpty());
        listener.onAuthStateChanged(Event::SignedOut, {});
        QCOMPARE(expired.count(), 1);
    }

private:
    // Waits for the task to finish and then flushes the store, returning whether the flush
    // succeeded so that QVERIFY can stop the test. The task is taken by value because it is moved
    // into the wait. It stands outside the private slots section, so Qt Test does not run it as a
    // test.
    static bool awaitStore(QCoro::Task<> task)
    {
        testing::awaitBlocking(std::move(task));
        return StorageService::flush();
    }

    // The directory is deleted together with this object. As a member it outlasts the individual
    // tests, which keep using the store inside it.
    QTemporaryDir m_dataDir;
};

// Supplies the application object and event loop on which the waiting checks and the asynchronous
// sign-out depend.
QTEST_MAIN(TestShellRules)
#include "tst_shell_rules.moc"
