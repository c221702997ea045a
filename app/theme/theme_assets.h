#pragma once

#include "theme/zide_colors.h"

#include <QObject>
#include <QQmlEngine>

/// What the QML theme needs from C++: the bundled font families and the colour extension.
/// Creating it (the theme does, when the root object is built) loads the bundled fonts.
class ThemeAssets final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString bodyFamily READ bodyFamily CONSTANT)
    Q_PROPERTY(QString displayFamily READ displayFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(ZideColors zide READ zide CONSTANT)

public:
    [[nodiscard]] static ThemeAssets &instance();
    static ThemeAssets *create(QQmlEngine *, QJSEngine *);

    /// Registers the fonts bundled under qrc:/fonts with the font database and makes the body
    /// face the application's default. Safe to call more than once; returns false when any of
    /// them could not be loaded (the reason is logged).
    static bool loadFonts();
    /// Starts the registration half of loadFonts() on a worker thread (the font database is
    /// thread-safe), so it runs beside other start-up work; loadFonts() then waits for it. GUI
    /// thread only.
    static void startLoadingFonts();

    [[nodiscard]] QString bodyFamily() const { return QStringLiteral("Inter"); }
    [[nodiscard]] QString displayFamily() const { return QStringLiteral("Bebas Neue"); }
    [[nodiscard]] QString iconFamily() const { return QStringLiteral("Material Icons"); }
    [[nodiscard]] ZideColors zide() const { return m_zide; }

private:
    ThemeAssets();
    ZideColors m_zide = ZideColors::dark();
};
