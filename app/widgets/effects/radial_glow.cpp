#include "widgets/effects/radial_glow.h"

#include "widgets/effects/downscaled_texture.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

RadialGlow::RadialGlow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void RadialGlow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void RadialGlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    setTextureSize(downscaledTextureSize(newGeometry.size(), kDownscale));
    update();
}

void RadialGlow::paint(QPainter *painter)
{
    // In the item's own coordinates; the painted item scales them to the texture.
    QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, m_color);
    gradient.setColorAt(1.0, Qt::transparent);
    // Over the item's fill colour, which the painted item has already laid down.
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}
