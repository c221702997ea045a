#include "platform/portable/image_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imaging {

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

double catmullRom(double x)
{
    x = std::fabs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// For each output position: `taps` source indices (clamped to the edge) and fixed-point weights
// that sum to one.
struct Contributions
{
    int taps = 0;
    std::vector<int> index;
    std::vector<std::int32_t> weight;
};

Contributions contributions(int inLength, int outLength, double scale)
{
    const double filterScale = std::max(scale, 1.0);
    const double support = 2.0 * filterScale;
    Contributions c;
    c.taps = int(std::ceil(support)) * 2 + 1;
    c.index.resize(std::size_t(outLength) * c.taps);
    c.weight.resize(std::size_t(outLength) * c.taps);
    std::vector<double> raw(c.taps);
    for (int out = 0; out < outLength; ++out) {
        const double center = (out + 0.5) * scale - 0.5;
        const int first = int(std::floor(center - support)) + 1;
        double sum = 0;
        for (int k = 0; k < c.taps; ++k) {
            raw[k] = catmullRom((first + k - center) / filterScale);
            sum += raw[k];
        }
        int fixedSum = 0;
        int heaviest = 0;
        for (int k = 0; k < c.taps; ++k) {
            const std::size_t at = std::size_t(out) * c.taps + k;
            c.index[at] = std::clamp(first + k, 0, inLength - 1);
            c.weight[at] = std::int32_t(std::lround(raw[k] / sum * kWeightOne));
            fixedSum += c.weight[at];
            if (raw[k] > raw[heaviest])
                heaviest = k;
        }
        // Rounding must not tint flat areas: the weights sum to exactly one.
        c.weight[std::size_t(out) * c.taps + heaviest] += kWeightOne - fixedSum;
    }
    return c;
}

std::uint8_t toByte(std::int32_t accumulated)
{
    return std::uint8_t(std::clamp((accumulated + kWeightOne / 2) >> kWeightBits, 0, 255));
}

Plane resampleVertically(const Plane &source, int outHeight, double scale)
{
    if (outHeight == source.height && scale == 1.0)
        return source;
    const Contributions c = contributions(source.height, outHeight, scale);
    Plane out(source.width, outHeight);
    std::vector<std::int32_t> accumulator(source.width);
    for (int y = 0; y < outHeight; ++y) {
        std::fill(accumulator.begin(), accumulator.end(), 0);
        for (int k = 0; k < c.taps; ++k) {
            const std::int32_t w = c.weight[std::size_t(y) * c.taps + k];
            if (w == 0)
                continue;
            const std::uint8_t *in = source.row(c.index[std::size_t(y) * c.taps + k]);
            for (int x = 0; x < source.width; ++x)
                accumulator[x] += w * in[x];
        }
        std::uint8_t *row = out.row(y);
        for (int x = 0; x < source.width; ++x)
            row[x] = toByte(accumulator[x]);
    }
    return out;
}

Plane resampleHorizontally(const Plane &source, int outWidth, double scale)
{
    if (outWidth == source.width && scale == 1.0)
        return source;
    const Contributions c = contributions(source.width, outWidth, scale);
    Plane out(outWidth, source.height);
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t *in = source.row(y);
        std::uint8_t *row = out.row(y);
        const int *index = c.index.data();
        const std::int32_t *weight = c.weight.data();
        for (int x = 0; x < outWidth; ++x, index += c.taps, weight += c.taps) {
            std::int32_t sum = 0;
            for (int k = 0; k < c.taps; ++k)
                sum += weight[k] * in[index[k]];
            row[x] = toByte(sum);
        }
    }
    return out;
}

} // namespace

Plane::Plane(int width, int height, int stride)
    : width(width)
    , height(height)
    , stride(std::max(stride, width))
    , data(std::size_t(std::max(stride, width)) * std::size_t(height))
{}

Plane resamplePlane(const Plane &source, int outWidth, int outHeight, double scaleX, double scaleY)
{
    // Vertical first: its inner loop runs along rows and vectorises, and the horizontal pass
    // then touches only the output's rows.
    return resampleHorizontally(resampleVertically(source, outHeight, scaleY), outWidth, scaleX);
}

Plane orientPlane(const Plane &source, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return source;
    const int w = source.width;
    const int h = source.height;
    const bool swaps = orientation >= 5;
    Plane out(swaps ? h : w, swaps ? w : h);
    // Output (x, y) reads source (x0 + x·dx + y·ex, y0 + x·dy + y·ey).
    int x0 = 0, y0 = 0, dx = 1, dy = 0, ex = 0, ey = 1;
    switch (orientation) {
    case 2:
        x0 = w - 1, dx = -1;
        break;
    case 3:
        x0 = w - 1, y0 = h - 1, dx = -1, ey = -1;
        break;
    case 4:
        y0 = h - 1, ey = -1;
        break;
    case 5:
        dx = 0, dy = 1, ex = 1, ey = 0;
        break;
    case 6:
        y0 = h - 1, dx = 0, dy = -1, ex = 1, ey = 0;
        break;
    case 7:
        x0 = w - 1, y0 = h - 1, dx = 0, dy = -1, ex = -1, ey = 0;
        break;
    case 8:
        x0 = w - 1, dx = 0, dy = 1, ex = -1, ey = 0;
        break;
    }
    const std::ptrdiff_t stepX = dx + std::ptrdiff_t(dy) * source.stride;
    const std::ptrdiff_t stepY = ex + std::ptrdiff_t(ey) * source.stride;
    const std::uint8_t *origin = source.data.data() + x0 + std::ptrdiff_t(y0) * source.stride;
    // Tiles keep the column walks of a rotation inside the cache.
    constexpr int kTile = 64;
    for (int ty = 0; ty < out.height; ty += kTile) {
        for (int tx = 0; tx < out.width; tx += kTile) {
            const int yEnd = std::min(ty + kTile, out.height);
            const int xEnd = std::min(tx + kTile, out.width);
            for (int y = ty; y < yEnd; ++y) {
                const std::uint8_t *in = origin + y * stepY + tx * stepX;
                std::uint8_t *row = out.row(y);
                for (int x = tx; x < xEnd; ++x, in += stepX)
                    row[x] = *in;
            }
        }
    }
    return out;
}

Plane padPlane(const Plane &source, int width, int height)
{
    width = std::max(width, source.width);
    height = std::max(height, source.height);
    if (width == source.width && height == source.height && source.stride == source.width)
        return source;
    Plane out(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *in = source.row(std::min(y, source.height - 1));
        std::uint8_t *row = out.row(y);
        std::memcpy(row, in, std::size_t(source.width));
        std::fill(row + source.width, row + width, in[source.width - 1]);
    }
    return out;
}

} // namespace imaging
