// The codec outside Windows: TurboJPEG for JPEG sources, straight to YUV planes at the strongest
// DCT scale the target allows, and QImageReader for the other formats Qt can read.
#include "imaging/compress_to_target.h"
#include "imaging/image_codec.h"
#include "imaging/jpeg_metadata.h"
#include "platform/portable/image_planes.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <turbojpeg.h>

#include <algorithm>
#include <array>

namespace imaging {

namespace {

constexpr int kDecodeFlags = TJFLAG_STOPONWARNING; // a warning is a damaged file, not grey pixels

[[noreturn]] void fail(const char *text)
{
    throw CodecError(ErrorKind::Failed, text);
}

class TjHandle
{
public:
    explicit TjHandle(tjhandle handle)
        : m_handle(handle)
    {}
    ~TjHandle()
    {
        if (m_handle)
            tjDestroy(m_handle);
    }
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
    [[nodiscard]] tjhandle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    tjhandle m_handle;
};

void writeFile(const std::string &path, const unsigned char *data, unsigned long size)
{
    // Written beside the target and renamed over it: a reader never sees half a file.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        fail("Failed to open output file");
    if (file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("Failed to write image data");
    if (!file.commit())
        fail("Failed to commit encoder");
}

class TjBuffer
{
public:
    ~TjBuffer() { tjFree(data); }
    unsigned char *data = nullptr;
    unsigned long size = 0;
};

// Planes of a baseline JPEG to be: one (grey) or three (Y, Cb, Cr at 4:2:0).
class PlanarImage final : public EncodableImage
{
public:
    PlanarImage(std::vector<Plane> planes, PixelSize size)
        : m_planes(std::move(planes))
        , m_size(size)
    {}

    PixelSize size() const override { return m_size; }

    void encodeJpeg(const std::string &path, int quality) override
    {
        TjHandle encoder(tjInitCompress());
        if (!encoder)
            fail("Failed to create JPEG encoder");
        const int subsamp = m_planes.size() == 1 ? TJSAMP_GRAY : TJSAMP_420;
        const int width = int(m_size.width);
        const int height = int(m_size.height);
        std::array<Plane, 3> padded;
        std::array<const unsigned char *, 3> pointers{};
        std::array<int, 3> strides{};
        for (std::size_t i = 0; i < m_planes.size(); ++i) {
            // The encoder reads whole MCUs; odd sizes need a repeated last column or row.
            padded[i] = padPlane(m_planes[i], tjPlaneWidth(int(i), width, subsamp),
                                 tjPlaneHeight(int(i), height, subsamp));
            pointers[i] = padded[i].data.data();
            strides[i] = padded[i].stride;
        }
        TjBuffer jpeg;
        if (tjCompressFromYUVPlanes(encoder.get(), pointers.data(), width, strides.data(), height,
                                    subsamp, &jpeg.data, &jpeg.size, quality, 0) != 0)
            fail("Failed to write image data");
        writeFile(path, jpeg.data, jpeg.size);
    }

private:
    std::vector<Plane> m_planes;
    PixelSize m_size;
};

struct Subsampling
{
    int x = 1;
    int y = 1;
};

Subsampling subsamplingOf(int subsamp)
{
    return {tjMCUWidth[subsamp] / 8, tjMCUHeight[subsamp] / 8};
}

// Scales decoded planes to the target and turns them upright. Chroma follows luma in luma
// coordinates, so any source subsampling comes out as 4:2:0.
std::unique_ptr<EncodableImage> finishPlanes(std::vector<Plane> planes, PixelSize decoded,
                                             int subsamp, PixelSize target, int orientation)
{
    const double scaleX = double(decoded.width) / target.width;
    const double scaleY = double(decoded.height) / target.height;
    std::vector<Plane> out;
    out.reserve(planes.size());
    out.push_back(resamplePlane(planes[0], int(target.width), int(target.height), scaleX, scaleY));
    if (planes.size() == 3) {
        const Subsampling from = subsamplingOf(subsamp);
        const int chromaWidth = tjPlaneWidth(1, int(target.width), TJSAMP_420);
        const int chromaHeight = tjPlaneHeight(1, int(target.height), TJSAMP_420);
        for (int i = 1; i < 3; ++i)
            out.push_back(resamplePlane(planes[i], chromaWidth, chromaHeight, scaleX * 2 / from.x,
                                        scaleY * 2 / from.y));
    }
    planes.clear(); // the decoded planes are the largest buffers; free them before rotating
    for (Plane &plane : out)
        plane = orientPlane(plane, orientation);
    const PixelSize upright = orientation >= 5 ? PixelSize{target.height, target.width} : target;
    return std::make_unique<PlanarImage>(std::move(out), upright);
}

// Packed pixels (RGB) to full-resolution planes, for sources that have no planar form.
std::vector<Plane> planesFromRgb(const std::vector<unsigned char> &rgb, int width, int height)
{
    TjHandle encoder(tjInitCompress());
    if (!encoder)
        fail("Failed to create format converter");
    std::vector<Plane> planes{Plane(width, height), Plane(width, height), Plane(width, height)};
    std::array<unsigned char *, 3> pointers{planes[0].data.data(), planes[1].data.data(),
                                            planes[2].data.data()};
    if (tjEncodeYUVPlanes(encoder.get(), rgb.data(), width, width * 3, height, TJPF_RGB,
                          pointers.data(), nullptr, TJSAMP_444, 0) != 0)
        fail("Failed to initialize format converter");
    return planes;
}

class JpegSource final : public ImageSource
{
public:
    explicit JpegSource(QByteArray bytes)
        : m_bytes(std::move(bytes))
        , m_decoder(tjInitDecompress())
    {
        if (!m_decoder)
            fail("DECODE_FAILED");
        int width = 0, height = 0;
        if (tjDecompressHeader3(m_decoder.get(), data(), size(), &width, &height, &m_subsamp,
                                &m_colorspace) != 0 ||
            width <= 0 || height <= 0)
            fail("Failed to read frame");
        m_size = {std::uint32_t(width), std::uint32_t(height)};
        m_orientation = jpegOrientation(data(), size());
    }

    PixelSize storedSize() const override { return m_size; }

    std::unique_ptr<EncodableImage> decodeOrientScale(std::uint32_t longSide) override
    {
        const PixelSize target = scaledSize(m_size, longSide);
        const PixelSize decoded = dctScaledSize(target);
        const int w = int(decoded.width);
        const int h = int(decoded.height);
        const bool planar = m_colorspace != TJCS_CMYK && m_colorspace != TJCS_YCCK &&
                            m_subsamp >= 0 && m_subsamp < TJ_NUMSAMP;
        if (!planar) {
            std::vector<Plane> planes = planesFromRgb(decodePacked(w, h), w, h);
            return finishPlanes(std::move(planes), decoded, TJSAMP_444, target, m_orientation);
        }
        const int components = m_subsamp == TJSAMP_GRAY ? 1 : 3;
        std::vector<Plane> planes;
        std::array<unsigned char *, 3> pointers{};
        std::array<int, 3> strides{};
        for (int i = 0; i < components; ++i) {
            const int pw = tjPlaneWidth(i, w, m_subsamp);
            const int ph = tjPlaneHeight(i, h, m_subsamp);
            planes.emplace_back(pw, ph);
            pointers[i] = planes.back().data.data();
            strides[i] = pw;
        }
        if (tjDecompressToYUVPlanes(m_decoder.get(), data(), size(), pointers.data(), w,
                                    strides.data(), h, kDecodeFlags) != 0)
            fail("Failed to read image frame");
        // The luma plane is padded to whole MCUs; only the decoded size is image.
        planes[0].width = w;
        planes[0].height = h;
        if (components == 3) {
            const Subsampling s = subsamplingOf(m_subsamp);
            for (int i = 1; i < 3; ++i) {
                planes[i].width = std::min(planes[i].width, (w + s.x - 1) / s.x);
                planes[i].height = std::min(planes[i].height, (h + s.y - 1) / s.y);
            }
        }
        return finishPlanes(std::move(planes), decoded, m_subsamp, target, m_orientation);
    }

private:
    const unsigned char *data() const
    {
        return reinterpret_cast<const unsigned char *>(m_bytes.constData());
    }
    unsigned long size() const { return static_cast<unsigned long>(m_bytes.size()); }

    // The strongest power-of-two reduction libjpeg can apply while decoding that still leaves
    // at least the target's size: the cheapest decode that loses nothing the target keeps.
    PixelSize dctScaledSize(PixelSize target) const
    {
        for (const int denom : {8, 4, 2}) {
            const tjscalingfactor factor{1, denom};
            const auto w = std::uint32_t(TJSCALED(int(m_size.width), factor));
            const auto h = std::uint32_t(TJSCALED(int(m_size.height), factor));
            if (w >= target.width && h >= target.height)
                return {w, h};
        }
        return m_size;
    }

    // CMYK and unusual samplings have no planar decode: packed RGB, CMYK converted on the way.
    std::vector<unsigned char> decodePacked(int w, int h)
    {
        const bool cmyk = m_colorspace == TJCS_CMYK || m_colorspace == TJCS_YCCK;
        std::vector<unsigned char> pixels(std::size_t(w) * h * (cmyk ? 4 : 3));
        if (tjDecompress2(m_decoder.get(), data(), size(), pixels.data(), w, 0, h,
                          cmyk ? TJPF_CMYK : TJPF_RGB, kDecodeFlags) != 0)
            fail("Failed to read image frame");
        if (!cmyk)
            return pixels;
        // CMYK JPEGs store inverted inks (the Adobe convention libjpeg passes through), so each
        // channel times K is the light that reaches the eye.
        std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
        for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) {
            const unsigned k = pixels[i * 4 + 3];
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + c] = static_cast<unsigned char>((pixels[i * 4 + c] * k + 127) / 255);
        }
        return rgb;
    }

    QByteArray m_bytes;
    TjHandle m_decoder;
    PixelSize m_size;
    int m_subsamp = -1;
    int m_colorspace = -1;
    int m_orientation = 1;
};

// Any other format Qt reads. The reader applies the orientation itself.
class QtImageSource final : public ImageSource
{
public:
    QtImageSource(const QString &path, QByteArray format)
        : m_reader(path, format)
    {
        m_reader.setAutoTransform(true);
        const QSize size = m_reader.size();
        if (!size.isValid())
            fail("Failed to read frame");
        m_size = {std::uint32_t(size.width()), std::uint32_t(size.height())};
    }

    PixelSize storedSize() const override { return m_size; }

    std::unique_ptr<EncodableImage> decodeOrientScale(std::uint32_t longSide) override
    {
        QImage image = m_reader.read();
        if (image.isNull())
            fail("Failed to read image frame");
        const PixelSize target = scaledSize(m_size, longSide);
        const bool swapped = m_reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = swapped ? QSize(int(target.height), int(target.width))
                                      : QSize(int(target.width), int(target.height));
        // 16-bit and paletted sources end as 8-bit RGB; alpha is dropped, as in a JPEG.
        image = image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8
                                                          : QImage::Format_RGB888);
        if (image.size() != upright)
            image = image.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return std::make_unique<RgbImage>(std::move(image));
    }

private:
    class RgbImage final : public EncodableImage
    {
    public:
        explicit RgbImage(QImage image)
            : m_image(std::move(image))
        {}
        PixelSize size() const override
        {
            return {std::uint32_t(m_image.width()), std::uint32_t(m_image.height())};
        }
        void encodeJpeg(const std::string &path, int quality) override
        {
            TjHandle encoder(tjInitCompress());
            if (!encoder)
                fail("Failed to create JPEG encoder");
            const bool grey = m_image.format() == QImage::Format_Grayscale8;
            TjBuffer jpeg;
            if (tjCompress2(encoder.get(), m_image.constBits(), m_image.width(),
                            int(m_image.bytesPerLine()), m_image.height(),
                            grey ? TJPF_GRAY : TJPF_RGB, &jpeg.data, &jpeg.size,
                            grey ? TJSAMP_GRAY : TJSAMP_420, quality, 0) != 0)
                fail("Failed to write image data");
            writeFile(path, jpeg.data, jpeg.size);
        }

    private:
        QImage m_image;
    };

    QImageReader m_reader;
    PixelSize m_size;
};

class PortableImageCodec final : public ImageCodec
{
public:
    std::unique_ptr<ImageSource> open(const std::string &path) override
    {
        const QString file = QString::fromStdString(path);
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            fail("DECODE_FAILED");
        const QByteArray head = input.peek(16);
        if (head.isEmpty())
            fail("DECODE_FAILED"); // empty or unreadable: not a format question
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(head.constData());
        if (looksLikeJpeg(bytes, std::size_t(head.size()))) {
            QByteArray all = input.readAll();
            if (input.error() != QFileDevice::NoError)
                fail("DECODE_FAILED");
            return std::make_unique<JpegSource>(std::move(all));
        }
        input.close();
        const QByteArray format = QImageReader::imageFormat(file);
        if (format.isEmpty()) // nothing on this system decodes it
            throw CodecError(ErrorKind::UnsupportedFormat, "HEIC_NOT_SUPPORTED");
        return std::make_unique<QtImageSource>(file, format);
    }
};

} // namespace

std::unique_ptr<ImageCodec> createPlatformCodec()
{
    return std::make_unique<PortableImageCodec>();
}

void prepareDecoding()
{
    // Qt refuses images above 256 MB by default; a 16384 × 16384 source at 16 bits per channel
    // needs 2 GiB. The dimension cap, checked from the header, is what stops larger ones, and
    // every other decoder in the process checks its pictures' headers too.
    constexpr int kLargestSourceMb = int(std::uint64_t(kMaxDimension) * kMaxDimension * 8 >> 20);
    if (QImageReader::allocationLimit() < kLargestSourceMb)
        QImageReader::setAllocationLimit(kLargestSourceMb);
}

} // namespace imaging
