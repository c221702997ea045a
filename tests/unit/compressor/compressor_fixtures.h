#pragma once

// Small generated images for the compressor's tests: made in memory, so each test shows exactly
// the property it is about.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace fixtures {

/// Four flat quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
/// Any flip or rotation of it is distinguishable.
[[nodiscard]] QImage quadrants(int width, int height);

/// Which colour the quadrant around (fx, fy) (fractions of the size) has, averaged over a patch.
[[nodiscard]] QColor sample(const QImage &image, double fx, double fy);
[[nodiscard]] bool near(const QColor &a, const QColor &b, int tolerance);

/// A baseline JPEG of `image` at `subsamp` (a TJSAMP value) made with TurboJPEG.
[[nodiscard]] QByteArray jpeg(const QImage &image, int subsamp, int quality = 95);
/// A CMYK JPEG of `image` (inks inverted, as Adobe writes them).
[[nodiscard]] QByteArray cmykJpeg(const QImage &image);
/// Noise, so the entropy-coded data is long and a cut lands inside it.
[[nodiscard]] QImage noise(int width, int height);

/// `jpeg` with an APP1 EXIF block right after SOI holding only the orientation tag.
[[nodiscard]] QByteArray withExifOrientation(const QByteArray &jpeg, int orientation,
                                             bool littleEndian = false, bool asLong = false);
/// `jpeg` with an APP1 XMP packet holding `xmpBody`.
[[nodiscard]] QByteArray withXmp(const QByteArray &jpeg, const QByteArray &xmpBody);

/// A PNG with a valid header claiming width × height and no usable pixel data.
[[nodiscard]] QByteArray pngHeaderOnly(quint32 width, quint32 height);
/// A two-frame GIF, 4 × 4: the first frame red, the second blue.
[[nodiscard]] QByteArray animatedGif();

/// Writes `bytes` to `path`; false on failure.
bool write(const QString &path, const QByteArray &bytes);

/// The JPEG markers of `bytes` up to the first scan (SOF0, APP1, ...).
[[nodiscard]] QList<int> jpegMarkers(const QByteArray &bytes);

} // namespace fixtures
