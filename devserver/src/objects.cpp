#include "objects.h"

#include "app.h"
#include "crypto.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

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

std::string ObjectStore::put(std::string_view key, std::string_view bytes) const
{
    if (!validKey(key)) {
        throw std::invalid_argument("invalid object key");
    }
    const std::filesystem::path target = pathOf(key);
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
    std::filesystem::rename(temp, target);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
    return hexEncode(std::string_view(reinterpret_cast<char *>(md), len));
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
