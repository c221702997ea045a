#include "controllers/invite_controller.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include "devserver_client.h"
#include "groups_support.h"
#include "qr_reader.h"
#include "shown_toasts.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace Qt::Literals::StringLiterals;

/// What the QML cases need from C++: seed users signed in, faults, the clipboard, the toasts and
/// a QR reader looking at the window.
class InviteTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Seed data, no faults, `phone` signed in; false when any step failed.
    Q_INVOKABLE bool signIn(const QString &phone) { return groups_support::signInFresh(phone); }
    /// The next read of groups fails with a server error.
    Q_INVOKABLE bool failGroupRead()
    {
        return devserver::fault({{u"method"_s, u"GET"_s},
                                 {u"path_prefix"_s, u"/rest/v1/groups"_s},
                                 {u"status"_s, 500},
                                 {u"body"_s, QJsonObject{{u"message"_s, u"boom"_s}}},
                                 {u"count"_s, 1}});
    }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void setClipboardText(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
    }
    /// From now on the controller's clipboard takes nothing.
    Q_INVOKABLE void refuseClipboard(InviteController *controller)
    {
        controller->setClipboardWriter([](const QString &) { return false; });
    }

    /// The toasts on screen as {kind, title, message}, newest first.
    Q_INVOKABLE QVariantList toasts() const
    {
        QVariantList result;
        for (const testing::ShownToast &toast : testing::shownToasts())
            result.append(QVariantMap{
                {u"kind"_s, toast.kind}, {u"title"_s, toast.title}, {u"message"_s, toast.message}});
        return result;
    }
    Q_INVOKABLE bool dismissToasts() { return testing::dismissAllToasts(); }

    /// What a screen reader finds in the window: {role, name, focusable, pressable} of every
    /// visible accessible element.
    Q_INVOKABLE QVariantList accessibleElements(QQuickItem *item) const
    {
        QAccessible::setActive(true);
        QVariantList elements;
        collectAccessible(QAccessible::queryAccessibleInterface(item->window()), elements);
        return elements;
    }
    /// A screen reader's activate command on the visible element named `name`; false when there
    /// is none that can be pressed.
    Q_INVOKABLE bool pressAccessible(QQuickItem *item, const QString &name) const
    {
        QAccessible::setActive(true);
        QAccessibleInterface *found =
            findAccessible(QAccessible::queryAccessibleInterface(item->window()), name);
        if (!found || !found->actionInterface())
            return false;
        found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    /// The texts of the QR codes a reader finds in the window as it is drawn now.
    Q_INVOKABLE QStringList scanWindow(QQuickItem *item) const
    {
        return testing::decodeQrCodes(item->window()->grabWindow());
    }
    Q_INVOKABLE qreal pixelRatio(QQuickItem *item) const
    {
        return item->window()->effectiveDevicePixelRatio();
    }
    /// The ratio this run was started with (QT_SCALE_FACTOR).
    Q_INVOKABLE qreal requestedPixelRatio() const
    {
        bool ok = false;
        const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        return ok ? factor : 1.0;
    }

private:
    static void collectAccessible(QAccessibleInterface *iface, QVariantList &out)
    {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return;
        const QAccessibleActionInterface *actions = iface->actionInterface();
        out.append(QVariantMap{
            {u"role"_s, int(iface->role())},
            {u"name"_s, iface->text(QAccessible::Name)},
            {u"focusable"_s, bool(iface->state().focusable)},
            {u"pressable"_s,
             actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction())},
        });
        for (int i = 0; i < iface->childCount(); ++i)
            collectAccessible(iface->child(i), out);
    }
    static QAccessibleInterface *findAccessible(QAccessibleInterface *iface, const QString &name)
    {
        if (!iface || !iface->isValid() || iface->state().invisible)
            return nullptr;
        if (iface->text(QAccessible::Name) == name)
            return iface;
        for (int i = 0; i < iface->childCount(); ++i) {
            if (QAccessibleInterface *found = findAccessible(iface->child(i), name))
                return found;
        }
        return nullptr;
    }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        ThemeAssets::loadFonts();
        groups_support::initServices(m_dataDir.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(u"qrc:/"_s);
        MediaImageProvider::install(engine);
        engine->rootContext()->setContextProperty(u"InviteTest"_s, &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    InviteTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(invite, Setup)

#include "tst_invite_qml.moc"
