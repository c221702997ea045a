// Generated pictures behind the demo data: a pool of JPEGs (with thumbnails and EXIF capture
// dates) that the seed's photos point at. Made once and kept across resets.
#pragma once

#include "objects.h"

namespace lv {

// The seed (devserver/sql) names pictures "demo/photo-<n>.jpg" for n below this.
constexpr int kDemoPictures = 48;

struct DemoPicture
{
    std::string originalKey;
    std::string thumbKey;
    int width;
    int height;
};

DemoPicture demoPicture(int index);

// Generates the pictures that are missing from the store; answers how many it made.
int ensureDemoMedia(const ObjectStore &store);

} // namespace lv
