#include "services/image_workers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <turbojpeg.h>

#include <stdexcept>

namespace {

bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 &&
           quint8(bytes[2]) == 0xFF;
}

// Qt's JPEG reader pads a file cut short with grey and only prints a warning; TurboJPEG can be
// told to stop on one. Returns the stored size; an empty size when the file is damaged.
QSize verifiedJpegSize(const QByteArray &bytes)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return {};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    QSize stored;
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsamp, &colorspace) == 0 &&
        width > 0 && height > 0) {
        const tjscalingfactor eighth{1, 8};
        const int w = TJSCALED(width, eighth);
        const int h = TJSCALED(height, eighth);
        const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
        std::vector<unsigned char> pixels(std::size_t(w) * h * (cmyk ? 4 : 1));
        if (tjDecompress2(handle, data, size, pixels.data(), w, 0, h, cmyk ? TJPF_CMYK : TJPF_GRAY,
                          TJFLAG_STOPONWARNING) == 0)
            stored = QSize(width, height);
    }
    tjDestroy(handle);
    return stored;
}

QImage decodeUpright(const QByteArray &bytes)
{
    if (isJpeg(bytes) && verifiedJpegSize(bytes).isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // Qt leaves a sideways photo sideways unless asked
    return reader.read();
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    // TurboJPEG writes no metadata at all; Qt's writer would carry over the source's comments.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int status = handle ? tjCompress2(handle, rgb.constBits(), rgb.width(),
                                            int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &out,
                                            &size, TJSAMP_420, std::clamp(quality, 1, 100), 0)
                              : -1;
    QByteArray jpeg =
        status == 0 ? QByteArray(reinterpret_cast<char *>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    if (handle)
        tjDestroy(handle);
    if (jpeg.isEmpty())
        throw std::runtime_error("Failed to encode image");
    return jpeg;
}

} // namespace

namespace ImageWorkers {

QByteArray compressImage(const QByteArray &bytes, int quality, int targetWidth, int targetHeight)
{
    QImage image = decodeUpright(bytes);
    if (image.isNull())
        throw std::runtime_error("Failed to decode image");
    if (targetWidth > 0 && targetHeight > 0 &&
        (targetWidth < image.width() || targetHeight < image.height()))
        image = image.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return encodeJpeg(image, quality);
}

QByteArray generateThumbnail(const QByteArray &bytes, int maxDim, int quality)
{
    QImage image = decodeUpright(bytes);
    if (image.isNull())
        throw std::runtime_error("Failed to decode image for thumbnail");
    if (image.width() > maxDim || image.height() > maxDim) {
        image = image.width() < image.height()
                    ? image.scaledToHeight(maxDim, Qt::SmoothTransformation)
                    : image.scaledToWidth(maxDim, Qt::SmoothTransformation);
    }
    return encodeJpeg(image, quality);
}

QSize readImageDimensions(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size;
    if (isJpeg(bytes)) {
        size = verifiedJpegSize(bytes);
        // The header is enough for the orientation; the pixels were checked above.
        if (!size.isEmpty() && reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
    } else {
        const QImage image = reader.read(); // the whole file must decode, not just its header
        if (!image.isNull())
            size = image.size();
    }
    if (size.isEmpty())
        throw std::runtime_error("Failed to decode image for dimensions");
    return size;
}

} // namespace ImageWorkers
