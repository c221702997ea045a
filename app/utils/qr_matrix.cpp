#include "utils/qr_matrix.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

std::optional<QrMatrix> QrMatrix::encode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // Eight-bit mode keeps the bytes as they are; version 0 picks the smallest that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return std::nullopt;
    const int size = code->width;
    std::vector<bool> dark(std::size_t(size) * std::size_t(size));
    for (std::size_t i = 0; i < dark.size(); ++i)
        dark[i] = (code->data[i] & 1) != 0;
    return QrMatrix(size, std::move(dark));
}

QrLayout QrLayout::fit(int matrixSize, int widthPixels, int heightPixels)
{
    const int modules = matrixSize + 2 * QrMatrix::kQuietZone;
    if (matrixSize <= 0 || widthPixels <= 0 || heightPixels <= 0)
        return {};
    const int modulePixels = std::min(widthPixels, heightPixels) / modules;
    if (modulePixels == 0)
        return {};
    const int symbolPixels = modulePixels * modules;
    return {modulePixels, (widthPixels - symbolPixels) / 2, (heightPixels - symbolPixels) / 2};
}
