#include "main/app_runtime.h"
#include "models/group_list_model.h"
#include "routes/navigator.h"
#include "services/deep_link_service.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include "local_session.h"
#include "shown_toasts.h"

#include <QAccessible>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

/// What the QML cases need from C++: a signed-in demo user on seed data, faults, the route stack
/// and the toasts.
class HomeTestSupport final : public QObject
{
    Q_OBJECT

public:
    QQmlEngine *engine = nullptr;
    AppRuntime::ArgumentsReceiver deliver;

    /// Seed data, no faults, signed in as `phone`, on "/home"; false when any step failed.
    Q_INVOKABLE bool signIn(const QString &phone)
    {
        if (!devserver::reset())
            return false;
        auto &backend = SupabaseService::instance();
        if (backend.isLoggedIn())
            testing::awaitBlocking(backend.signOut());
        if (!testing::signInWithSentCode(phone))
            return false;
        Navigator::instance().replaceAll(QStringLiteral("/home"));
        return true;
    }
    /// The next `count` group reads answer with `fault` (status, delay_ms, drop…).
    Q_INVOKABLE bool failGroupReads(const QVariantMap &fault, int count)
    {
        QJsonObject body = QJsonObject::fromVariantMap(fault);
        body.insert(QStringLiteral("method"), QStringLiteral("GET"));
        body.insert(QStringLiteral("path_prefix"), QStringLiteral("/rest/v1/groups"));
        body.insert(QStringLiteral("count"), count);
        return devserver::fault(body);
    }
    /// Joins from a link need the window the dashboard is drawn in.
    Q_INVOKABLE void useWindowOf(QQuickItem *item)
    {
        AppRuntime::set(engine, item->window(), nullptr, {});
    }
    /// An invite link arriving the way a later start of the program hands it over.
    Q_INVOKABLE void deliverLink(const QString &link) { deliver({link.toUtf8()}); }
    Q_INVOKABLE QStringList requestedRoutes() const
    {
        return Navigator::instance().requestedRouteNames();
    }
    /// The toasts on screen as {kind, title, message}, newest first.
    Q_INVOKABLE QVariantList toasts() const { return testing::shownToastMaps(); }
    Q_INVOKABLE bool dismissToasts() { return testing::dismissAllToasts(); }
    /// Marks `groupId` as the group the upload engine works for, as the engine's stream would.
    Q_INVOKABLE void markUploading(GroupListModel *model, const QString &groupId)
    {
        model->setUploadTarget(groupId);
    }
    /// A screen reader's press on `item`; false when it offers none.
    Q_INVOKABLE bool pressAccessibly(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ThemeAssets::loadFonts();
        testing::initLocalServices(m_dataDir.path());
        AppRuntime::setLaterArgumentsWatch([this](AppRuntime::ArgumentsReceiver receiver) {
            m_support.deliver = std::move(receiver);
        });
        testing::awaitBlocking(DeepLinkService::instance().init());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        MediaImageProvider::install(engine);
        m_support.engine = engine;
        engine->rootContext()->setContextProperty(QStringLiteral("HomeTest"), &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    HomeTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(home, Setup)

#include "tst_home.moc"
