#include "objects.h"

#include "app.h"
#include "crypto.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace lv {

bool ObjectStore::validKey(std::string_view key)
{
    if (key.empty() || key.size() > 512) {
        return false;
    }
    for (const auto &segment : split(key, '/')) {
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (char c : segment) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

bool ObjectStore::exists(std::string_view key) const
{
    std::error_code ec;
    return validKey(key) && std::filesystem::is_regular_file(pathOf(key), ec);
}

namespace {

std::string md5Hex(std::string_view bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
    return hexEncode(std::string_view(reinterpret_cast<char *>(md), len));
}

// Writes the bytes to a new temporary file beside the target, synced; answers its path.
std::filesystem::path writeTemp(const std::filesystem::path &target, std::string_view bytes)
{
    std::filesystem::create_directories(target.parent_path());
    std::string tempName(1, '.');
    tempName.append(target.filename().string()).append(1, '.').append(randomToken(6));
    tempName.append(".tmp");
    const std::filesystem::path temp = target.parent_path() / tempName;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + temp.string());
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(fd);
            std::filesystem::remove(temp);
            throw std::runtime_error("cannot write " + temp.string());
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::filesystem::remove(temp);
        throw std::runtime_error("cannot sync " + temp.string());
    }
    return temp;
}

} // namespace

ObjectStore::PutOnce ObjectStore::putOnce(std::string_view key, std::string_view bytes,
                                          std::string &etag) const
{
    if (!validKey(key)) {
        throw std::invalid_argument("invalid object key");
    }
    const std::filesystem::path target = pathOf(key);
    const std::filesystem::path temp = writeTemp(target, bytes);
    // link() does not replace an existing name: of racing PUTs exactly one creates the object.
    const int linked = ::link(temp.c_str(), target.c_str());
    const int error = errno;
    std::filesystem::remove(temp);
    if (linked != 0 && error != EEXIST) {
        throw std::runtime_error("cannot store " + target.string());
    }
    if (linked != 0) {
        const auto existing = head(key, bytes.size() + 1);
        if (!existing || *existing != bytes) {
            return PutOnce::Exists;
        }
    }
    etag = md5Hex(bytes);
    return PutOnce::Stored;
}

std::optional<uint64_t> ObjectStore::size(std::string_view key) const
{
    struct stat st
    {};
    if (!validKey(key) || ::stat(pathOf(key).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

std::optional<std::string> ObjectStore::head(std::string_view key, size_t limit) const
{
    if (!validKey(key)) {
        return std::nullopt;
    }
    const int fd = ::open(pathOf(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string out;
    char buf[64 * 1024];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::pair<int, int>> imageDimensions(std::string_view b)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    auto be16 = [&](size_t i) { return (byte(i) << 8) | byte(i + 1); };
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR") {
        const auto be32 = [&](size_t i) {
            return (static_cast<int64_t>(be16(i)) << 16) | be16(i + 2);
        };
        if (be32(16) > 0 && be32(16) <= INT32_MAX && be32(20) > 0 && be32(20) <= INT32_MAX) {
            return std::pair<int, int>(static_cast<int>(be32(16)), static_cast<int>(be32(20)));
        }
        return std::nullopt;
    }
    if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return std::nullopt;
    }
    size_t i = 2;
    while (i + 3 < b.size()) {
        if (byte(i) != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = byte(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) { // end or scan before any frame header
            return std::nullopt;
        }
        const size_t length = static_cast<size_t>(be16(i + 2));
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 9 > b.size()) {
                return std::nullopt;
            }
            const int height = be16(i + 5);
            const int width = be16(i + 7);
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return std::pair<int, int>(width, height);
        }
        if (length < 2) {
            return std::nullopt;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

std::string ObjectStore::put(std::string_view key, std::string_view bytes) const
{
    if (!validKey(key)) {
        throw std::invalid_argument("invalid object key");
    }
    const std::filesystem::path target = pathOf(key);
    std::filesystem::rename(writeTemp(target, bytes), target);
    return md5Hex(bytes);
}

sigv4::Credentials builtInCredentials(const App &app)
{
    return sigv4::Credentials{"LVLOCALSTORE",
                              hexEncode(hmacSha256(app.config.jwtSecret, "object-store")),
                              "us-east-1", "s3"};
}

UploadTarget uploadTarget(const App &app)
{
    const RuntimeSettings s = app.settings.get();
    if (!s.s3_endpoint.empty()) {
        return UploadTarget{
            sigv4::Credentials{s.s3_access_key_id, s.s3_secret_access_key, s.s3_region, "s3"},
            s.s3_endpoint, s.s3_bucket, false};
    }
    return UploadTarget{builtInCredentials(app),
                        "http://" + app.config.host + ":" + std::to_string(app.config.port) + "/s3",
                        ObjectStore::kBucket, true};
}

} // namespace lv
