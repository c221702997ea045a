/*
 * Builds the theme's colour sets and blends two of them slot by slot. Both dark() and lerp() fill
 * a whole array and hand it to the array constructor, so position alone decides which colour a
 * value becomes.
 */
#include "theme/zide_colors.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours are 8-bit ARGB throughout, so blends end exactly on their ends.
QColor withAlpha(QRgb rgb, double alpha)
{
    QColor color = QColor::fromRgb(rgb);
    // Rounded to the nearest 8-bit step: 0.15 * 255 = 38.25 gives 38, and 0.40 gives 102.
    color.setAlpha(int(std::lround(alpha * 255)));
    return color;
}

// Rounds each channel to the nearest step so no channel drifts out of range.
QColor blend(const QColor &a, const QColor &b, double t)
{
    // From 17 to 20 at t = 0.5 the mix is 18.5, which lround takes away from zero to 19.
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

} // namespace

ZideColors::ZideColors()
{
    m_colors.fill(QColor(Qt::transparent));
}

ZideColors::ZideColors(const std::array<QColor, kCount> &colors)
    : m_colors(colors)
{}

ZideColors ZideColors::dark()
{
    // The values follow the order of Slot; a swapped pair would still compile.
    return ZideColors({
        QColor(0x28C840),
        QColor(0xFFBD2E),
        QColor(0x00D4FF),
        QColor(0x0F0F0F),
        QColor(0x111111),
        QColor(0x141414),
        withAlpha(0x00FF87, 0.15),
        QColor(0x00FF87),
        QColor(0x00D4FF),
        withAlpha(0x00FF87, 0.40),
        withAlpha(0x00D4FF, 0.40),
        QColor(0x111111),
        QColor(0x0D0D0D),
    });
}

ZideColors ZideColors::lerp(const ZideColors &from, const ZideColors &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    std::array<QColor, kCount> colors;
    for (int i = 0; i < kCount; ++i)
        colors[i] = blend(from.m_colors[i], to.m_colors[i], t);
    return ZideColors(colors);
}

QList<QColor> ZideColors::colors() const
{
    return QList<QColor>(m_colors.begin(), m_colors.end());
}
