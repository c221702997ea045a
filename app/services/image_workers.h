#pragma once

// The in-process image routines of the upload preparation. Each runs on a background worker on
// plain values and touches no shared state. Sources come out upright: the EXIF orientation is
// applied wherever pixels are decoded.

#include <QByteArray>
#include <QSize>

namespace ImageWorkers {

/// Decodes `bytes`, resizes to exactly targetWidth × targetHeight when both are above 0 and
/// smaller than the decoded size, and encodes a JPEG without metadata at `quality`. Throws
/// std::runtime_error "Failed to decode image".
[[nodiscard]] QByteArray compressImage(const QByteArray &bytes, int quality, int targetWidth,
                                       int targetHeight);

/// Decodes `bytes` and shrinks it so that its longer side is `maxDim`, then encodes a JPEG at
/// `quality`. Throws std::runtime_error "Failed to decode image for thumbnail".
[[nodiscard]] QByteArray generateThumbnail(const QByteArray &bytes, int maxDim, int quality);

/// The upright size of the image in `bytes`, after checking that it decodes whole (for JPEG a
/// decode at 1/8 scale, which still reads every entropy-coded block). Throws
/// std::runtime_error "Failed to decode image for dimensions".
[[nodiscard]] QSize readImageDimensions(const QByteArray &bytes);

} // namespace ImageWorkers
