#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtQuickTest>

// The picture pieces with the app's own picture loading installed, as the app entry does.
class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // Pictures go to a test folder, not the user's cache.
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ThemeAssets::loadFonts();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        MediaImageProvider::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(media, Setup)

#include "tst_media_qml.moc"
