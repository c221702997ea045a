#pragma once

#include <QColor>
#include <QQuickPaintedItem>

/// A soft elliptical glow: `color` at the centre fading to transparent at the edge of the ellipse
/// inscribed in the item. Painted once per size or colour change at a quarter of the item's
/// resolution and drawn stretched: the gradient has no detail a finer texture would show, and a
/// plain texture costs the renderer far less than a gradient shader does on the first frame.
/// Give it a `fillColor` to paint the glow over an opaque background in the same texture.
class RadialGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RadialGlow(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    /// Texture pixels per item pixel along each axis.
    static constexpr int kDownscale = 4;

Q_SIGNALS:
    void colorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_color = Qt::transparent;
};
