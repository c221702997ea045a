// The built-in object store standing in for the photo bucket: files under <state>/objects, put
// through presigned addresses (PUT /s3/<bucket>/<key>) and read through signed /media addresses.
#pragma once

#include "sigv4.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lv {

struct App;

class ObjectStore
{
public:
    static constexpr const char *kBucket = "lumivast-photos";

    explicit ObjectStore(std::filesystem::path root)
        : root_(std::move(root))
    {}

    // Keys are relative paths of [A-Za-z0-9._-] segments: no "..", no empty segment.
    static bool validKey(std::string_view key);
    std::filesystem::path pathOf(std::string_view key) const { return root_ / std::string(key); }
    bool exists(std::string_view key) const;
    // Writes through a temporary file, fsync and rename, so a reader never sees half an
    // object; answers the MD5 of the bytes (hex), the object's ETag.
    std::string put(std::string_view key, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

// Where presigned PUTs go: the external bucket when one is configured, else the built-in store.
struct UploadTarget
{
    sigv4::Credentials credentials;
    std::string endpoint;
    std::string bucket;
    bool builtIn = true;
};
UploadTarget uploadTarget(const App &app);
// The built-in store's own key pair (derived from the server's secret, never configured).
sigv4::Credentials builtInCredentials(const App &app);

} // namespace lv
