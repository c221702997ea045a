#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

/// The glow of a still image, computed once on the CPU: the image's alpha blurred with a Gaussian
/// of `radius` pixels (deviation (radius + 1) / 3.3333), strengthened by `spread` and painted in
/// `color`, the way Qt5Compat's Glow draws it but without its run-time shader generation, which
/// dominated the cost of the first frame. The item reaches `radius` beyond the image on every
/// side: size it as the image plus 2 × radius and centre it on the image, which stays a separate
/// item drawn above.
class SoftGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY spreadChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SoftGlow(QQuickItem *parent = nullptr);

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    [[nodiscard]] int radius() const { return m_radius; }
    void setRadius(int radius);
    [[nodiscard]] qreal spread() const { return m_spread; }
    void setSpread(qreal spread);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    /// The glow of `image` (its alpha, with `radius` transparent pixels already around the
    /// shape), as premultiplied pixels of the same size.
    [[nodiscard]] static QImage glowOf(const QImage &alpha, qreal radius, qreal spread,
                                       const QColor &color);

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();
    void spreadChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void invalidate();

    /// The glow is worked out at this fraction of the item's resolution and drawn stretched:
    /// it has no detail finer than its deviation, and a quarter of the pixels is a quarter of
    /// the work.
    static constexpr int kDownscale = 2;

    QUrl m_source;
    int m_radius = 0;
    qreal m_spread = 0;
    QColor m_color = Qt::white;
    QImage m_glow;
};
