#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

/// The module matrix of a QR code (libqrencode, error correction level M), without the quiet
/// zone. Drawing it is left to the caller, so it stays crisp at any size.
class QrMatrix final
{
public:
    /// Light modules a reader needs around the symbol.
    static constexpr int kQuietZone = 4;

    /// The symbol for `text` as UTF-8 bytes; none for an empty text or one too long for any
    /// QR version.
    [[nodiscard]] static std::optional<QrMatrix> encode(const QString &text);

    /// Modules per side.
    [[nodiscard]] int size() const { return m_size; }
    [[nodiscard]] bool isDark(int x, int y) const { return m_dark[std::size_t(y * m_size + x)]; }

private:
    QrMatrix(int size, std::vector<bool> dark)
        : m_size(size)
        , m_dark(std::move(dark))
    {}

    int m_size = 0;
    std::vector<bool> m_dark;
};

/// Where the modules of a matrix land in a square of device pixels: whole pixels per module,
/// the symbol with its quiet zone centred, so every edge falls on a pixel boundary.
struct QrLayout
{
    /// Device pixels per module; 0 when even one pixel per module does not fit.
    int modulePixels = 0;
    /// Device pixel of the first module (quiet zone included) from the square's top left.
    int offsetX = 0;
    int offsetY = 0;

    /// The layout of `matrixSize` modules plus the quiet zone in `widthPixels` × `heightPixels`.
    [[nodiscard]] static QrLayout fit(int matrixSize, int widthPixels, int heightPixels);
};
