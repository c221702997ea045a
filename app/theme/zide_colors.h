/*
 * Holds the theme's colours as one value type that QML can read by name and C++ by slot. The
 * colours sit in a single array; the named getters go through at() with their Slot, and the QML
 * properties go through the getters. There are no setters, so a theme changes by replacing the
 * whole value, for example with a blend made by lerp().
 */
#pragma once

#include <QColor>
#include <QList>
#include <QQmlEngine>

#include <array>

/// The theme's colour extension: 13 colours in a fixed order. Two instances blend linearly, each
/// colour channel by channel, so a theme change can animate between them.
class ZideColors final
{
    // As a gadget it has no signals, so the properties are CONSTANT: QML sees new colours when the
    // property that holds the whole value changes, not from a single colour.
    Q_GADGET
    QML_VALUE_TYPE(zideColors)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor cardBackground READ cardBackground CONSTANT)
    Q_PROPERTY(QColor shimmerBase READ shimmerBase CONSTANT)
    Q_PROPERTY(QColor shimmerHighlight READ shimmerHighlight CONSTANT)
    Q_PROPERTY(QColor glow READ glow CONSTANT)
    Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
    Q_PROPERTY(QColor gradientStartGlow READ gradientStartGlow CONSTANT)
    Q_PROPERTY(QColor gradientEndGlow READ gradientEndGlow CONSTANT)
    Q_PROPERTY(QColor inputFill READ inputFill CONSTANT)
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)

public:
    // Must equal the number of Slot entries, since it sizes the array that they index.
    static constexpr int kCount = 13;

    // The enumerators are indexes into the colour array, starting at 0. A new colour needs its
    // entry here, a higher kCount, a value at the same position in dark(), and a getter and
    // property if QML is to read it.
    enum Slot
    {
        Success,
        Warning,
        Info,
        CardBackground,
        ShimmerBase,
        ShimmerHighlight,
        Glow,
        GradientStart,
        GradientEnd,
        GradientStartGlow,
        GradientEndGlow,
        InputFill,
        ProgressTrack,
    };

    /// All transparent; use `dark()` for the app's values.
    ZideColors();
    // Takes the colours in Slot order.
    explicit ZideColors(const std::array<QColor, kCount> &colors);

    /// The app's dark values.
    [[nodiscard]] static ZideColors dark();

    /// Blends from `from` (t = 0) to `to` (t = 1); t outside [0, 1] is clamped.
    [[nodiscard]] static ZideColors lerp(const ZideColors &from, const ZideColors &to, double t);

    // The index is not checked, so `slot` must be one of the enumerators. The reference is valid
    // only as long as this object lives.
    [[nodiscard]] const QColor &at(Slot slot) const { return m_colors[slot]; }
    // A copy of the colours in Slot order.
    [[nodiscard]] QList<QColor> colors() const;

    [[nodiscard]] QColor success() const { return at(Success); }
    [[nodiscard]] QColor warning() const { return at(Warning); }
    [[nodiscard]] QColor info() const { return at(Info); }
    [[nodiscard]] QColor cardBackground() const { return at(CardBackground); }
    [[nodiscard]] QColor shimmerBase() const { return at(ShimmerBase); }
    [[nodiscard]] QColor shimmerHighlight() const { return at(ShimmerHighlight); }
    [[nodiscard]] QColor glow() const { return at(Glow); }
    [[nodiscard]] QColor gradientStart() const { return at(GradientStart); }
    [[nodiscard]] QColor gradientEnd() const { return at(GradientEnd); }
    [[nodiscard]] QColor gradientStartGlow() const { return at(GradientStartGlow); }
    [[nodiscard]] QColor gradientEndGlow() const { return at(GradientEndGlow); }
    [[nodiscard]] QColor inputFill() const { return at(InputFill); }
    [[nodiscard]] QColor progressTrack() const { return at(ProgressTrack); }

    friend bool operator==(const ZideColors &a, const ZideColors &b)
    {
        return a.m_colors == b.m_colors;
    }

private:
    // A default QColor is invalid, so the default constructor fills the array with valid
    // transparent colours instead.
    std::array<QColor, kCount> m_colors{};
};
