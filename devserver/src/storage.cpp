#include "storage.h"

#include "crypto.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sys/stat.h>

namespace lv {

namespace {

// The query-string signature of a request to the built-in store, against its own credentials.
sigv4::Check checkPresigned(App &app, const httplib::Request &req)
{
    std::vector<std::pair<std::string, std::string>> query(req.params.begin(), req.params.end());
    return sigv4::verifyPresigned(
        builtInCredentials(app), req.method, sigv4::uriEncode(req.path, true), query,
        [&req](const std::string &name) { return req.get_header_value(name.c_str()); },
        nowSeconds());
}

void putObject(App &app, const httplib::Request &req, httplib::Response &res)
{
    const std::string bucket = req.matches[1];
    const std::string key = req.matches[2];
    if (bucket != ObjectStore::kBucket) {
        sendS3Error(res, 404, "NoSuchBucket", "The specified bucket does not exist");
        return;
    }
    if (!ObjectStore::validKey(key)) {
        sendS3Error(res, 400, "InvalidArgument", "Invalid object key");
        return;
    }
    const auto check = checkPresigned(app, req);
    switch (check) {
    case sigv4::Check::Valid:
        break;
    case sigv4::Check::Missing:
        sendS3Error(res, 403, "AccessDenied", "Query-string authentication is required");
        return;
    case sigv4::Check::Malformed:
        sendS3Error(res, 400, "AuthorizationQueryParametersError",
                    "The presigning parameters are malformed or for another key");
        return;
    case sigv4::Check::Expired:
        sendS3Error(res, 403, "AccessDenied", "Request has expired");
        return;
    case sigv4::Check::BadSignature:
        sendS3Error(res, 403, "SignatureDoesNotMatch",
                    "The request signature we calculated does not match the signature you "
                    "provided");
        return;
    }
    // Query-string presigning cannot bound the size; the store does.
    if (static_cast<int64_t>(req.body.size()) > app.settings.get().max_object_bytes) {
        sendS3Error(res, 400, "EntityTooLarge",
                    "Your proposed upload exceeds the maximum allowed size");
        return;
    }
    // Keys are written once, so a registered photo's bytes (whose size and pixels were
    // checked and charged) stay what was registered.
    std::string etag;
    if (app.objects.putOnce(key, req.body, etag) == ObjectStore::PutOnce::Exists) {
        sendS3Error(res, 412, "PreconditionFailed",
                    "At least one of the pre-conditions you specified did not hold");
        return;
    }
    res.status = 200;
    res.set_header("ETag", "\"" + etag + "\"");
}

// Presigned reads of the built-in store (HEAD and GET, with a byte range), as an S3 bucket answers
// them; "photo-create" reads an external bucket this way, and tests point it at this store.
void getObject(App &app, const httplib::Request &req, httplib::Response &res)
{
    const std::string bucket = req.matches[1];
    const std::string key = req.matches[2];
    if (bucket != ObjectStore::kBucket || !ObjectStore::validKey(key)) {
        sendS3Error(res, 404, "NoSuchKey", "The specified key does not exist.");
        return;
    }
    const auto check = checkPresigned(app, req);
    if (check != sigv4::Check::Valid) {
        sendS3Error(res, 403, "AccessDenied", "Access Denied");
        return;
    }
    const auto size = app.objects.size(key);
    if (!size) {
        sendS3Error(res, 404, "NoSuchKey", "The specified key does not exist.");
        return;
    }
    // "bytes=0-N" only, the form the service sends. Range arrives renamed (range_header.h).
    uint64_t last = *size == 0 ? 0 : *size - 1;
    const std::string range = req.get_header_value("Items");
    if (startsWith(range, "bytes=0-")) {
        uint64_t end = 0;
        const char *from = range.data() + 8;
        auto parsed = std::from_chars(from, range.data() + range.size(), end);
        if (parsed.ec == std::errc() && parsed.ptr == range.data() + range.size()) {
            last = std::min(last, end);
            res.status = 206;
            res.set_header("Content-Range",
                           "bytes 0-" + std::to_string(last) + "/" + std::to_string(*size));
        }
    }
    if (req.method == "HEAD") {
        // The library sends the length and no body for HEAD.
        res.status = 200;
        res.set_content_provider(static_cast<size_t>(*size), "application/octet-stream",
                                 [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    const auto bytes = app.objects.head(key, static_cast<size_t>(last + 1));
    res.set_content(bytes.value_or(std::string()), "application/octet-stream");
    if (res.status != 206) {
        res.status = 200;
    }
}

std::string contentTypeOf(const std::string &path)
{
    const std::string lower = toLower(path);
    auto ends = [&](const char *suffix) {
        const std::string s(suffix);
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".jpg") || ends(".jpeg")) {
        return "image/jpeg";
    }
    if (ends(".png")) {
        return "image/png";
    }
    if (ends(".webp")) {
        return "image/webp";
    }
    return "application/octet-stream";
}

void getMedia(App &app, const httplib::Request &req, httplib::Response &res)
{
    const std::string path = req.matches[1];
    if (!ObjectStore::validKey(path)) {
        sendJson(res, 400, Json{{"message", "Invalid media path"}});
        return;
    }
    if (!equalConstantTime(req.get_header_value("X-LV-App"), app.config.mediaAppToken)) {
        sendJson(res, 403, Json{{"message", "Forbidden"}});
        return;
    }
    const std::string expText = req.get_param_value("exp");
    int64_t exp = 0;
    auto parsed = std::from_chars(expText.data(), expText.data() + expText.size(), exp);
    if (expText.empty() || parsed.ec != std::errc() ||
        parsed.ptr != expText.data() + expText.size() ||
        !equalConstantTime(req.get_param_value("sig"),
                           mediaSignature(app.config.mediaSecret, path, exp))) {
        sendJson(res, 403, Json{{"message", "Invalid signature"}});
        return;
    }
    if (exp < nowSeconds()) {
        sendJson(res, 403, Json{{"message", "URL expired"}});
        return;
    }
    const std::string file = app.objects.pathOf(path).string();
    struct stat st
    {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        sendJson(res, 404, Json{{"message", "Not found"}});
        return;
    }
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    res.set_header("ETag", etag);
    // Addresses are re-signed with new expiries; clients cache by path, the ETag revalidates.
    res.set_header("Cache-Control", "private, max-age=86400");
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!*stream) {
        sendJson(res, 404, Json{{"message", "Not found"}});
        return;
    }
    res.status = 200;
    res.set_content_provider(static_cast<size_t>(st.st_size), contentTypeOf(path),
                             [stream](size_t offset, size_t length, httplib::DataSink &sink) {
                                 char buf[64 * 1024];
                                 stream->seekg(static_cast<std::streamoff>(offset));
                                 const size_t want = std::min(length, sizeof buf);
                                 stream->read(buf, static_cast<std::streamsize>(want));
                                 const std::streamsize got = stream->gcount();
                                 if (got <= 0) {
                                     return false;
                                 }
                                 return sink.write(buf, static_cast<size_t>(got));
                             });
}

} // namespace

void sendS3Error(httplib::Response &res, int status, const std::string &code,
                 const std::string &message)
{
    res.status = status;
    res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
                        "</Code><Message>" + message + "</Message></Error>",
                    "application/xml");
}

std::string mediaSignature(const std::string &secret, const std::string &path, int64_t exp)
{
    return base64UrlEncode(hmacSha256(secret, path + ":" + std::to_string(exp)));
}

void registerStorage(httplib::Server &server, App &app)
{
    server.Put(R"(/s3/([^/]+)/(.+))", [&app](const httplib::Request &req, httplib::Response &res) {
        try {
            putObject(app, req, res);
        } catch (const std::exception &e) {
            logLine(std::string("[objects] put failed: ") + e.what());
            sendS3Error(res, 500, "InternalError", "We encountered an internal error");
        }
    });
    server.Get(R"(/s3/([^/]+)/(.+))", [&app](const httplib::Request &req, httplib::Response &res) {
        try {
            getObject(app, req, res);
        } catch (const std::exception &e) {
            logLine(std::string("[objects] get failed: ") + e.what());
            sendS3Error(res, 500, "InternalError", "We encountered an internal error");
        }
    });
    server.Get(R"(/media/(.+))", [&app](const httplib::Request &req, httplib::Response &res) {
        getMedia(app, req, res);
    });
}

} // namespace lv
