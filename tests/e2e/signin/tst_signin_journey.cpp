// A new user's first sign-in through the real root object: splash, phone step, the code read
// from the local service, the first-profile dialog, and home.
//
// Every logging category runs at debug level meanwhile, and nothing printed may carry the phone
// number, the name, the user id, the code or a token.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved at the phone step, the code step and the
// setup dialog (run under xvfb-run to see real rendering).
#include "journey_support.h"

#include "models/user_model.h"

#include <QLoggingCategory>
#include <QMutex>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNewPhone = u"+919876500001"_s;
const QString kName = u"Priya Nair"_s;

/// Every message printed while the test runs, at any level, with its category. Messages come
/// from the QML loader and worker threads too.
QMutex printedMutex;
QList<std::pair<QString, QString>> printed;
/// Categories of the debug and info messages among them.
QStringList chattyCategories;
QtMessageHandler forward = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        const QMutexLocker lock(&printedMutex);
        printed.append({QString::fromLatin1(context.category), message});
        if (type == QtDebugMsg || type == QtInfoMsg)
            chattyCategories.append(QString::fromLatin1(context.category));
    }
    if (type != QtDebugMsg)
        forward(type, context, message);
}

} // namespace

class TestSigninJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        forward = qInstallMessageHandler(capture);
        journey::prepare(m_data.path());
    }

    void newUserSignsInAndSavesName()
    {
        // The splash finds nobody signed in.
        QQuickView view;
        journey::launch(view);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *root = view.rootObject();
        QQuickItem *input = nullptr;
        QTRY_VERIFY((input = root->findChild<QQuickItem *>(u"phoneInput"_s)) != nullptr);
        QTRY_COMPARE(root->findChild<QQuickItem *>(u"dialCode"_s)->property("text").toString(),
                     u"+91"_s);

        journey::click(view, input);
        journey::typeText(view, kNewPhone.mid(3));
        QCOMPARE(input->property("text").toString(), kNewPhone.mid(3));
        journey::click(view, root->findChild<QQuickItem *>(u"termsCheckbox"_s));
        settle();
        journey::screenshot(view, u"phone-step"_s);
        journey::click(view, root->findChild<QQuickItem *>(u"sendButton"_s));

        QQuickItem *otpInput = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (otpInput = root->findChild<QQuickItem *>(u"otpInput"_s)) != nullptr, 10000);
        const QString code = devserver::otp(kNewPhone);
        QCOMPARE(code.size(), 6);
        m_code = code;
        QTRY_COMPARE(root->findChild<QQuickItem *>(u"countdownText"_s)->property("text"),
                     QVariant(u"Resend in 01:00"_s));
        settle();
        journey::screenshot(view, u"code-step"_s);

        journey::click(view, otpInput);
        journey::typeText(view, code); // the sixth digit verifies

        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kProfile,
                                  15000);
        QCOMPARE(Navigator::instance().currentArguments().value(AppPages::kIsFirstTimeArgument),
                 QVariant(true));
        QVERIFY(SupabaseService::instance().isLoggedIn());
        m_userId = SupabaseService::instance().userId().value_or(QString());

        QObject *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = root->findChild<QObject *>(u"profileSetupDialog"_s)) !=
                                         nullptr &&
                                     dialog->property("opened").toBool(),
                                 10000);
        QQuickItem *nameField = dialog->findChild<QQuickItem *>(u"nameField"_s);
        QVERIFY(nameField);

        // Not dismissible: Escape leaves it open.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(dialog->property("opened").toBool());

        // An empty name is refused by the check, with its message.
        journey::click(view, dialog->findChild<QQuickItem *>(u"saveButton"_s));
        QTRY_COMPARE(dialog->findChild<QQuickItem *>(u"nameError"_s)->property("text"),
                     QVariant(u"Name is required"_s));
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kProfile);

        journey::click(view, nameField);
        journey::typeText(view, kName);
        QTRY_VERIFY(!dialog->findChild<QQuickItem *>(u"nameError"_s)->isVisible());
        settle();
        journey::screenshot(view, u"setup-dialog"_s);
        journey::click(view, dialog->findChild<QQuickItem *>(u"saveButton"_s));

        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kHome, 10000);
        const auto cached = StorageService::getUserData();
        QVERIFY(cached);
        QCOMPARE(UserModel::fromJson(*cached).name(), kName);
        QCOMPARE(cached->value(u"phone"_s).toString(), kNewPhone);

        // The service has the name too.
        SupabaseService &backend = SupabaseService::instance();
        const QJsonObject row = testing::awaitBlocking(backend.executeSingle(
            backend.from(u"users"_s).eq(u"user_id"_s, backend.userId().value()), u"TEST"_s));
        QCOMPARE(row.value(u"name"_s).toString(), kName);
    }

    void nothingPersonalWasPrinted()
    {
        QVERIFY2(!m_userId.isEmpty() && !m_code.isEmpty(), "the journey did not sign in");
        printedMutex.lock();
        const auto lines = printed;
        const QStringList categories = chattyCategories;
        printedMutex.unlock();
#ifdef QT_NO_DEBUG_OUTPUT
        // Optimised builds compile the diagnostic lines out: ours print nothing below a warning.
        for (const QString &category : categories) {
            QVERIFY2(!category.startsWith(u"lumivast."_s) && category != u"supabase"_s,
                     qPrintable(category));
        }
#else
        // The capture works: the code step's own lines are there, in redacted form.
        QVERIFY(lines.contains({u"lumivast.otp"_s, u"[OTP] OTP screen for: …01"_s}));
#endif
        const QStringList secrets{kNewPhone, kNewPhone.mid(3), kName, m_userId, u"eyJ"_s};
        QStringList leaks;
        for (const auto &[category, line] : lines) {
            for (const QString &secret : secrets) {
                if (line.contains(secret))
                    leaks << line;
            }
            // Six digits can occur by chance in the addresses Qt's own lines print.
            if (!category.startsWith(u"qt."_s) && line.contains(m_code))
                leaks << line;
        }
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    }

private:
    /// Lets transitions finish before a picture is taken.
    static void settle()
    {
        QTest::qWait(600);
    }

    QTemporaryDir m_data;
    QString m_code;
    QString m_userId;
};

QTEST_MAIN(TestSigninJourney)

#include "tst_signin_journey.moc"
