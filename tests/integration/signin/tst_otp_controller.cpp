// The code step's controller against the local service: every verification outcome, resend,
// and the account checks after sign-in.
#include "shown_toasts.h"
#include "signin_support.h"

#include "controllers/auth_controller.h"
#include "controllers/otp_controller.h"
#include "controllers/splash_controller.h"
#include "models/user_model.h"
#include "routes/app_pages.h"
#include "services/client_context_service.h"
#include "services/supabase_auth_service.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNamed = u"+15555550101"_s;
const QString kNew = u"+15555550102"_s;
const QString kDisabled = u"+15555550103"_s;
const QString kDeleted = u"+15555550104"_s;
const QString kBanned = u"+15555550105"_s;
const QString kReview = u"+15555550100"_s;
const QString kExpiredMessage = u"Code has expired. Please request a new one."_s;

QString supportLine(const QString &lead)
{
    return lead + AppSettings::instance().supportEmail();
}

/// Runs the countdown down without waiting for the clock.
void runCountdownOut(OtpController &controller)
{
    auto *timer = controller.findChild<QTimer *>(u"countdownTimer"_s);
    QVERIFY(timer);
    for (int i = 0; i <= OtpController::kCountdownSeconds && timer->isActive(); ++i)
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(controller.countdown(), 0);
}

} // namespace

class TestOtpController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        testing::initLocalServices(m_data.path());
    }

    void init() { QVERIFY(signin_support::freshStart()); }

    void verifyOutcomes_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("typed"); // "live": the code the service sent
        QTest::addColumn<int>("otpTtlSeconds");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("signedIn");

        const QString disabled =
            supportLine(u"Your account has been disabled. Please contact support at "_s);
        QTest::newRow("valid code, named user")
            << kNamed << u"live"_s << 60 << AppPages::kHome << false << QString() << true;
        QTest::newRow("valid code, new user")
            << kNew << u"live"_s << 60 << AppPages::kProfile << true << QString() << true;
        QTest::newRow("wrong code") << kNamed << u"wrong"_s << 60 << AppPages::kWelcome << false
                                    << kExpiredMessage << false;
        QTest::newRow("expired code")
            << kNamed << u"live"_s << 1 << AppPages::kWelcome << false << kExpiredMessage << false;
        QTest::newRow("review number, live code")
            << kReview << u"review"_s << 60 << AppPages::kProfile << true << QString() << true;
        QTest::newRow("review number, code expired (410)")
            << kReview << u"review"_s << 1 << AppPages::kWelcome << false
            << u"Code expired. Please request a new one."_s << false;
        // Not a review number (404): the review code is verified as typed and is wrong.
        QTest::newRow("review code on another number")
            << kNamed << u"review"_s << 60 << AppPages::kWelcome << false << kExpiredMessage
            << false;
        QTest::newRow("disabled account")
            << kDisabled << u"live"_s << 60 << AppPages::kWelcome << false << disabled << false;
        QTest::newRow("deleted account")
            << kDeleted << u"live"_s << 60 << AppPages::kWelcome << false << disabled << false;
        QTest::newRow("banned account")
            << kBanned << u"live"_s << 60 << AppPages::kWelcome << false
            << supportLine(u"Your account has been suspended. Please contact support at "_s)
            << false;
    }

    void verifyOutcomes()
    {
        QFETCH(QString, phone);
        QFETCH(QString, typed);
        QFETCH(int, otpTtlSeconds);
        QFETCH(QString, route);
        QFETCH(bool, firstTime);
        QFETCH(QString, error);
        QFETCH(bool, signedIn);

        QVERIFY(devserver::settings({{u"otp_ttl_seconds"_s, otpTtlSeconds}}));
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(phone));
        const QString live = devserver::otp(phone);
        QCOMPARE(live.size(), 6);
        if (otpTtlSeconds < 5)
            QTest::qWait((otpTtlSeconds + 1) * 1000); // let the code run out

        QString code = live;
        if (typed == u"wrong"_s)
            code = live == u"123456"_s ? u"654321"_s : u"123456"_s;
        else if (typed == u"review"_s)
            code = AppSettings::instance().value(u"review_test_code"_s);
        QCOMPARE(code.size(), 6);

        PendingOtpPhone::instance().set(phone);
        OtpController controller;
        controller.onInit();
        QCOMPARE(controller.phone(), phone);
        QVERIFY(PendingOtpPhone::instance().peek().isEmpty());

        testing::awaitBlocking(controller.verify(code));
        QCOMPARE(controller.error(), error);
        QVERIFY(!controller.isVerifying());
        QCOMPARE(SupabaseService::instance().isLoggedIn(), signedIn);
        QTRY_COMPARE(Navigator::instance().requestedRoute(), route);
        QCOMPARE(
            Navigator::instance().currentArguments().value(AppPages::kIsFirstTimeArgument).toBool(),
            firstTime);
        if (signedIn) {
            const auto cached = StorageService::getUserData();
            QVERIFY(cached);
            const UserModel user = UserModel::fromJson(*cached);
            QCOMPARE(user.userId(), SupabaseService::instance().userId().value());
            QCOMPARE(user.hasName(), !firstTime);
            QCOMPARE(cached->value(u"phone"_s).toString(), phone);
        } else {
            // Nothing cached; a disabled or deleted account's row was cleared with the sign-out.
            QVERIFY(!StorageService::getUserData());
        }
    }

    void accountChecksFinishWhenTheStepGoes_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("slowPath");
        QTest::addColumn<bool>("staysSignedIn");
        // The step goes while the code is checked, or while the profile is read after it.
        QTest::newRow("disabled, gone during the code check")
            << kDisabled << u"POST"_s << u"/auth/v1/verify"_s << false;
        QTest::newRow("disabled, gone during the profile read")
            << kDisabled << u"GET"_s << u"/rest/v1/users"_s << false;
        QTest::newRow("deleted, gone during the code check")
            << kDeleted << u"POST"_s << u"/auth/v1/verify"_s << false;
        QTest::newRow("named user, gone during the code check")
            << kNamed << u"POST"_s << u"/auth/v1/verify"_s << true;
    }

    void accountChecksFinishWhenTheStepGoes()
    {
        QFETCH(QString, phone);
        QFETCH(QString, method);
        QFETCH(QString, slowPath);
        QFETCH(bool, staysSignedIn);

        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(phone));
        const QString code = devserver::otp(phone);
        QCOMPARE(code.size(), 6);
        QVERIFY(devserver::fault(
            {{u"method"_s, method}, {u"path_prefix"_s, slowPath}, {u"delay_ms"_s, 1500}}));
        using Event = supabase::Auth::Event;
        QList<Event> authEvents;
        const QMetaObject::Connection listening =
            connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
                    [&authEvents](Event event) { authEvents.append(event); });
        const auto stopListening = qScopeGuard([listening] { disconnect(listening); });

        PendingOtpPhone::instance().set(phone);
        auto *controller = new OtpController;
        controller->onInit();
        controller->verifyOtp(code);
        QVERIFY(controller->isVerifying());
        // The slow request has reached the service: the step goes while it is answered.
        QTRY_COMPARE(devserver::pendingFaults(), 0);
        delete controller;

        const auto sawEvent = [&authEvents](Event wanted) { return authEvents.contains(wanted); };
        QTRY_VERIFY_WITH_TIMEOUT(sawEvent(Event::SignedIn), 10000);
        if (staysSignedIn) {
            // The checks ran and cached the row; nobody routes for a step that is gone.
            QTRY_VERIFY(StorageService::getUserData().has_value());
            QVERIFY(SupabaseService::instance().isLoggedIn());
            QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kWelcome);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(sawEvent(Event::SignedOut), 10000);
        QVERIFY(!SupabaseService::instance().isLoggedIn());
        QTRY_VERIFY(!StorageService::getUserData());

        // The next start keeps the account out.
        SplashController splash;
        splash.onInit();
        QSignalSpy navigated(&splash, &SplashController::navigated);
        QVERIFY(navigated.wait(10000));
        QCOMPARE(Navigator::instance().requestedRouteNames(), QStringList{AppPages::kWelcome});
    }

    void clientContextReports()
    {
        // After verification the "otp_verified" report arrives without anyone waiting for it.
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        testing::awaitBlocking(controller.verify(devserver::otp(kNamed)));
        QVERIFY(SupabaseService::instance().isLoggedIn());
        const auto reports = [] {
            QStringList triggers;
            const QJsonValue rows =
                testing::awaitBlocking(SupabaseService::instance().rpc(u"devserver_reports"_s));
            for (const QJsonValue &row : rows.toArray())
                triggers << row.toObject().value(u"trigger_source"_s).toString() + u'|' +
                                row.toObject().value(u"phone"_s).toString();
            return triggers;
        };
        QTRY_VERIFY(reports().contains(u"otp_verified|"_s + kNamed));

        // The start-up report: the service accepts the collected facts as they are sent.
        ClientContextService &service = ClientContextService::instance();
        testing::awaitBlocking(service.init());
        QVERIFY(service.isCollected());
        testing::awaitBlocking(
            service.push(u"app_start"_s, std::nullopt, SupabaseService::instance().userId()));
        QVERIFY(reports().contains(u"app_start|"_s));
        // Nobody to report: skipped, nothing sent.
        const qsizetype before = reports().size();
        testing::awaitBlocking(service.push(u"app_start"_s));
        QCOMPARE(reports().size(), before);
    }

    void fiveDigitsCallNothing()
    {
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        testing::awaitBlocking(controller.verify(u"12345"_s));
        QCOMPARE(controller.error(), u"Please enter the 6-digit code"_s);
        QVERIFY(!controller.isVerifying());
        QVERIFY(devserver::otp(kNamed).isEmpty());
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kWelcome);
    }

    void secondVerifyWhileRunningIsIgnored()
    {
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        auto first = controller.verify(devserver::otp(kNamed));
        QVERIFY(controller.isVerifying());
        // Would fail with the 6-digit message if it were not ignored.
        testing::awaitBlocking(controller.verify(u"1"_s));
        QVERIFY(controller.error().isEmpty());
        testing::awaitBlocking(std::move(first));
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kHome);
    }

    void noPhoneGoesBack()
    {
        Navigator::instance().push(AppPages::kOtp);
        OtpController controller;
        controller.onInit();
        QCOMPARE(controller.countdown(), 0);
        QTRY_COMPARE(Navigator::instance().requestedRoute(), AppPages::kWelcome);
    }

    void routeArgumentPhone()
    {
        OtpController controller;
        controller.onInit({{u"phone"_s, kNamed}});
        QCOMPARE(controller.phone(), kNamed);
        QCOMPARE(controller.countdown(), 60);
        QCOMPARE(controller.countdownText(), u"01:00"_s);
        controller.onClose();
        QVERIFY(!controller.isCountdownRunning());
    }

    void resendRestartsCountdown()
    {
        QVERIFY(devserver::settings({{u"sms_resend_interval_seconds"_s, 0}}));
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();

        // Ignored while the countdown runs.
        testing::awaitBlocking(controller.resend());
        QVERIFY(!controller.isResending());
        QCOMPARE(controller.countdown(), 60);

        runCountdownOut(controller);
        QCOMPARE(controller.countdownText(), u"00:00"_s);
        QVERIFY(testing::dismissAllToasts());
        testing::awaitBlocking(controller.resend());
        QVERIFY(controller.error().isEmpty());
        QVERIFY(!controller.isResending());
        QCOMPARE(controller.countdown(), 60);
        QVERIFY(controller.isCountdownRunning());
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().title, u"Code Sent"_s);
        QCOMPARE(toasts.first().message,
                 u"A new verification code has been sent to your WhatsApp"_s);

        // The new code signs in.
        const QString secondCode = devserver::otp(kNamed);
        QCOMPARE(secondCode.size(), 6);
        testing::awaitBlocking(controller.verify(secondCode));
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kHome);
    }

    void resendFailures_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("error");
        // The per-number wait answers "For security purposes, ..." without "rate limit".
        QTest::newRow("per-number interval") << QJsonObject{{u"sms_resend_interval_seconds"_s, 60}}
                                             << u"Failed to resend code. Please try again."_s;
        QTest::newRow("service rate limit")
            << QJsonObject{{u"sms_resend_interval_seconds"_s, 0}, {u"sms_max_per_hour"_s, 1}}
            << u"Too many attempts. Please wait a moment."_s;
    }

    void resendFailures()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, error);
        QVERIFY(devserver::settings(settings));
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        runCountdownOut(controller);
        testing::awaitBlocking(controller.resend());
        QCOMPARE(controller.error(), error);
        QVERIFY(!controller.isResending());
        QCOMPARE(controller.countdown(), 0);
    }

private:
    QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(TestOtpController)

#include "tst_otp_controller.moc"
