#include "compressor_fixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <turbojpeg.h>

#include <array>
#include <vector>

namespace fixtures {

namespace {

QByteArray compressPixels(const unsigned char *pixels, int width, int pitch, int height, int format,
                          int subsamp, int quality)
{
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int status =
        tjCompress2(handle, pixels, width, pitch, height, format, &out, &size, subsamp, quality, 0);
    QByteArray bytes =
        status == 0 ? QByteArray(reinterpret_cast<char *>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    const quint16 length = quint16(payload.size() + 2);
    out.append(char(length >> 8)).append(char(length & 0xFF));
    return out + payload;
}

QByteArray afterSoi(const QByteArray &jpeg, const QByteArray &inserted)
{
    return jpeg.left(2) + inserted + jpeg.mid(2);
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, 0);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return out + body + crc;
}

} // namespace

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    const int hw = width / 2;
    const int hh = height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb colour = y < hh ? (x < hw ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                       : (x < hw ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

QColor sample(const QImage &image, double fx, double fy)
{
    const int cx = int(fx * image.width());
    const int cy = int(fy * image.height());
    const int r = std::max(1, std::min(image.width(), image.height()) / 10);
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = std::max(0, cy - r); y < std::min(image.height(), cy + r); ++y) {
        for (int x = std::max(0, cx - r); x < std::min(image.width(), cx + r); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), ++n;
        }
    }
    return n ? QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)) : QColor();
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray jpeg(const QImage &image, int subsamp, int quality)
{
    if (subsamp == TJSAMP_GRAY) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        return compressPixels(grey.constBits(), grey.width(), int(grey.bytesPerLine()),
                              grey.height(), TJPF_GRAY, TJSAMP_GRAY, quality);
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return compressPixels(rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                          TJPF_RGB, subsamp, quality);
}

QByteArray cmykJpeg(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> cmyk(std::size_t(rgb.width()) * rgb.height() * 4);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            // Ink = 1 - colour with all black in K; stored inverted, so the stored value is
            // the colour itself divided by the remaining light.
            const int maxc = std::max({qRed(p), qGreen(p), qBlue(p)});
            unsigned char *out = &cmyk[(std::size_t(y) * rgb.width() + x) * 4];
            out[3] = static_cast<unsigned char>(maxc);
            for (int c = 0; c < 3; ++c) {
                const int channel = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
                out[c] = static_cast<unsigned char>(maxc ? channel * 255 / maxc : 255);
            }
        }
    }
    return compressPixels(cmyk.data(), rgb.width(), rgb.width() * 4, rgb.height(), TJPF_CMYK,
                          TJSAMP_444, 95);
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = uchar(random.bounded(256));
    }
    return image;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool littleEndian,
                               bool asLong)
{
    QByteArray tiff;
    const auto put16 = [&](quint16 v) {
        tiff.append(littleEndian ? char(v & 0xFF) : char(v >> 8));
        tiff.append(littleEndian ? char(v >> 8) : char(v & 0xFF));
    };
    const auto put32 = [&](quint32 v) {
        if (littleEndian) {
            put16(quint16(v & 0xFFFF));
            put16(quint16(v >> 16));
        } else {
            put16(quint16(v >> 16));
            put16(quint16(v & 0xFFFF));
        }
    };
    tiff.append(littleEndian ? "II" : "MM");
    put16(42);
    put32(8);
    put16(1);              // one entry
    put16(0x0112);         // Orientation
    put16(asLong ? 4 : 3); // LONG or SHORT
    put32(1);              // count
    if (asLong) {
        put32(quint32(orientation));
    } else {
        put16(quint16(orientation));
        put16(0);
    }
    put32(0); // no next IFD
    return afterSoi(jpeg, segment(0xE1, QByteArray("Exif\0\0", 6) + tiff));
}

QByteArray withXmp(const QByteArray &jpeg, const QByteArray &xmpBody)
{
    return afterSoi(jpeg,
                    segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmpBody));
}

QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr(13, 0);
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", {});
}

QByteArray animatedGif()
{
    QByteArray gif("GIF89a", 6);
    gif.append("\x04\x00\x04\x00", 4);                // 4 × 4
    gif.append(char(0xF1)).append('\0').append('\0'); // global table of 4 colours
    gif.append("\xFF\x00\x00"
               "\x00\x00\xFF"
               "\x00\x00\x00"
               "\xFF\xFF\xFF",
               12);
    // Netscape loop extension: it is an animation.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const auto frame = [&gif](quint8 index) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8); // graphic control, 100 ms
        gif.append("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
        gif.append(char(2)); // LZW minimum code size
        // 3-bit codes, a clear before every pixel so the table never grows: CLEAR p × 16, EOI.
        QByteArray data;
        quint32 buffer = 0;
        int bits = 0;
        const auto code = [&](quint32 value) {
            buffer |= value << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(buffer & 0xFF));
                buffer >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < 16; ++i) {
            code(4);
            code(index);
        }
        code(5);
        if (bits > 0)
            data.append(char(buffer & 0xFF));
        gif.append(char(data.size())).append(data).append('\0');
    };
    frame(0);
    frame(1);
    gif.append(';');
    return gif;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QList<int> jpegMarkers(const QByteArray &bytes)
{
    QList<int> markers;
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && quint8(bytes[at]) == 0xFF) {
        const int marker = quint8(bytes[at + 1]);
        markers.append(marker);
        if (marker == 0xDA)
            break;
        at += 2 + ((quint8(bytes[at + 2]) << 8) | quint8(bytes[at + 3]));
    }
    return markers;
}

} // namespace fixtures
