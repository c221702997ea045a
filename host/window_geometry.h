#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

/// Logical origin and size scaled to physical pixels, each product truncated toward zero
/// (150 %: (10, 10) 1280 x 720 becomes (15, 15) 1920 x 1080).
[[nodiscard]] inline QRect scaledWindowRect(QPoint origin, QSize size, double scale)
{
    const auto scaled = [scale](int v) { return static_cast<int>(std::trunc(v * scale)); };
    return {scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height())};
}
