#include "demo_media.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace lv {

namespace {

struct Shape
{
    int width;
    int height;
};

// Landscape, portrait, square, panorama and phone shapes, so grids and the viewer see them all.
constexpr Shape kShapes[] = {{1600, 1200}, {1200, 1600}, {1400, 1400},
                             {2400, 1000}, {1080, 1350}, {2000, 1125}};

// A tiny deterministic generator: the same index always gives the same picture.
struct Random
{
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double unit() { return (next() % 10000) / 10000.0; }
};

// A sky-and-ground scene with a sun and a few hills, in normalised coordinates so that the
// thumbnail shows the same picture as the original.
std::vector<unsigned char> paint(int index, int width, int height)
{
    Random rnd{static_cast<uint32_t>(index) * 2654435761u + 12345u};
    const double hue = rnd.unit();
    auto colour = [](double h, double s, double v, unsigned char *out) {
        const double i = std::floor(h * 6);
        const double f = h * 6 - i;
        const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
        double r = v, g = t, b = p;
        switch (static_cast<int>(i) % 6) {
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        case 5:
            r = v, g = p, b = q;
            break;
        default:
            break;
        }
        out[0] = static_cast<unsigned char>(r * 255);
        out[1] = static_cast<unsigned char>(g * 255);
        out[2] = static_cast<unsigned char>(b * 255);
    };
    const double sunX = 0.2 + 0.6 * rnd.unit(), sunY = 0.15 + 0.25 * rnd.unit();
    const double sunR = 0.05 + 0.07 * rnd.unit();
    const double hillA = 0.55 + 0.15 * rnd.unit(), hillF = 3 + 5 * rnd.unit(),
                 hillP = 6.28 * rnd.unit();
    const double aspect = static_cast<double>(width) / height;
    // Colours depend on the row and the hill line on the column: both precomputed, so the
    // pixel loop only copies.
    std::vector<unsigned char> sky(static_cast<size_t>(height) * 3), land(sky.size());
    for (int y = 0; y < height; ++y) {
        const double ny = static_cast<double>(y) / height;
        colour(hue, 0.55 - 0.3 * ny, 0.95 - 0.35 * ny, &sky[static_cast<size_t>(y) * 3]);
        colour(std::fmod(hue + 0.33, 1.0), 0.6, 0.35 + 0.3 * (1 - ny),
               &land[static_cast<size_t>(y) * 3]);
    }
    std::vector<int> horizon(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double nx = static_cast<double>(x) / width;
        horizon[static_cast<size_t>(x)] =
            static_cast<int>((hillA + 0.06 * std::sin(nx * hillF + hillP)) * height);
    }
    unsigned char sun[3];
    colour(0.12, 0.5, 1.0, sun);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const double dy = static_cast<double>(y) / height - sunY;
        for (int x = 0; x < width; ++x) {
            unsigned char *px = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            const double dx = (static_cast<double>(x) / width - sunX) * aspect;
            const unsigned char *c =
                y > horizon[static_cast<size_t>(x)] ? &land[static_cast<size_t>(y) * 3]
                : dx * dx + dy * dy < sunR * sunR   ? sun
                                                    : &sky[static_cast<size_t>(y) * 3];
            px[0] = c[0];
            px[1] = c[1];
            px[2] = c[2];
        }
    }
    return pixels;
}

void put16(std::string &s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &s, uint32_t v)
{
    put16(s, static_cast<uint16_t>(v & 0xffff));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// An APP1 segment with IFD0 DateTime and the Exif IFD's DateTimeOriginal (little-endian TIFF).
std::string exifSegment(const std::string &dateTime)
{
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    const uint32_t ifd0 = 8, ifd0Size = 2 + 2 * 12 + 4;
    const uint32_t exifIfd = ifd0 + ifd0Size, exifIfdSize = 2 + 12 + 4;
    const uint32_t text = exifIfd + exifIfdSize;
    put16(tiff, 2);
    put16(tiff, 0x0132); // DateTime, ASCII
    put16(tiff, 2);
    put32(tiff, 20);
    put32(tiff, text);
    put16(tiff, 0x8769); // Exif IFD pointer, LONG
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, exifIfd);
    put32(tiff, 0);
    put16(tiff, 1);
    put16(tiff, 0x9003); // DateTimeOriginal, ASCII
    put16(tiff, 2);
    put32(tiff, 20);
    put32(tiff, text);
    put32(tiff, 0);
    tiff += dateTime;
    tiff.push_back('\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xff\xe1";
    const size_t length = payload.size() + 2;
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xff));
    return segment + payload;
}

std::string encode(int index, int width, int height, const std::string &dateTime)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle) {
        throw std::runtime_error("turbojpeg: cannot start the encoder");
    }
    std::vector<unsigned char> pixels = paint(index, width, height);
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle.get(), pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                    TJSAMP_420, 85, TJFLAG_FASTDCT) != 0) {
        throw std::runtime_error(std::string("turbojpeg: ") + tjGetErrorStr2(handle.get()));
    }
    std::string bytes(reinterpret_cast<char *>(jpeg), size);
    tjFree(jpeg);
    // After SOI and the JFIF segment, where EXIF readers look for it.
    size_t at = 2;
    if (bytes.size() > 6 && static_cast<unsigned char>(bytes[3]) == 0xe0) {
        at = 4 +
             ((static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]));
    }
    return bytes.insert(at, exifSegment(dateTime));
}

} // namespace

DemoPicture demoPicture(int index)
{
    const Shape shape = kShapes[index % std::size(kShapes)];
    return DemoPicture{"demo/photo-" + std::to_string(index) + ".jpg",
                       "demo/thumbs/photo-" + std::to_string(index) + ".jpg", shape.width,
                       shape.height};
}

int ensureDemoMedia(const ObjectStore &store)
{
    int made = 0;
    for (int i = 0; i < kDemoPictures; ++i) {
        const DemoPicture pic = demoPicture(i);
        if (store.exists(pic.originalKey) && store.exists(pic.thumbKey)) {
            continue;
        }
        char taken[32];
        std::snprintf(taken, sizeof taken, "2026:%02d:%02d %02d:%02d:00", 1 + i % 11,
                      1 + (i * 7) % 28, 8 + i % 12, (i * 13) % 60);
        const double scale = 400.0 / std::max(pic.width, pic.height);
        store.put(pic.thumbKey, encode(i, static_cast<int>(pic.width * scale),
                                       static_cast<int>(pic.height * scale), taken));
        store.put(pic.originalKey, encode(i, pic.width, pic.height, taken));
        ++made;
    }
    return made;
}

} // namespace lv
