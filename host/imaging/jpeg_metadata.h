#pragma once

// What the compressor needs from a JPEG's bytes besides its pixels, read without a decoder.

#include <cstddef>
#include <cstdint>

namespace imaging {

/// True when the bytes start like a JPEG (SOI followed by a marker).
[[nodiscard]] bool looksLikeJpeg(const std::uint8_t *data, std::size_t size);

/// The EXIF orientation (1..8) from the APP1 EXIF block, else from the XMP packet's
/// tiff:Orientation; 1 when neither holds a value in 1..8. Reads only the segments before the
/// first scan and never past `size`.
[[nodiscard]] int jpegOrientation(const std::uint8_t *data, std::size_t size);

/// True when an end-of-image marker follows the first scan. A file cut short inside its
/// entropy-coded data has none; data appended after the marker does not matter.
[[nodiscard]] bool jpegHasEndOfImage(const std::uint8_t *data, std::size_t size);

} // namespace imaging
