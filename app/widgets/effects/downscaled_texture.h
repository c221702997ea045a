#pragma once

#include <QSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>

/// The texture size for an item painted at 1/`factor` of its size: soft effects lose nothing
/// visible at lower resolution and paint a fraction of the pixels. Never empty.
inline QSize downscaledTextureSize(const QSizeF &itemSize, int factor)
{
    const auto scaled = [factor](qreal extent) {
        return std::max(1, static_cast<int>(std::ceil(extent / factor)));
    };
    return {scaled(itemSize.width()), scaled(itemSize.height())};
}
