#include "widgets/qr_code_item.h"

#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

Q_LOGGING_CATEGORY(lcQrCode, "lumivast.qrcode")

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // The texture is exactly the item at the device's resolution: no filtering is needed.
    setSmooth(false);
    setAntialiasing(false);
    setFillColor(Qt::white);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = QrMatrix::encode(text);
    // The text is an invite link: only its length goes to the log.
    if (!m_matrix && !text.isEmpty())
        qCWarning(lcQrCode).nospace()
            << "[QrCode] a text of " << text.size() << " characters does not fit a QR code";
    update();
    Q_EMIT textChanged();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (!m_matrix)
        return;
    // Work in device pixels: the painter maps the item's units to the texture by the device
    // pixel ratio, so a module of whole device pixels is that many pixels divided by it.
    const QTransform toDevice = painter->deviceTransform();
    const qreal scale = toDevice.m11();
    if (scale <= 0)
        return;
    // Where the item's origin falls between device pixels, start on the next whole one.
    const qreal originX = std::ceil(toDevice.dx()) - toDevice.dx();
    const qreal originY = std::ceil(toDevice.dy()) - toDevice.dy();
    const int widthPixels = int(std::floor(width() * scale - originX));
    const int heightPixels = int(std::floor(height() * scale - originY));
    const QrLayout layout = QrLayout::fit(m_matrix->size(), widthPixels, heightPixels);
    if (layout.modulePixels == 0)
        return;
    const int module = layout.modulePixels;
    const int first = QrMatrix::kQuietZone;
    const auto toItem = [scale](qreal devicePixels) { return devicePixels / scale; };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    const int size = m_matrix->size();
    for (int y = 0; y < size; ++y) {
        const qreal top = originY + layout.offsetY + (first + y) * module;
        int x = 0;
        while (x < size) {
            if (!m_matrix->isDark(x, y)) {
                ++x;
                continue;
            }
            // One rectangle per run of dark modules in a row.
            const int runStart = x;
            while (x < size && m_matrix->isDark(x, y))
                ++x;
            const qreal left = originX + layout.offsetX + (first + runStart) * module;
            painter->drawRect(
                QRectF(toItem(left), toItem(top), toItem((x - runStart) * module), toItem(module)));
        }
    }
    painter->restore();
}
