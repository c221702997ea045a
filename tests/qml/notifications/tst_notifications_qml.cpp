#include "theme/theme_assets.h"

#include "notifications_support.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace Qt::Literals::StringLiterals;
using namespace notifications_support;

/// Nadia's inbox at the local service, for the QML cases.
class InboxTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Seed data and Nadia signed in.
    Q_INVOKABLE bool reset() { return devserver::clearFaults() && signInNadia(); }
    /// Her notifications at the service.
    Q_INVOKABLE int stored() const { return int(storedRows().size()); }
    /// The next reads of notifications fail until clearFaults.
    Q_INVOKABLE bool failReads() const
    {
        return devserver::fault({{u"method"_s, u"GET"_s},
                                 {u"path_prefix"_s, u"/rest/v1/notifications"_s},
                                 {u"status"_s, 503},
                                 {u"count"_s, -1}});
    }
    Q_INVOKABLE bool clearFaults() const { return devserver::clearFaults(); }
    Q_INVOKABLE QString screenshotDir() const
    {
        return qEnvironmentVariable("LUMIVAST_SCREENSHOT_DIR");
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
        testing::initLocalServices(m_dataDir.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(u"qrc:/"_s);
        engine->rootContext()->setContextProperty(u"InboxTest"_s, &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    InboxTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(notifications, Setup)

#include "tst_notifications_qml.moc"
