#pragma once

#include "config/compression_profile.h"

/// The fixed profiles. `low` keeps the higher JPEG qualities: it saves space through the smaller
/// long side and byte target, not through coarser pixels.
class CompressionProfiles final
{
public:
    CompressionProfiles() = delete;

    /// The thumbnail of every upload, whatever the tier.
    static constexpr CompressionProfile thumbnail{61440, 512, 72, 57, 0.66, false, true};
    static constexpr CompressionProfile medium{2883584, 5120, 85, 77, 1.32, false, true};
    static constexpr CompressionProfile low{1048576, 2160, 93, 83, 0.77, false, true};
};
