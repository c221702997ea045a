#include "widgets/effects/gradient_label.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

/// The text as one line, the way a Text item lays it out.
void layOut(QTextLayout &layout)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

} // namespace

GradientLabel::GradientLabel(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GradientLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
    Q_EMIT textChanged();
}

void GradientLabel::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    relayout();
    Q_EMIT fontChanged();
}

void GradientLabel::setStartColor(const QColor &color)
{
    if (color == m_startColor)
        return;
    m_startColor = color;
    update();
    Q_EMIT startColorChanged();
}

void GradientLabel::setEndColor(const QColor &color)
{
    if (color == m_endColor)
        return;
    m_endColor = color;
    update();
    Q_EMIT endColorChanged();
}

void GradientLabel::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GradientLabel::relayout()
{
    QTextLayout layout(m_text, m_font);
    layOut(layout);
    const QFontMetricsF metrics(m_font);
    setImplicitSize(std::ceil(layout.boundingRect().width()), std::ceil(metrics.height()));
    update();
}

void GradientLabel::paint(QPainter *painter)
{
    if (m_text.isEmpty() || width() <= 0)
        return;
    QTextLayout layout(m_text, m_font);
    layOut(layout);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_startColor);
    gradient.setColorAt(1, m_endColor);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QBrush(gradient), 0));
    // Centred on the item's height, as the Text it stands in for.
    const qreal top = (height() - QFontMetricsF(m_font).height()) / 2;
    layout.draw(painter, QPointF(0, top));
}
