#pragma once

#include "services/storage_service.h"
#include "theme/theme_assets.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QString>

// What every Qt Quick test's set-up object does before its QML loads, as the app entry does it.
namespace testing {

/// The app's style and fonts, and the local store in `dataDir`.
inline void prepareQuickTestApplication(const QString &dataDir)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ThemeAssets::loadFonts();
    StorageService::init(dataDir);
}

/// The app module's import path, and the test's C++ support object under `name`.
inline void prepareQuickTestEngine(QQmlEngine *engine, const QString &name, QObject *support)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->rootContext()->setContextProperty(name, support);
}

} // namespace testing
