// What a screen reader finds on each screen a new user passes, through the real root object
// against the local service: every control it can focus or press has a name, the controls a user
// needs are there under their names, and its activate command works on them. The journey moves
// on through the accessibility interfaces themselves (press, toggle, set focus), as an assistive
// technology would, with typed text as the only keyboard input.
#include "journey_support.h"

#include "controllers/splash_controller.h"
#include "utils/app_toast.h"

#include <QAccessible>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNewPhone = u"+15555550102"_s; // seeded: signed up, no name yet

/// One interface of the tree as the walk saw it.
struct Node
{
    QAccessibleInterface *iface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QStringList actions;
    bool focusable = false;
    bool focused = false;

    [[nodiscard]] QString describe() const
    {
        QObject *object = iface->object();
        return u"role 0x%1 %2 \"%3\""_s.arg(
            QString::number(role, 16),
            object ? QString::fromLatin1(object->metaObject()->className()) : u"?"_s,
            object ? object->objectName() : QString());
    }
};

/// Roles that a user operates or that announce themselves; each needs a name.
bool isOperable(const Node &node)
{
    static const QList<QAccessible::Role> roles{
        QAccessible::Button,   QAccessible::CheckBox,     QAccessible::RadioButton,
        QAccessible::Link,     QAccessible::EditableText, QAccessible::ComboBox,
        QAccessible::ListItem, QAccessible::PageTab,      QAccessible::MenuItem,
        QAccessible::Dialog,   QAccessible::AlertMessage, QAccessible::SpinBox,
        QAccessible::Slider,
    };
    return node.focusable || roles.contains(node.role) ||
           node.actions.contains(QAccessibleActionInterface::pressAction()) ||
           node.actions.contains(QAccessibleActionInterface::toggleAction());
}

void collect(QAccessibleInterface *iface, QList<Node> &out)
{
    if (!iface || !iface->isValid())
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return; // nor anything inside it
    Node node;
    node.iface = iface;
    node.role = iface->role();
    node.name = iface->text(QAccessible::Name);
    node.description = iface->text(QAccessible::Description);
    if (QAccessibleActionInterface *actions = iface->actionInterface())
        node.actions = actions->actionNames();
    node.focusable = state.focusable;
    node.focused = state.focused;
    out.append(node);
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out);
}

} // namespace

class TestAccessibilityTree final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
        if (QTest::currentTestFailed())
            return;
        m_view = std::make_unique<QQuickView>();
        journey::launch(*m_view);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(m_view->rootObject()->findChild<QQuickItem *>(u"sendButton"_s));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        QAccessible::setActive(false);
    }

    void phoneStep()
    {
        const QList<Node> nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        for (const auto &[role, name] :
             std::initializer_list<std::pair<QAccessible::Role, QString>>{
                 {QAccessible::StaticText, u"LUMIVAST"_s},
                 {QAccessible::StaticText, u"Sign in to manage your events"_s},
                 {QAccessible::Button, u"Country: India, +91"_s},
                 {QAccessible::EditableText, u"Phone number"_s},
                 {QAccessible::CheckBox,
                  u"I have read and agree to the Terms of Service and Privacy Policy."_s},
                 {QAccessible::Link, u"Terms of Service"_s},
                 {QAccessible::Link, u"Privacy Policy"_s},
                 {QAccessible::Button, u"Send OTP via WhatsApp"_s},
                 {QAccessible::StaticText, u"We'll send a 6-digit code via WhatsApp"_s},
             }) {
            QVERIFY2(find(nodes, role, name), qPrintable(name));
        }
        // The number field holds the keyboard, and the reader is told so.
        QVERIFY(find(nodes, QAccessible::EditableText, u"Phone number"_s)->focused);
    }

    void countryPicker()
    {
        QVERIFY(press(walk(), QAccessible::Button, u"Country: India, +91"_s));
        QObject *picker = nullptr;
        QTRY_VERIFY((picker = phoneField()->property("picker").value<QObject *>()) &&
                    picker->property("opened").toBool());

        QList<Node> nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QVERIFY(find(nodes, QAccessible::Dialog, u"Select Country"_s));
        QVERIFY(find(nodes, QAccessible::List, u"Countries"_s));
        const Node *search = find(nodes, QAccessible::EditableText, u"Search country or code..."_s);
        QVERIFY(search);
        QVERIFY(search->focused);
        QVERIFY(find(nodes, QAccessible::ListItem, u"Afghanistan, +93"_s));

        typeText(u"united states"_s);
        QTRY_COMPARE(picker->property("list").value<QObject *>()->property("count").toInt(), 1);
        nodes = walk();
        QVERIFY(press(nodes, QAccessible::ListItem, u"United States, +1"_s));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(phoneField()->property("selected").toMap().value(u"isoCode"_s), u"US"_s);
        QVERIFY(find(walk(), QAccessible::Button, u"Country: United States, +1"_s));
    }

    void warningToast()
    {
        QList<Node> nodes = walk();
        QVERIFY(setFocus(nodes, QAccessible::EditableText, u"Phone number"_s));
        typeText(kNewPhone.mid(2));
        // Not yet agreed: the press warns with a toast that the reader finds as an alert.
        QVERIFY(press(nodes, QAccessible::Button, u"Send OTP via WhatsApp"_s));
        const QString warning =
            u"Please accept the Terms of Service and Privacy Policy to continue."_s;
        QTRY_VERIFY(find(walk(), QAccessible::AlertMessage, warning));
        nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        const int shown = AppToast::instance().rowCount();
        QVERIFY(press(nodes, QAccessible::Button, u"Close"_s));
        QTRY_VERIFY(AppToast::instance().rowCount() < shown);
        QCOMPARE(devserver::otp(kNewPhone), QString());
    }

    void codeStep()
    {
        const QString consent =
            u"I have read and agree to the Terms of Service and Privacy Policy."_s;
        QList<Node> nodes = walk();
        QVERIFY(toggle(nodes, QAccessible::CheckBox, consent));
        QTRY_VERIFY(holds(QAccessible::CheckBox, consent,
                          [](const Node &node) { return node.iface->state().checked; }));
        QVERIFY(press(walk(), QAccessible::Button, u"Send OTP via WhatsApp"_s));

        QTRY_VERIFY_WITH_TIMEOUT(find(walk(), QAccessible::EditableText, u"Verification code"_s),
                                 10000);
        QTRY_VERIFY(!find(walk(), QAccessible::Button, u"Send OTP via WhatsApp"_s));
        nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QVERIFY(find(nodes, QAccessible::Heading, u"VERIFY YOUR NUMBER"_s));
        QVERIFY(find(nodes, QAccessible::StaticText, kNewPhone));
        QVERIFY(find(nodes, QAccessible::Button, u"VERIFY CODE"_s));
        QVERIFY(find(nodes, QAccessible::Link, u"Back to phone"_s));
        QVERIFY(std::any_of(nodes.cbegin(), nodes.cend(), [](const Node &node) {
            return node.role == QAccessible::StaticText && node.name.startsWith(u"Resend in 0"_s);
        }));
        QTRY_VERIFY(focused(QAccessible::EditableText, u"Verification code"_s));

        // A wrong-length code: the message is an alert.
        typeText(u"12345"_s);
        QVERIFY(press(walk(), QAccessible::Button, u"VERIFY CODE"_s));
        QTRY_VERIFY(find(walk(), QAccessible::AlertMessage, u"Please enter the 6-digit code"_s));
    }

    void firstProfileDialog()
    {
        const QString code = devserver::otp(kNewPhone);
        QCOMPARE(code.size(), 6);
        QVERIFY(focused(QAccessible::EditableText, u"Verification code"_s));
        for (int i = 0; i < 5; ++i) // the digits typed before
            QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        typeText(code); // the sixth digit verifies
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kProfile,
                                  15000);

        QTRY_VERIFY_WITH_TIMEOUT(find(walk(), QAccessible::Dialog, u"Welcome to Lumivast"_s),
                                 10000);
        QList<Node> nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        const Node *dialog = find(nodes, QAccessible::Dialog, u"Welcome to Lumivast"_s);
        QCOMPARE(dialog->description, u"Set up your profile to get started"_s);
        QVERIFY(find(nodes, QAccessible::Heading, u"Welcome to Lumivast"_s));
        QVERIFY(find(nodes, QAccessible::Button, u"Save & Continue"_s));
        QTRY_VERIFY(focused(QAccessible::EditableText, u"Name"_s));

        // Saving without a name: the reader gets the check's message.
        QVERIFY(press(walk(), QAccessible::Button, u"Save & Continue"_s));
        QTRY_VERIFY(find(walk(), QAccessible::AlertMessage, u"Name is required"_s));

        typeText(u"Priya Nair"_s);
        QVERIFY(press(walk(), QAccessible::Button, u"Save & Continue"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kHome, 10000);
    }

    void shellWithSidebar()
    {
        Navigator::instance().replaceAll(AppPages::kProfile);
        QTRY_VERIFY(find(walk(), QAccessible::Button, u"Logout"_s));
        QTRY_VERIFY(find(walk(), QAccessible::StaticText, u"Priya Nair"_s));
        QTRY_VERIFY(find(walk(), QAccessible::Heading, u"Settings"_s)); // loaded
        QList<Node> nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QVERIFY(find(nodes, QAccessible::Button, u"Dashboard"_s));
        const Node *settings = find(nodes, QAccessible::Button, u"Settings"_s);
        QVERIFY(settings);
        QCOMPARE(settings->description, u"Current page"_s);
        QVERIFY(find(nodes, QAccessible::StaticText, kNewPhone));

        QVERIFY(press(nodes, QAccessible::Button, u"Logout"_s));
        QTRY_VERIFY(find(walk(), QAccessible::Dialog, u"Sign Out"_s));
        nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QVERIFY(find(nodes, QAccessible::Button, u"Sign Out"_s));
        QTRY_VERIFY(focused(QAccessible::Button, u"Cancel"_s));
        QVERIFY(press(nodes, QAccessible::Button, u"Cancel"_s));
        QTRY_VERIFY(!find(walk(), QAccessible::Dialog, u"Sign Out"_s));
        QVERIFY(SupabaseService::instance().isLoggedIn());
        QCOMPARE(Navigator::instance().requestedRoute(), AppPages::kProfile);
    }

    void updateDialogs()
    {
        SplashController::showForceUpdateDialog(u"1.0.0"_s, false, u"1.0.19"_s,
                                                u"A new version is available."_s, {});
        QTRY_VERIFY(find(walk(), QAccessible::Dialog, u"Update available"_s));
        QList<Node> nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QCOMPARE(find(nodes, QAccessible::Dialog, u"Update available"_s)->description,
                 u"A new version is available."_s);
        QVERIFY(find(nodes, QAccessible::StaticText, u"v1.0.0 to v1.0.19"_s));
        QVERIFY(find(nodes, QAccessible::Button, u"Update Now"_s));
        QVERIFY(press(nodes, QAccessible::Button, u"Later"_s));
        QTRY_VERIFY(!SplashController::updateDialog());

        SplashController::showForceUpdateDialog(u"1.0.0"_s, true, u"1.0.19"_s,
                                                u"Please update to continue."_s, {});
        QTRY_VERIFY(find(walk(), QAccessible::Dialog, u"Update required"_s));
        nodes = walk();
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(u"; "_s)));
        QVERIFY(find(nodes, QAccessible::Button, u"Update Now"_s));
        QVERIFY(!find(nodes, QAccessible::Button, u"Later"_s));
    }

private:
    /// The window's tree as a screen reader would see it now. Qt Quick Controls create their
    /// accessible side only when accessibility turns active, and here (no accessibility bus) it
    /// is never active by itself, so the walk turns it on for whatever the screen has built.
    QList<Node> walk() const
    {
        QAccessible::setActive(true);
        QList<Node> nodes;
        collect(QAccessible::queryAccessibleInterface(m_view.get()), nodes);
        return nodes;
    }

    static QStringList unnamed(const QList<Node> &nodes)
    {
        QStringList found;
        for (const Node &node : nodes) {
            if (isOperable(node) && node.name.trimmed().isEmpty())
                found.append(node.describe());
        }
        return found;
    }

    static const Node *find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
    {
        for (const Node &node : nodes) {
            if (node.role == role && node.name == name)
                return &node;
        }
        return nullptr;
    }

    /// Whether the interface named `name` exists now and passes `check`.
    template<typename Check>
    bool holds(QAccessible::Role role, const QString &name, Check check) const
    {
        const QList<Node> nodes = walk();
        const Node *node = find(nodes, role, name);
        return node && check(*node);
    }
    bool focused(QAccessible::Role role, const QString &name) const
    {
        return holds(role, name, [](const Node &node) { return node.focused; });
    }

    static bool act(const QList<Node> &nodes, QAccessible::Role role, const QString &name,
                    const QString &action)
    {
        const Node *node = find(nodes, role, name);
        if (!node || !node->actions.contains(action))
            return false;
        node->iface->actionInterface()->doAction(action);
        return true;
    }
    static bool press(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
    {
        return act(nodes, role, name, QAccessibleActionInterface::pressAction());
    }
    static bool toggle(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
    {
        return act(nodes, role, name, QAccessibleActionInterface::toggleAction());
    }
    static bool setFocus(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
    {
        return act(nodes, role, name, QAccessibleActionInterface::setFocusAction());
    }

    void typeText(const QString &text) const { journey::typeText(*m_view, text); }

    QQuickItem *phoneField() const
    {
        return m_view->rootObject()->findChild<QQuickItem *>(u"phoneField"_s);
    }

    QTemporaryDir m_data;
    std::unique_ptr<QQuickView> m_view;
};

QTEST_MAIN(TestAccessibilityTree)

#include "tst_accessibility_tree.moc"
