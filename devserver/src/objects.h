// The built-in object store standing in for the photo bucket: files under <state>/objects, put
// through presigned addresses (PUT /s3/<bucket>/<key>) and read through signed /media addresses.
#pragma once

#include "sigv4.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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

    // Presigned PUTs write each key once: a key that holds other bytes is left as it is
    // (Exists); the same bytes again (a retried PUT) answer as stored.
    enum class PutOnce
    {
        Stored,
        Exists,
    };
    PutOnce putOnce(std::string_view key, std::string_view bytes, std::string &etag) const;
    // The object's size in bytes; nullopt when there is none.
    std::optional<uint64_t> size(std::string_view key) const;
    // The object's first `limit` bytes (all of a smaller one); nullopt when there is none.
    std::optional<std::string> head(std::string_view key, size_t limit) const;

private:
    std::filesystem::path root_;
};

// Width and height of a JPEG or PNG from its first bytes (JPEG: up to its frame header); nullopt
// for anything else.
std::optional<std::pair<int, int>> imageDimensions(std::string_view bytes);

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
