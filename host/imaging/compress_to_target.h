#pragma once

// The compressor's algorithm, independent of the codec that decodes and encodes: size budget,
// target long side, encode and the single retry.

#include "imaging/image_codec.h"

#include <cstdint>
#include <optional>
#include <string>

namespace imaging {

struct CompressToTargetOptions
{
    std::string inputPath;
    std::string outputPath;
    std::int64_t targetBytes = 0; ///< 0 or less: no byte target
    std::int64_t maxLongSide = 0; ///< 0 or less: no cap
    std::int64_t baselineQuality = 0;
    std::int64_t retryQuality = 0;
    double estimatedBpp = 0.75;
};

struct CompressToTargetResult
{
    std::string outputPath;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t bytes = 0;   ///< read back from the file system; 0 when it cannot be read
    std::int32_t quality = 0; ///< the quality as given that produced the file
    bool usedRetry = false;
};

/// Longer side that keeps the pixel count within targetBytes × 8 ÷ bpp at the source's aspect;
/// none when there is no byte target or no usable bpp.
[[nodiscard]] std::optional<std::uint32_t> budgetLongSide(std::int64_t targetBytes, double bpp,
                                                          PixelSize source);
/// The smallest of the cap, the budget long side and the source's longer side; at least 1.
[[nodiscard]] std::uint32_t targetLongSide(const CompressToTargetOptions &options,
                                           PixelSize source);
/// The size `source` scales to so that its longer side is `longSide`, halves rounded away from
/// zero, each side at least 1; `source` itself when it is not larger than that.
[[nodiscard]] PixelSize scaledSize(PixelSize source, std::uint32_t longSide);
[[nodiscard]] int clampQuality(std::int64_t quality);
/// True when the first encode's size is more than 10 % over the target.
[[nodiscard]] bool needsRetry(std::int64_t bytes, std::int64_t targetBytes);

/// Size of the file at `path` (UTF-8); 0 when it cannot be read.
[[nodiscard]] std::int64_t fileSize(const std::string &path);

/// Compresses to the byte target with at most one retry. Throws CodecError; a TooLarge error
/// comes before any pixel is decoded.
[[nodiscard]] CompressToTargetResult compressToTarget(ImageCodec &codec,
                                                      const CompressToTargetOptions &options);

/// The simple variant: scale to `targetLongSide` (0: keep the size) and encode once.
/// Returns the written size.
PixelSize compress(ImageCodec &codec, const std::string &inputPath, const std::string &outputPath,
                   std::int64_t quality, std::uint32_t targetLongSide);

} // namespace imaging
