/*
 * Registers the fonts bundled in the resources and makes "Inter" the application's default family.
 * startLoadingFonts() may start the registration on a worker thread and keep its future;
 * loadFonts() takes that result, or registers on the calling thread when no future was kept.
 * Building the singleton calls loadFonts(), so an early start gains time only if it comes before
 * the first instance() call.
 */
#include "theme/theme_assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcTheme, "lumivast.theme")

ThemeAssets &ThemeAssets::instance()
{
    static ThemeAssets assets;
    return assets;
}

ThemeAssets *ThemeAssets::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ThemeAssets::ThemeAssets()
{
    loadFonts();
}

namespace {

struct FontRegistration
{
    bool found = false;
    bool ok = false;
};

FontRegistration registerBundledFonts()
{
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files =
        dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        qCWarning(lcTheme).noquote() << "[Theme] no bundled fonts found";
        return {};
    }
    // A font that fails is logged and the loop goes on, so the other families are still
    // registered.
    bool ok = true;
    for (const QString &file : files) {
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0) {
            qCWarning(lcTheme).noquote() << "[Theme] font could not be loaded:" << file;
            ok = false;
        }
    }
    return {true, ok};
}

// Set only on the GUI thread, before loadFonts reads it.
QFuture<FontRegistration> &backgroundRegistration()
{
    static QFuture<FontRegistration> registration;
    return registration;
}

} // namespace

void ThemeAssets::startLoadingFonts()
{
    // A valid future means a run was already started, so a repeated call does not register the
    // fonts twice.
    if (!backgroundRegistration().isValid())
        backgroundRegistration() = QtConcurrent::run(registerBundledFonts);
}

bool ThemeAssets::loadFonts()
{
    static const bool loaded = [] {
        // result() blocks until the worker is done. The static initialiser runs once, so later
        // calls return the first outcome, even a failed one.
        const FontRegistration registration = backgroundRegistration().isValid()
                                                  ? backgroundRegistration().result()
                                                  : registerBundledFonts();
        if (!registration.found)
            return false;
        // Every Text and control without a family of its own draws in the body face.
        QFont font = QGuiApplication::font();
        font.setFamily(QStringLiteral("Inter"));
        QGuiApplication::setFont(font);
        return registration.ok;
    }();
    return loaded;
}
