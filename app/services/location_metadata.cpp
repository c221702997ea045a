#include "services/location_metadata.h"

#include <QList>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp13 = 0xED;
constexpr std::uint16_t kGpsPointerTag = 0x8825;

constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr std::string_view kXmpHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kExtendedXmpHeader{"http://ns.adobe.com/xmp/extension/\0", 35};

// Names in an XMP packet that say where: GPS, and the IPTC and Photoshop place fields.
constexpr std::array<std::string_view, 9> kXmpPlaceNames{"exif:GPS",
                                                         "photoshop:City",
                                                         "photoshop:State",
                                                         "photoshop:Country",
                                                         "Iptc4xmpCore:Location",
                                                         "Iptc4xmpCore:CountryCode",
                                                         "Iptc4xmpExt:Location",
                                                         "Iptc4xmpExt:LocationShown",
                                                         "Iptc4xmpExt:LocationCreated"};

// IPTC datasets of record 2 that name a place: sublocation, city, province, country code and
// country name.
constexpr std::array<std::uint8_t, 5> kIptcPlaceDatasets{0x5C, 0x5A, 0x5F, 0x64, 0x65};

bool startsWith(const QByteArray &bytes, qsizetype at, std::string_view prefix)
{
    return at + qsizetype(prefix.size()) <= bytes.size() &&
           std::string_view(bytes.constData() + at, prefix.size()) == prefix;
}

bool contains(const QByteArray &bytes, qsizetype from, qsizetype to, std::string_view text)
{
    return QByteArray::fromRawData(bytes.constData() + from, to - from)
        .contains(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
}

// The TIFF structure inside an EXIF segment, read and blanked in place. Offsets are relative to
// the TIFF header; every access is bounds-checked against the segment.
class Tiff
{
public:
    Tiff(QByteArray &bytes, qsizetype start, qsizetype end)
        : m_bytes(bytes)
        , m_start(start)
        , m_end(end)
    {
        if (end - start < 8)
            return;
        const char *p = bytes.constData() + start;
        if (p[0] == 'I' && p[1] == 'I')
            m_little = true;
        else if (!(p[0] == 'M' && p[1] == 'M'))
            return;
        m_valid = read16(2) == 42;
    }

    [[nodiscard]] bool valid() const { return m_valid; }

    // Removes the GPS block: blanks the directory it points to with the values it holds and
    // takes the pointer out of the first directory. True when there was one.
    bool blankGps()
    {
        if (!m_valid)
            return false;
        const std::int64_t ifd0 = read32(4);
        const int count = ifd0 >= 0 ? read16(ifd0) : -1;
        if (count <= 0 || !inside(ifd0 + 2, std::int64_t(count) * 12 + 4))
            return false;
        for (int i = 0; i < count; ++i) {
            const std::int64_t entry = ifd0 + 2 + std::int64_t(i) * 12;
            if (read16(entry) != kGpsPointerTag)
                continue;
            blankDirectory(read32(entry + 8));
            // The entries after it move up one place; the count, and the link to the next
            // directory that follows the entries, move with them.
            const std::int64_t last = ifd0 + 2 + std::int64_t(count) * 12;
            char *data = m_bytes.data() + m_start;
            std::memmove(data + entry, data + entry + 12, std::size_t(last + 4 - entry - 12));
            std::memset(data + last - 8, 0, 12);
            write16(ifd0, std::uint16_t(count - 1));
            return true;
        }
        return false;
    }

private:
    void blankDirectory(std::int64_t ifd)
    {
        const int count = ifd >= 0 ? read16(ifd) : -1;
        if (count < 0 || !inside(ifd + 2, std::int64_t(count) * 12 + 4))
            return;
        static constexpr std::array<int, 13> kTypeSizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        char *data = m_bytes.data() + m_start;
        for (int i = 0; i < count; ++i) {
            const std::int64_t entry = ifd + 2 + std::int64_t(i) * 12;
            const int type = read16(entry + 2);
            const std::int64_t values = read32(entry + 4);
            if (type <= 0 || type >= int(kTypeSizes.size()) || values < 0)
                continue;
            const std::int64_t length = values * kTypeSizes[std::size_t(type)];
            // Values of more than four bytes live elsewhere in the segment.
            if (length > 4) {
                const std::int64_t at = read32(entry + 8);
                if (at >= 0 && inside(at, length))
                    std::memset(data + at, 0, std::size_t(length));
            }
        }
        std::memset(data + ifd, 0, std::size_t(2 + count * 12 + 4));
    }

    [[nodiscard]] bool inside(std::int64_t at, std::int64_t length) const
    {
        return at >= 0 && length >= 0 && m_start + at + length <= m_end;
    }
    [[nodiscard]] int read16(std::int64_t at) const
    {
        if (!inside(at, 2))
            return -1;
        const auto *p = reinterpret_cast<const std::uint8_t *>(m_bytes.constData() + m_start + at);
        return m_little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
    }
    [[nodiscard]] std::int64_t read32(std::int64_t at) const
    {
        if (!inside(at, 4))
            return -1;
        const auto *p = reinterpret_cast<const std::uint8_t *>(m_bytes.constData() + m_start + at);
        const std::uint32_t value = m_little
                                        ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                              std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
                                        : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                              std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
        return value;
    }
    void write16(std::int64_t at, std::uint16_t value)
    {
        auto *p = reinterpret_cast<std::uint8_t *>(m_bytes.data() + m_start + at);
        p[m_little ? 0 : 1] = std::uint8_t(value & 0xFF);
        p[m_little ? 1 : 0] = std::uint8_t(value >> 8);
    }

    QByteArray &m_bytes;
    qsizetype m_start;
    qsizetype m_end;
    bool m_little = false;
    bool m_valid = false;
};

bool iptcNamesAPlace(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    for (qsizetype at = from; at + 2 < to; ++at) {
        if (std::uint8_t(bytes.at(at)) != 0x1C || bytes.at(at + 1) != 0x02)
            continue;
        const auto dataset = std::uint8_t(bytes.at(at + 2));
        for (const std::uint8_t place : kIptcPlaceDatasets) {
            if (dataset == place)
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<QByteArray> LocationMetadata::withoutLocation(const QByteArray &jpeg)
{
    const auto byteAt = [&jpeg](qsizetype at) { return std::uint8_t(jpeg.at(at)); };
    if (jpeg.size() < 4 || byteAt(0) != 0xFF || byteAt(1) != kSoi)
        return std::nullopt;
    QByteArray out = jpeg;
    struct Range
    {
        qsizetype from;
        qsizetype to;
    };
    QList<Range> dropped;
    bool changed = false;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byteAt(at) != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = byteAt(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == kSoi || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == kEoi || marker == kSos)
            break;
        const qsizetype length = (byteAt(at + 2) << 8) | byteAt(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        const qsizetype payload = at + 4;
        const qsizetype end = at + 2 + length;
        if (marker == kApp1 && startsWith(jpeg, payload, kExifHeader)) {
            Tiff tiff(out, payload + qsizetype(kExifHeader.size()), end);
            if (tiff.valid() && tiff.blankGps())
                changed = true;
        } else if (marker == kApp1 && (startsWith(jpeg, payload, kXmpHeader) ||
                                       startsWith(jpeg, payload, kExtendedXmpHeader))) {
            for (const std::string_view name : kXmpPlaceNames) {
                if (contains(jpeg, payload, end, name)) {
                    dropped.append({at, end});
                    break;
                }
            }
        } else if (marker == kApp13 && iptcNamesAPlace(jpeg, payload, end)) {
            dropped.append({at, end});
        }
        at = end;
    }
    if (!changed && dropped.isEmpty())
        return std::nullopt;
    // Back to front, so earlier ranges keep their offsets.
    for (auto range = dropped.crbegin(); range != dropped.crend(); ++range)
        out.remove(range->from, range->to - range->from);
    return out;
}
