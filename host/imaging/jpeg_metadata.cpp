#include "imaging/jpeg_metadata.h"

#include <cstring>
#include <string_view>

namespace imaging {

namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;

std::uint16_t bigEndian16(const std::uint8_t *p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

// Calls `visit(marker, payload, length)` for each segment before the first scan. Returns the
// offset just after the first SOS header, or 0 when the headers end early.
template<typename Visit>
std::size_t walkHeaders(const std::uint8_t *data, std::size_t size, Visit visit)
{
    if (!looksLikeJpeg(data, size))
        return 0;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return 0;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == kSoi || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == kEoi)
            return 0;
        const std::size_t length = bigEndian16(data + at + 2);
        if (length < 2 || at + 2 + length > size)
            return 0;
        if (marker == kSos)
            return at + 2 + length;
        if (!visit(marker, data + at + 4, length - 2))
            return 0;
        at += 2 + length;
    }
    return 0;
}

class TiffReader
{
public:
    TiffReader(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    int orientation() const
    {
        if (m_size < 8)
            return 0;
        bool little = false;
        if (std::memcmp(m_data, "II*\0", 4) == 0)
            little = true;
        else if (std::memcmp(m_data, "MM\0*", 4) != 0)
            return 0;
        const std::uint32_t ifd = read32(4, little);
        if (ifd > m_size || m_size - ifd < 2)
            return 0;
        const std::uint16_t count = read16(ifd, little);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
            if (entry + 12 > m_size)
                return 0;
            if (read16(entry, little) != 0x0112)
                continue;
            const std::uint16_t type = read16(entry + 2, little);
            if (type == 3 || type == 8) // SHORT, SSHORT: the value sits in the entry
                return read16(entry + 8, little);
            if (type == 4 || type == 9) // LONG, SLONG
                return int(read32(entry + 8, little));
            return 0;
        }
        return 0;
    }

private:
    std::uint16_t read16(std::size_t at, bool little) const
    {
        const std::uint8_t *p = m_data + at;
        return little ? std::uint16_t(p[0] | (p[1] << 8)) : std::uint16_t((p[0] << 8) | p[1]);
    }
    std::uint32_t read32(std::size_t at, bool little) const
    {
        const std::uint8_t *p = m_data + at;
        return little
                   ? std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24))
                   : std::uint32_t((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
    }

    const std::uint8_t *m_data;
    std::size_t m_size;
};

// tiff:Orientation="6" (attribute form) or <tiff:Orientation>6</tiff:Orientation> (element form).
int xmpOrientation(std::string_view xmp)
{
    constexpr std::string_view kName = "tiff:Orientation";
    for (std::size_t at = xmp.find(kName); at != std::string_view::npos;
         at = xmp.find(kName, at + 1)) {
        std::size_t p = at + kName.size();
        while (p < xmp.size() &&
               (xmp[p] == '=' || xmp[p] == '"' || xmp[p] == '\'' || xmp[p] == '>' || xmp[p] == ' '))
            ++p;
        if (p < xmp.size() && xmp[p] >= '1' && xmp[p] <= '8' &&
            (p + 1 == xmp.size() || xmp[p + 1] < '0' || xmp[p + 1] > '9'))
            return xmp[p] - '0';
    }
    return 0;
}

bool validOrientation(int value)
{
    return value >= 1 && value <= 8;
}

} // namespace

bool looksLikeJpeg(const std::uint8_t *data, std::size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == kSoi && data[2] == 0xFF;
}

int jpegOrientation(const std::uint8_t *data, std::size_t size)
{
    constexpr std::string_view kExif("Exif\0\0", 6);
    constexpr std::string_view kXmp("http://ns.adobe.com/xap/1.0/\0", 29);
    int fromExif = 0;
    int fromXmp = 0;
    walkHeaders(data, size, [&](std::uint8_t marker, const std::uint8_t *payload, std::size_t n) {
        if (marker != kApp1)
            return true;
        const std::string_view text(reinterpret_cast<const char *>(payload), n);
        if (!validOrientation(fromExif) && text.starts_with(kExif))
            fromExif = TiffReader(payload + kExif.size(), n - kExif.size()).orientation();
        else if (!validOrientation(fromXmp) && text.starts_with(kXmp))
            fromXmp = xmpOrientation(text.substr(kXmp.size()));
        return true;
    });
    if (validOrientation(fromExif))
        return fromExif;
    return validOrientation(fromXmp) ? fromXmp : 1;
}

bool jpegHasEndOfImage(const std::uint8_t *data, std::size_t size)
{
    const std::size_t scan = walkHeaders(data, size, [](auto, auto, auto) { return true; });
    if (scan == 0)
        return false;
    // Inside entropy-coded data a 0xFF is followed by a stuffed 0x00 or a restart marker; later
    // scans of a progressive file bring their own headers. The first EOI ends the main image.
    const std::uint8_t *at = data + scan;
    const std::uint8_t *const last = data + size - 1; // a marker needs a byte after its 0xFF
    while (at < last) {
        at = static_cast<const std::uint8_t *>(std::memchr(at, 0xFF, std::size_t(last - at)));
        if (!at)
            return false;
        if (at[1] == kEoi)
            return true;
        ++at;
    }
    return false;
}

} // namespace imaging
