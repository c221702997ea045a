// The splash sequence, the sign-out from the sidebar and the session listener against the local
// service.
#include "config/app_settings.h"
#include "controllers/desktop_shell_controller.h"
#include "controllers/splash_controller.h"
#include "main/app_info.h"
#include "main/app_runtime.h"
#include "main/auth_state_listener.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"

#include "await_blocking.h"
#include "devserver_client.h"
#include "shown_toasts.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNamedPhone = u"+15555550101"_s;
const QString kNewPhone = u"+15555550102"_s;
const QString kDeletedPhone = u"+15555550104"_s;

// The local service's documented development key; it exists only there.
const QByteArray kServiceRoleKey =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJzdXBhYmFzZSIsInJlZiI6Imx1bWl2YXN0bG9jYWwiLCJy"
    "b2xlIjoic2VydmljZV9yb2xlIiwiaWF0IjoxNzY1MDAwMDAwLCJleHAiOjIwODAwMDAwMDB9.1n42gD5gR1ljGiBl6SDu"
    "Ii_Yo_fjoYRg0YywjGK0fuY";

/// The windows row of `app_config`, changed as the service's operators would.
void setUpdateConfig(const QJsonObject &changes)
{
    const auto response = devserver::call("PATCH", u"/rest/v1/app_config?platform=eq.windows"_s,
                                          changes, kServiceRoleKey);
    QVERIFY2(response.status == 200 || response.status == 204, response.body.constData());
}

/// Records what the app asked the system to open, instead of opening it.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestSplashFlows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(m_dataDir.isValid());
        StorageService::init(m_dataDir.path());
        supabase::ClientOptions options;
        options.url = QUrl(AppSettings::instance().backendUrl());
        options.anonKey = AppSettings::instance().anonKey();
        options.autoRefreshToken = false;
        testing::awaitBlocking(SupabaseService::instance().initialize(std::move(options)));

        m_engine.addImportPath(u"qrc:/"_s);
        m_window.resize(1280, 800);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        AppRuntime::set(&m_engine, &m_window, nullptr, {});
        QDesktopServices::setUrlHandler(u"https"_s, &m_urls, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_s); }

    void init()
    {
        QVERIFY(devserver::reset());
        signOutQuietly();
        testing::awaitBlocking(StorageService::clearAll());
        AppInfo::instance().setPackageInfo(u"1.0.19"_s, u"19"_s);
        Navigator::instance().replaceAll(AppPages::kSplash);
        dismissDialog();
        QVERIFY(testing::dismissAllToasts());
        m_urls.opened.clear();
    }

    void noSessionGoesToWelcomeAfterTheMinimum()
    {
        QTest::ignoreMessage(QtDebugMsg,
                             "[Splash] Update check start, platform: windows, appVersion: "
                             "1.0.19+19");
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Update check: current=1.0.19+19, min=1.0.0, "
                                         "latest=1.0.19, force=false");
        runSplash();
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        QVERIFY(!SupabaseService::instance().isLoggedIn());
        // No update due: no dialog follows.
        QTest::qWait(SplashController::kDialogDelayMs + 300);
        QVERIFY(!SplashController::updateDialog());
    }

    void updateDialogs_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("currentVersion");

        QTest::newRow("forced below the minimum") << u"1.2.0"_s << u"7"_s
                                                  << QJsonObject{{u"min_version"_s, u"1.2.1"_s},
                                                                 {u"latest_version"_s, u"1.3.0"_s},
                                                                 {u"force_update"_s, true}}
                                                  << true << u"1.2.0"_s;
        QTest::newRow("soft, older than latest") << u"1.0.5"_s << u"9"_s
                                                 << QJsonObject{{u"min_version"_s, u"1.0.0"_s},
                                                                {u"latest_version"_s, u"1.3.0"_s},
                                                                {u"force_update"_s, false}}
                                                 << false << u"1.0.5"_s;
        QTest::newRow("below the minimum, not forced: soft")
            << u"1.2.0"_s << u"7"_s
            << QJsonObject{{u"min_version"_s, u"1.2.1"_s},
                           {u"latest_version"_s, u"1.3.0"_s},
                           {u"force_update"_s, false}}
            << false << u"1.2.0"_s;
    }

    void updateDialogs()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QJsonObject, config);
        QFETCH(bool, forced);
        QFETCH(QString, currentVersion);

        setUpdateConfig(config);
        AppInfo::instance().setPackageInfo(version, build);
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Showing force update dialog...");
        QTest::ignoreMessage(QtDebugMsg, "[Splash] Force update dialog dismissed.");
        runSplash();
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});

        QTRY_VERIFY(SplashController::updateDialog());
        QObject *dialog = SplashController::updateDialog();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("isForced").toBool(), forced);
        QCOMPARE(dialog->property("currentVersion").toString(), currentVersion);
        QCOMPARE(dialog->property("latestVersion").toString(), u"1.3.0"_s);
        QCOMPARE(dialog->property("storeUrl").toString(),
                 u"https://lumivast.app/download/windows"_s);
        QCOMPARE(dialog->property("message").toString(),
                 u"A new version is available. Please update to continue."_s);
        QCOMPARE(dialog->property("wide").toBool(), true);

        // "Update Now" opens the store and the dialog stays.
        QVERIFY(QMetaObject::invokeMethod(dialog, "updateRequested",
                                          Q_ARG(QString, dialog->property("storeUrl").toString())));
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl(u"https://lumivast.app/download/windows"_s)});
        QTest::qWait(50);
        QVERIFY(dialog->property("opened").toBool());

        // Escape closes only the soft dialog.
        QTest::keyClick(&m_window, Qt::Key_Escape);
        QTest::qWait(400);
        QCOMPARE(SplashController::updateDialog() != nullptr, forced);
    }

    void failedUpdateCheckStillRoutes()
    {
        QVERIFY(devserver::fault({{u"method"_s, u"GET"_s},
                                  {u"path_prefix"_s, u"/rest/v1/app_config"_s},
                                  {u"status"_s, 503},
                                  {u"body"_s, QJsonObject{{u"message"_s, u"down"_s}}},
                                  {u"count"_s, -1}}));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(u"^\\[Splash\\] Update check failed: .+"_s));
        runSplash();
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        QTest::qWait(SplashController::kDialogDelayMs + 300);
        QVERIFY(!SplashController::updateDialog());
    }

    void signedInUserRoutes_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("createRow");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("cachedName");

        QTest::newRow("named user") << kNamedPhone << false << AppPages::kHome << u"Asha Verma"_s;
        QTest::newRow("new user without a row")
            << kNewPhone << false << AppPages::kProfile << QString();
        QTest::newRow("new user with a row without a name")
            << kNewPhone << true << AppPages::kProfile << QString();
    }

    void signedInUserRoutes()
    {
        QFETCH(QString, phone);
        QFETCH(bool, createRow);
        QFETCH(QString, route);
        QFETCH(QString, cachedName);

        signIn(phone);
        if (createRow)
            testing::awaitBlocking(SupabaseService::instance().rpc(u"ensure_self_user"_s));
        runSplash();
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{route});
        QVERIFY(SupabaseService::instance().isLoggedIn());
        if (route == AppPages::kProfile)
            QCOMPARE(Navigator::instance().currentArguments(),
                     (QVariantMap{{AppPages::kIsFirstTimeArgument, true}}));
        else
            QVERIFY(Navigator::instance().currentArguments().isEmpty());

        const auto cached = StorageService::getUserData();
        QCOMPARE(cached.has_value(), !cachedName.isEmpty() || createRow);
        if (cached)
            QCOMPARE(cached->value(u"name"_s).toString(), cachedName);
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void deactivatedAccountIsSignedOut()
    {
        signIn(kDeletedPhone);
        testing::awaitBlocking(StorageService::setString(StorageService::kAdTodayCount, u"2"_s));
        AuthStateListener listener;
        QSignalSpy expired(&listener, &AuthStateListener::sessionExpired);
        const auto controller = runSplash();
        QVERIFY(controller->isDeactivated());
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        QVERIFY(!SupabaseService::instance().isLoggedIn());
        QVERIFY(!StorageService::getUserData());
        QVERIFY(!StorageService::contains(StorageService::kAdTodayCount));

        QTRY_COMPARE(testing::shownToasts().size(), 1);
        const testing::ShownToast toast = testing::shownToasts().first();
        QCOMPARE(toast.kind, int(AppToast::Error));
        QCOMPARE(toast.title, u"Account Deactivated"_s);
        const QString email = AppSettings::instance().supportEmail();
        QVERIFY(!email.isEmpty());
        QCOMPARE(toast.message, u"Your account has been deactivated. Contact "_s + email +
                                    u" to restore your account."_s);
        // Signed out on the splash route: not an expired session.
        QCOMPARE(expired.count(), 0);
    }

    void sidebarSignOutEndsTheSession()
    {
        signIn(kNamedPhone);
        testing::awaitBlocking(
            StorageService::setUserData(QJsonObject{{u"name"_s, u"Asha Verma"_s}}));
        Navigator::instance().replaceAll(AppPages::kHome);
        Navigator::instance().push(AppPages::kGroupDetail);
        AuthStateListener listener;
        QSignalSpy expired(&listener, &AuthStateListener::sessionExpired);

        DesktopShellController controller;
        QSignalSpy loggedOut(&controller, &DesktopShellController::loggedOut);
        controller.logoutAnswered(false);
        QTest::qWait(100);
        QVERIFY(SupabaseService::instance().isLoggedIn());
        QVERIFY(StorageService::getUserData());

        controller.logoutAnswered(true);
        QTRY_COMPARE(loggedOut.count(), 1);
        QVERIFY(!SupabaseService::instance().isLoggedIn());
        QVERIFY(!StorageService::getUserData());
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        QTest::qWait(100);
        QCOMPARE(expired.count(), 0);
        QVERIFY(testing::shownToasts().isEmpty());
    }

    void sessionEndingElsewhereSendsTheUserToSignIn()
    {
        signIn(kNamedPhone);
        testing::awaitBlocking(
            StorageService::setUserData(QJsonObject{{u"name"_s, u"Asha Verma"_s}}));
        Navigator::instance().replaceAll(AppPages::kHome);
        AuthStateListener listener;
        QSignalSpy expired(&listener, &AuthStateListener::sessionExpired);

        testing::awaitBlocking(SupabaseService::instance().client().auth().signOut());
        QTRY_COMPARE(expired.count(), 1);
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
        QVERIFY(!StorageService::getUserData());
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().title, u"Session Expired"_s);
        QCOMPARE(toasts.first().message, u"Your session has ended. Please sign in again."_s);
    }

private:
    /// Runs the splash until it has routed; checks that the minimum display time gated it.
    std::unique_ptr<SplashController> runSplash()
    {
        auto controller = std::make_unique<SplashController>();
        QSignalSpy navigated(controller.get(), &SplashController::navigated);
        QSignalSpy elapsed(controller.get(), &SplashController::minimumDisplayElapsed);
        bool routedEarly = false;
        const auto watch =
            connect(&Navigator::instance(), &Navigator::currentRouteChanged, controller.get(),
                    [&] { routedEarly = routedEarly || !controller->minimumElapsed(); });
        controller->onInit();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(navigated.count(), 1, 15000); }();
        disconnect(watch);
        [&] {
            QCOMPARE(elapsed.count(), 1);
            QVERIFY2(!routedEarly, "routed before the minimum display time");
        }();
        return controller;
    }

    void signIn(const QString &phone)
    {
        auto &auth = SupabaseService::instance().client().auth();
        testing::awaitBlocking(auth.signInWithOtp(phone));
        const QString code = devserver::otp(phone);
        QVERIFY(!code.isEmpty());
        testing::awaitBlocking(auth.verifyOtp(phone, code));
        QVERIFY(SupabaseService::instance().isLoggedIn());
    }

    static void signOutQuietly()
    {
        if (!SupabaseService::instance().isLoggedIn())
            return;
        const AuthStateListener::DeliberateSignOut deliberate;
        testing::awaitBlocking(SupabaseService::instance().client().auth().signOut());
    }

    static void dismissDialog()
    {
        if (QObject *dialog = SplashController::updateDialog()) {
            delete dialog;
        }
    }

    QTemporaryDir m_dataDir;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    UrlRecorder m_urls;
};

QTEST_MAIN(TestSplashFlows)
#include "tst_splash_flows.moc"
