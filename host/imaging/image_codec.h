#pragma once

// The compressor's codec seam. Standard C++ only, so the Windows codec (Win32 + WIC, no Qt) and
// the portable one (TurboJPEG + QImageReader) implement it alike and the compression algorithm
// above it runs unchanged on both.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace imaging {

/// Sources wider or taller than this are refused before any pixel is decoded.
inline constexpr std::uint32_t kMaxDimension = 16384;

enum class ErrorKind
{
    UnsupportedFormat, ///< no decoder on this system understands the file
    TooLarge,          ///< a side above kMaxDimension
    Failed,            ///< any other step; the text names the step
};

/// A failed codec step. `what()` is the step's error text as the channel reports it.
class CodecError : public std::runtime_error
{
public:
    CodecError(ErrorKind kind, const std::string &text)
        : std::runtime_error(text)
        , m_kind(kind)
    {}
    [[nodiscard]] ErrorKind kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

struct PixelSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

/// Decoded pixels, upright and scaled, kept so a second encode (the retry) reuses them.
class EncodableImage
{
public:
    virtual ~EncodableImage() = default;
    [[nodiscard]] virtual PixelSize size() const = 0;
    /// Writes a baseline JPEG without metadata, overwriting `path` (UTF-8). `quality` is 1..100.
    virtual void encodeJpeg(const std::string &path, int quality) = 0;
};

/// An opened source file whose stored size (before orientation) is known; no pixel decoded yet.
class ImageSource
{
public:
    virtual ~ImageSource() = default;
    [[nodiscard]] virtual PixelSize storedSize() const = 0;
    /// Decodes, applies the source's orientation and scales so that the longer side is at most
    /// `longSide` (0: no scaling). Never enlarges.
    [[nodiscard]] virtual std::unique_ptr<EncodableImage>
    decodeOrientScale(std::uint32_t longSide) = 0;
};

/// One codec per call and thread: implementations keep per-thread state (COM, decoder handles).
class ImageCodec
{
public:
    virtual ~ImageCodec() = default;
    /// Opens `path` (UTF-8) and reads its header. Throws CodecError.
    [[nodiscard]] virtual std::unique_ptr<ImageSource> open(const std::string &path) = 0;
};

/// The codec of the platform this program was built for. Throws CodecError when the platform's
/// imaging service cannot be started.
[[nodiscard]] std::unique_ptr<ImageCodec> createPlatformCodec();

/// Lets the platform's decoder take every source up to kMaxDimension a side. Call once on the
/// main thread at start, before any codec exists: what it changes is process-wide.
void prepareDecoding();

} // namespace imaging
