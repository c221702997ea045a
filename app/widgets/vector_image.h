#pragma once

#include <QQuickPaintedItem>
#include <QUrl>

/// An SVG drawn by QSvgRenderer straight into the item's texture, stretched to the item and
/// sampled at twice the device's resolution, as an Image with a double source size shows it.
/// An Image would go through QImageReader, whose first use looks through every image format
/// plugin and loads the SVG one: a cost the splash's first frame can do without.
class VectorImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit VectorImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    static constexpr int kSupersample = 2;

    QUrl m_source;
};
