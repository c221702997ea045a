// The code step's controller against the local service: every verification outcome, resend,
// and the account checks after sign-in.
#include "signin_support.h"

#include "controllers/auth_controller.h"
#include "controllers/otp_controller.h"
#include "models/user_model.h"
#include "services/client_context_service.h"
#include "services/supabase_auth_service.h"
#include "utils/app_toast.h"

#include <QJsonArray>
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
        signin_support::initServices(m_data.path());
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
            << kNamed << u"live"_s << 60 << u"/home"_s << false << QString() << true;
        QTest::newRow("valid code, new user")
            << kNew << u"live"_s << 60 << u"/profile"_s << true << QString() << true;
        QTest::newRow("wrong code")
            << kNamed << u"wrong"_s << 60 << u"/welcome"_s << false << kExpiredMessage << false;
        QTest::newRow("expired code")
            << kNamed << u"live"_s << 1 << u"/welcome"_s << false << kExpiredMessage << false;
        QTest::newRow("review number, live code")
            << kReview << u"review"_s << 60 << u"/profile"_s << true << QString() << true;
        QTest::newRow("review number, code expired (410)")
            << kReview << u"review"_s << 1 << u"/welcome"_s << false
            << u"Code expired. Please request a new one."_s << false;
        // Not a review number (404): the review code is verified as typed and is wrong.
        QTest::newRow("review code on another number")
            << kNamed << u"review"_s << 60 << u"/welcome"_s << false << kExpiredMessage << false;
        QTest::newRow("disabled account")
            << kDisabled << u"live"_s << 60 << u"/welcome"_s << false << disabled << false;
        QTest::newRow("deleted account")
            << kDeleted << u"live"_s << 60 << u"/welcome"_s << false << disabled << false;
        QTest::newRow("banned account")
            << kBanned << u"live"_s << 60 << u"/welcome"_s << false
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

        QVERIFY(signin_support::devSettings({{u"otp_ttl_seconds"_s, otpTtlSeconds}}));
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(phone));
        const QString live = signin_support::otp(phone);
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
        QCOMPARE(Navigator::instance().currentArguments().value(u"isFirstTime"_s).toBool(),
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

    void clientContextReports()
    {
        // After verification the "otp_verified" report arrives without anyone waiting for it.
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        testing::awaitBlocking(controller.verify(signin_support::otp(kNamed)));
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
        QVERIFY(signin_support::otp(kNamed).isEmpty());
        QCOMPARE(Navigator::instance().requestedRoute(), u"/welcome"_s);
    }

    void secondVerifyWhileRunningIsIgnored()
    {
        testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(kNamed));
        PendingOtpPhone::instance().set(kNamed);
        OtpController controller;
        controller.onInit();
        auto first = controller.verify(signin_support::otp(kNamed));
        QVERIFY(controller.isVerifying());
        // Would fail with the 6-digit message if it were not ignored.
        testing::awaitBlocking(controller.verify(u"1"_s));
        QVERIFY(controller.error().isEmpty());
        testing::awaitBlocking(std::move(first));
        QCOMPARE(Navigator::instance().requestedRoute(), u"/home"_s);
    }

    void noPhoneGoesBack()
    {
        Navigator::instance().push(u"/otp"_s);
        OtpController controller;
        controller.onInit();
        QCOMPARE(controller.countdown(), 0);
        QTRY_COMPARE(Navigator::instance().requestedRoute(), u"/welcome"_s);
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
        QVERIFY(signin_support::devSettings({{u"sms_resend_interval_seconds"_s, 0}}));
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
        const int toastsBefore = AppToast::instance().count();
        testing::awaitBlocking(controller.resend());
        QVERIFY(controller.error().isEmpty());
        QVERIFY(!controller.isResending());
        QCOMPARE(controller.countdown(), 60);
        QVERIFY(controller.isCountdownRunning());
        QCOMPARE(AppToast::instance().count(), toastsBefore + 1);
        const QModelIndex top = AppToast::instance().index(0);
        QCOMPARE(top.data(AppToast::TitleRole).toString(), u"Code Sent"_s);
        QCOMPARE(top.data(AppToast::MessageRole).toString(),
                 u"A new verification code has been sent to your WhatsApp"_s);

        // The new code signs in.
        const QString secondCode = signin_support::otp(kNamed);
        QCOMPARE(secondCode.size(), 6);
        testing::awaitBlocking(controller.verify(secondCode));
        QCOMPARE(Navigator::instance().requestedRoute(), u"/home"_s);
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
        QVERIFY(signin_support::devSettings(settings));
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
