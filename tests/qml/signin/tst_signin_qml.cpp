#include "signin_support.h"

#include "services/supabase_auth_service.h"
#include "theme/theme_assets.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

/// The local service's dev endpoints for the QML cases, as the singleton `DevServer`.
class DevServer final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE bool reset() { return signin_support::freshStart(); }
    Q_INVOKABLE bool settings(const QVariantMap &changes)
    {
        return devserver::settings(QJsonObject::fromVariantMap(changes));
    }
    Q_INVOKABLE QString otp(const QString &phone) { return devserver::otp(phone); }
    Q_INVOKABLE bool fault(const QVariantMap &spec)
    {
        return devserver::fault(QJsonObject::fromVariantMap(spec));
    }
    /// Asks the service to send a code to `phone`, as the phone step does.
    Q_INVOKABLE bool sendCode(const QString &phone)
    {
        try {
            testing::awaitBlocking(SupabaseAuthService::instance().signInWithPhone(phone));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    Q_INVOKABLE bool signedIn() const { return SupabaseService::instance().isLoggedIn(); }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ThemeAssets::loadFonts();
        testing::initLocalServices(m_data.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("SigninTest", 1, 0, "DevServer", &m_devServer);
    }

private:
    QTemporaryDir m_data;
    DevServer m_devServer;
};

QUICK_TEST_MAIN_WITH_SETUP(signin, Setup)

#include "tst_signin_qml.moc"
