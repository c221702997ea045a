#include "imaging/compress_to_target.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace imaging {

namespace {

std::filesystem::path pathFromUtf8(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::uint32_t longerSide(PixelSize size)
{
    return std::max(size.width, size.height);
}

// Both methods refuse oversized sources from the header alone; they differ only in the text.
void checkDimensions(PixelSize size, ErrorKind tooLargeKind)
{
    if (size.width > kMaxDimension || size.height > kMaxDimension) {
        throw CodecError(tooLargeKind, tooLargeKind == ErrorKind::TooLarge
                                           ? "Image dimensions exceed 16384x16384"
                                           : "IMAGE_TOO_LARGE");
    }
}

} // namespace

std::optional<std::uint32_t> budgetLongSide(std::int64_t targetBytes, double bpp, PixelSize source)
{
    if (targetBytes <= 0 || !(bpp > 0) || source.width == 0 || source.height == 0)
        return std::nullopt;
    const double budget = double(targetBytes) * 8.0 / bpp;
    const double aspect = double(source.width) / double(source.height);
    const double scaled = aspect >= 1.0 ? budget * aspect : budget / aspect;
    const double side = std::floor(std::sqrt(scaled));
    if (side >= double(std::numeric_limits<std::int32_t>::max()))
        return std::uint32_t(std::numeric_limits<std::int32_t>::max());
    return std::uint32_t(std::max(0.0, side));
}

std::uint32_t targetLongSide(const CompressToTargetOptions &options, PixelSize source)
{
    std::uint32_t side = longerSide(source);
    if (options.maxLongSide > 0)
        side = std::uint32_t(std::min<std::int64_t>(side, options.maxLongSide));
    if (const auto budget = budgetLongSide(options.targetBytes, options.estimatedBpp, source))
        side = std::min(side, *budget);
    return std::max<std::uint32_t>(side, 1);
}

PixelSize scaledSize(PixelSize source, std::uint32_t longSide)
{
    const std::uint32_t longer = longerSide(source);
    if (longSide < 1 || longSide >= longer)
        return source;
    const double factor = double(longSide) / double(longer);
    const auto side = [factor](std::uint32_t length) {
        return std::max<std::uint32_t>(1, std::uint32_t(std::lround(double(length) * factor)));
    };
    return {side(source.width), side(source.height)};
}

int clampQuality(std::int64_t quality)
{
    return int(std::clamp<std::int64_t>(quality, 1, 100));
}

bool needsRetry(std::int64_t bytes, std::int64_t targetBytes)
{
    // bytes > target × 1.1, in integers so that the boundary is exact.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    if (targetBytes <= 0 || targetBytes > kMax / 11)
        return false; // no target, or one no file reaches
    if (bytes > kMax / 10)
        return true;
    return bytes * 10 > targetBytes * 11;
}

std::int64_t fileSize(const std::string &path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(pathFromUtf8(path), error);
    return error ? 0 : std::int64_t(size);
}

CompressToTargetResult compressToTarget(ImageCodec &codec, const CompressToTargetOptions &options)
{
    const std::unique_ptr<ImageSource> source = codec.open(options.inputPath);
    const PixelSize stored = source->storedSize();
    if (stored.width == 0 || stored.height == 0)
        throw CodecError(ErrorKind::Failed, "Zero-sized image");
    checkDimensions(stored, ErrorKind::TooLarge);

    const std::unique_ptr<EncodableImage> image =
        source->decodeOrientScale(targetLongSide(options, stored));
    image->encodeJpeg(options.outputPath, clampQuality(options.baselineQuality));

    CompressToTargetResult result;
    result.outputPath = options.outputPath;
    result.bytes = fileSize(options.outputPath);
    result.quality = std::int32_t(options.baselineQuality);
    if (needsRetry(result.bytes, options.targetBytes)) {
        image->encodeJpeg(options.outputPath, clampQuality(options.retryQuality));
        result.bytes = fileSize(options.outputPath);
        result.quality = std::int32_t(options.retryQuality);
        result.usedRetry = true;
    }
    const PixelSize written = image->size();
    result.width = std::int32_t(written.width);
    result.height = std::int32_t(written.height);
    return result;
}

PixelSize compress(ImageCodec &codec, const std::string &inputPath, const std::string &outputPath,
                   std::int64_t quality, std::uint32_t targetLongSide)
{
    const std::unique_ptr<ImageSource> source = codec.open(inputPath);
    const PixelSize stored = source->storedSize();
    if (stored.width == 0 || stored.height == 0)
        throw CodecError(ErrorKind::Failed, "Failed to read image frame");
    checkDimensions(stored, ErrorKind::Failed);
    const std::unique_ptr<EncodableImage> image = source->decodeOrientScale(targetLongSide);
    image->encodeJpeg(outputPath, clampQuality(quality));
    return image->size();
}

} // namespace imaging
