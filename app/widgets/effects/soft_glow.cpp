#include "widgets/effects/soft_glow.h"

#include "widgets/effects/downscaled_texture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QQmlFile>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// The source drawn into `target` inside a transparent image of `size`.
QImage renderSource(const QString &path, QSize size, const QRectF &target)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"svg" || suffix == u"svgz") {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        renderer.render(&painter, target);
    } else {
        QImageReader reader(path);
        const QImage source = reader.read();
        if (source.isNull())
            return {};
        painter.drawImage(target, source);
    }
    painter.end();
    return image;
}

/// One pass of a separable blur along rows (`step` 1) or columns (`step` = width).
void blurPass(const std::vector<float> &in, std::vector<float> &out, int width, int height,
              bool alongRows, const std::vector<float> &weights)
{
    const int reach = static_cast<int>(weights.size() / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int at = alongRows ? x : y;
            const int extent = alongRows ? width : height;
            const int from = std::max(-reach, -at);
            const int to = std::min(reach, extent - 1 - at);
            float sum = 0;
            for (int k = from; k <= to; ++k) {
                const int index = alongRows ? y * width + x + k : (y + k) * width + x;
                sum += weights[static_cast<size_t>(k + reach)] * in[static_cast<size_t>(index)];
            }
            out[static_cast<size_t>(y * width + x)] = sum;
        }
    }
}

} // namespace

SoftGlow::SoftGlow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{}

void SoftGlow::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    invalidate();
    Q_EMIT sourceChanged();
}

void SoftGlow::setRadius(int radius)
{
    radius = std::max(0, radius);
    if (radius == m_radius)
        return;
    m_radius = radius;
    invalidate();
    Q_EMIT radiusChanged();
}

void SoftGlow::setSpread(qreal spread)
{
    if (qFuzzyCompare(spread, m_spread))
        return;
    m_spread = spread;
    invalidate();
    Q_EMIT spreadChanged();
}

void SoftGlow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidate();
    Q_EMIT colorChanged();
}

void SoftGlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    setTextureSize(downscaledTextureSize(newGeometry.size(), kDownscale));
    invalidate();
}

void SoftGlow::invalidate()
{
    m_glow = QImage();
    update();
}

void SoftGlow::paint(QPainter *painter)
{
    if (m_glow.isNull()) {
        const QSize size = textureSize();
        const qreal reach = static_cast<qreal>(m_radius) / kDownscale;
        const QRectF inner(reach, reach, size.width() - 2 * reach, size.height() - 2 * reach);
        const QString path = QQmlFile::urlToLocalFileOrQrc(m_source);
        if (path.isEmpty() || inner.isEmpty())
            return;
        const QImage source = renderSource(path, size, inner);
        if (source.isNull())
            return;
        m_glow = glowOf(source, reach, m_spread, m_color);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_glow);
}

QImage SoftGlow::glowOf(const QImage &image, qreal radius, qreal spread, const QColor &color)
{
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width();
    const int height = alpha.height();
    const int reach = static_cast<int>(std::ceil(radius));
    const double deviation = std::max(0.00001, (radius + 1.0) / 3.3333);
    std::vector<float> weights(static_cast<size_t>(2 * reach + 1));
    double total = 0;
    for (int k = -reach; k <= reach; ++k) {
        const double w = std::exp(-(k * k) / (2 * deviation * deviation));
        weights[static_cast<size_t>(k + reach)] = static_cast<float>(w);
        total += w;
    }
    for (float &w : weights)
        w = static_cast<float>(w / total);

    std::vector<float> values(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < width; ++x)
            values[static_cast<size_t>(y * width + x)] = line[x] / 255.0f;
    }
    std::vector<float> across(values.size());
    blurPass(values, across, width, height, true, weights);
    blurPass(across, values, width, height, false, weights);

    // Spread lowers the level at which the blurred alpha counts as full strength.
    const float thickness = static_cast<float>(std::clamp(1.0 - spread * 0.98, 0.0, 0.98));
    const QRgb premultiplied = qPremultiply(color.rgba());
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = values[static_cast<size_t>(y * width + x)];
            const float t =
                thickness > 0 ? std::clamp(a / thickness, 0.0f, 1.0f) : (a > 0 ? 1.0f : 0.0f);
            const auto scale = [t](int channel) { return static_cast<int>(channel * t + 0.5f); };
            line[x] = qRgba(scale(qRed(premultiplied)), scale(qGreen(premultiplied)),
                            scale(qBlue(premultiplied)), scale(qAlpha(premultiplied)));
        }
    }
    return out;
}
