#include "widgets/effects/spinner_arc.h"

#include <QPainter>

#include <algorithm>

SpinnerArc::SpinnerArc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpinnerArc::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void SpinnerArc::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, m_strokeWidth))
        return;
    m_strokeWidth = width;
    update();
    Q_EMIT strokeWidthChanged();
}

void SpinnerArc::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void SpinnerArc::paint(QPainter *painter)
{
    const qreal diameter = std::min(width(), height()) - m_strokeWidth;
    if (diameter <= 0)
        return;
    QPen pen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    // QPainter counts sixteenths of a degree, counter-clockwise from three o'clock.
    painter->drawArc(circle, 90 * 16, -270 * 16);
}
