#include "theme/theme_assets.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// The shared pieces come from the linked app library's QML module under qrc:/Lumivast. Calling
// into the library also keeps the linker from dropping it.
class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ThemeAssets::loadFonts();
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, Setup)

#include "tst_widgets.moc"
