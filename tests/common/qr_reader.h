#pragma once

// Reads QR codes out of a picture with zbar, the way a phone's scanner would see the screen.

#include <QImage>
#include <QStringList>

#include <zbar.h>

#include <cstring>
#include <vector>

namespace testing {

/// The texts of every QR code zbar finds in `picture`.
inline QStringList decodeQrCodes(const QImage &picture)
{
    // zbar.h puts its C interface into this namespace when compiled as C++.
    using namespace zbar;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const auto width = unsigned(gray.width());
    const auto height = unsigned(gray.height());
    // zbar wants the rows without QImage's line padding.
    std::vector<unsigned char> pixels(std::size_t(width) * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * width, gray.constScanLine(int(y)), width);

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, width, height);
    zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    QStringList texts;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol)) {
            texts.append(QString::fromUtf8(zbar_symbol_get_data(symbol),
                                           qsizetype(zbar_symbol_get_data_length(symbol))));
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

} // namespace testing
