#pragma once

#include <QByteArray>

#include <optional>

/// Where a photo was taken stays on the machine: removes the location a JPEG carries in its
/// metadata (the EXIF GPS block, XMP packets and IPTC records that name a place) without
/// touching its pixels. Pure function of the bytes; safe on any thread.
class LocationMetadata final
{
public:
    LocationMetadata() = delete;

    /// The JPEG without its location: the EXIF GPS block is blanked in place (its pointer
    /// removed from the first directory, every other tag kept) and XMP or IPTC segments that
    /// name a place are dropped. Everything from the first scan on is copied unchanged. None
    /// when the bytes are no JPEG or carry no location (send them as they are).
    [[nodiscard]] static std::optional<QByteArray> withoutLocation(const QByteArray &jpeg);
};
