#pragma once

// 8-bit image planes (one per JPEG component) and the two operations the portable codec applies
// to them between decode and encode: resampling and orientation.

#include <cstdint>
#include <vector>

namespace imaging {

struct Plane
{
    int width = 0;  ///< valid columns
    int height = 0; ///< valid rows
    int stride = 0; ///< bytes per row, at least width
    std::vector<std::uint8_t> data;

    Plane() = default;
    Plane(int width, int height, int stride = 0);
    [[nodiscard]] std::uint8_t *row(int y) { return data.data() + std::size_t(y) * stride; }
    [[nodiscard]] const std::uint8_t *row(int y) const
    {
        return data.data() + std::size_t(y) * stride;
    }
};

/// Resamples the valid area of `source` to outWidth × outHeight with a Catmull-Rom cubic widened
/// by the reduction factor, so downscaling averages instead of aliasing. `scaleX`/`scaleY` are
/// source pixels per output pixel, given explicitly so that a chroma plane can follow its luma.
[[nodiscard]] Plane resamplePlane(const Plane &source, int outWidth, int outHeight, double scaleX,
                                  double scaleY);

/// Applies an EXIF orientation (1..8) so that the pixels come out upright; 5..8 swap the sides.
[[nodiscard]] Plane orientPlane(const Plane &source, int orientation);

/// A copy at least width × height whose extra columns and rows repeat the last valid ones (the
/// padding a JPEG encoder reads for odd sizes).
[[nodiscard]] Plane padPlane(const Plane &source, int width, int height);

} // namespace imaging
