// A new user signs in with the keyboard alone through the real root object: Tab, Shift+Tab,
// Enter, Space, Down and typed text, never the mouse. Each move checks where the keyboard landed,
// so a control that Tab skips, that shows no focus ring or that ignores its keys fails here.
#include "journey_support.h"

#include "models/user_model.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNewPhone = u"+15555550102"_s; // seeded: signed up, no name yet

} // namespace

class TestKeyboardSignin final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
    }

    void newUserSignsInWithTheKeyboardOnly()
    {
        // The phone step opens with the keyboard in the number field.
        QQuickView view;
        journey::launch(view, {.activate = true});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(focusName(view), u"phoneInput"_s);
        QObject *controller = nullptr;
        QTRY_VERIFY((controller = phoneStepController(view)) &&
                    controller->property("phoneHintRequested").toBool());

        // Back to the country button, open the list, find the country, pick it.
        key(view, Qt::Key_Backtab);
        QCOMPARE(focusName(view), u"countryButton"_s);
        QVERIFY(ringShown(view.activeFocusItem()));
        key(view, Qt::Key_Return);
        QObject *picker = view.rootObject()
                              ->findChild<QQuickItem *>(u"phoneField"_s)
                              ->property("picker")
                              .value<QObject *>();
        QTRY_VERIFY(picker->property("opened").toBool());
        QTRY_COMPARE(focusName(view), u"countrySearch"_s);
        journey::typeText(view, u"united states"_s);
        QTRY_COMPARE(picker->property("list").value<QObject *>()->property("count").toInt(), 1);
        key(view, Qt::Key_Down);
        QCOMPARE(view.activeFocusItem()->property("isoCode").toString(), u"US"_s);
        QVERIFY(ringShown(view.activeFocusItem()));
        key(view, Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(view.rootObject()->findChild<QQuickItem *>(u"dialCode"_s)->property("text"),
                 QVariant(u"+1"_s));

        // The keyboard is back in the number field.
        QTRY_COMPARE(focusName(view), u"phoneInput"_s);
        journey::typeText(view, kNewPhone.mid(2));
        QCOMPARE(controller->property("fullPhone").toString(), kNewPhone);

        // Consent with Space; Tab passes both legal links on the way to the button.
        key(view, Qt::Key_Tab);
        QCOMPARE(focusName(view), u"termsCheckbox"_s);
        QVERIFY(ringShown(view.activeFocusItem()));
        key(view, Qt::Key_Space);
        QVERIFY(controller->property("termsAccepted").toBool());
        key(view, Qt::Key_Tab);
        QCOMPARE(focusName(view), u"termsLink"_s);
        key(view, Qt::Key_Tab);
        QCOMPARE(focusName(view), u"privacyLink"_s);
        key(view, Qt::Key_Tab);
        QCOMPARE(focusName(view), u"sendButton"_s);
        QVERIFY(ringShown(view.activeFocusItem()));
        key(view, Qt::Key_Return);

        // The code step takes the keyboard; the sixth digit verifies.
        QTRY_COMPARE_WITH_TIMEOUT(focusName(view), u"otpTextInput"_s, 10000);
        const QString code = devserver::otp(kNewPhone);
        QCOMPARE(code.size(), 6);
        journey::typeText(view, code);

        // The first-profile dialog opens with the keyboard in its name field.
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kProfile,
                                  15000);
        QObject *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = view.rootObject()->findChild<QObject *>(u"profileSetupDialog"_s)) &&
                dialog->property("opened").toBool(),
            10000);
        QTRY_COMPARE(focusName(view), u"nameField"_s);

        // Escape does not close it; Enter in the empty field runs the check.
        key(view, Qt::Key_Escape);
        QVERIFY(dialog->property("opened").toBool());
        key(view, Qt::Key_Return);
        QTRY_COMPARE(dialog->findChild<QQuickItem *>(u"nameError"_s)->property("text"),
                     QVariant(u"Name is required"_s));

        journey::typeText(view, u"Priya Nair"_s);
        key(view, Qt::Key_Tab);
        QCOMPARE(focusName(view), u"saveButton"_s);
        QVERIFY(ringShown(view.activeFocusItem()));
        key(view, Qt::Key_Space);

        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kHome, 10000);
        const auto cached = StorageService::getUserData();
        QVERIFY(cached);
        QCOMPARE(UserModel::fromJson(*cached).name(), u"Priya Nair"_s);
    }

private:
    static QString focusName(const QQuickView &view)
    {
        const QQuickItem *item = view.activeFocusItem();
        return item ? item->objectName() : QString();
    }

    static QObject *phoneStepController(const QQuickView &view)
    {
        const auto *send = view.rootObject()->findChild<QQuickItem *>(u"sendButton"_s);
        return send ? send->parentItem()->property("controller").value<QObject *>() : nullptr;
    }

    /// The focus ring of a piece is drawn while it holds the keyboard.
    static bool ringShown(const QQuickItem *item)
    {
        const auto *ring = item ? item->findChild<QQuickItem *>(u"focusRing"_s) : nullptr;
        return ring && ring->isVisible();
    }

    static void key(QQuickView &view, Qt::Key key) { QTest::keyClick(&view, key); }

    QTemporaryDir m_data;
};

QTEST_MAIN(TestKeyboardSignin)

#include "tst_keyboard_signin.moc"
