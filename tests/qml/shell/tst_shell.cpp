#include "main/app_info.h"
#include "quick_test_setup.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "utils/app_toast.h"

#include "shown_toasts.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

/// What the QML cases need from C++: the local store, the whole route stack and the toasts.
class ShellTestSupport final : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setUserData(const QVariantMap &data)
    {
        [[maybe_unused]] auto writing =
            StorageService::setUserData(QJsonObject::fromVariantMap(data));
        StorageService::flush();
    }
    Q_INVOKABLE void clearStore()
    {
        [[maybe_unused]] auto clearing = StorageService::clearAll();
        StorageService::flush();
    }
    Q_INVOKABLE QVariant userData() const
    {
        const auto data = StorageService::getUserData();
        return data ? QVariant(data->toVariantMap()) : QVariant();
    }
    Q_INVOKABLE void setStack(const QStringList &names)
    {
        auto &navigator = Navigator::instance();
        navigator.replaceAll(names.first());
        for (qsizetype i = 1; i < names.size(); ++i)
            navigator.push(names.at(i));
    }
    Q_INVOKABLE void push(const QString &name) { Navigator::instance().push(name); }
    Q_INVOKABLE QStringList requestedRoutes() const
    {
        return Navigator::instance().requestedRouteNames();
    }
    Q_INVOKABLE void setPackageInfo(const QString &version, const QString &build)
    {
        AppInfo::instance().setPackageInfo(version, build);
    }
    /// The toasts on screen as {kind, title, message}, newest first.
    Q_INVOKABLE QVariantList toasts() const { return testing::shownToastMaps(); }
    /// Closes every toast; false when they did not all go.
    Q_INVOKABLE bool dismissToasts() { return testing::dismissAllToasts(); }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { testing::prepareQuickTestApplication(m_dataDir.path()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testing::prepareQuickTestEngine(engine, QStringLiteral("ShellTest"), &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    ShellTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(shell, Setup)

#include "tst_shell.moc"
