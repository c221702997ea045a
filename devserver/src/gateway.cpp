#include "gateway.h"

#include "crypto.h"
#include "functions.h"
#include "storage.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>

namespace lv {

namespace {

// The size a request declares; nullopt without a (valid) Content-Length.
std::optional<uint64_t> declaredLength(const httplib::Request &req)
{
    if (!req.has_header("Content-Length")) {
        return std::nullopt;
    }
    const std::string text = trim(req.get_header_value("Content-Length"));
    uint64_t n = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return n;
}

// The body limit of the route a path reaches.
int64_t bodyLimit(App &app, const std::string &path)
{
    const RuntimeSettings s = app.settings.get();
    if (startsWith(path, "/s3/")) {
        return s.max_object_bytes;
    }
    static const std::string functions = "/functions/v1/";
    if (startsWith(path, functions)) {
        const auto &table = functionTable();
        auto it = table.find(std::string_view(path).substr(functions.size()));
        if (it != table.end() && it->second.maxBodyBytes) {
            return static_cast<int64_t>(it->second.maxBodyBytes);
        }
    }
    return s.max_body_bytes;
}

} // namespace

bool isLoopbackHost(std::string_view host)
{
    std::string_view name = host;
    if (startsWith(name, "[")) {
        const size_t close = name.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') {
            return false;
        }
        return name.substr(1, close - 1) == "::1";
    }
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
        name = name.substr(0, colon);
    }
    if (toLower(std::string(name)) == "localhost") {
        return true;
    }
    // 127.0.0.0/8 in dotted-quad form.
    const auto parts = split(name, '.');
    if (parts.size() != 4 || parts[0] != "127") {
        return false;
    }
    for (const auto &p : parts) {
        int n = -1;
        auto r = std::from_chars(p.data(), p.data() + p.size(), n);
        if (p.empty() || p.size() > 3 || r.ec != std::errc() || r.ptr != p.data() + p.size() ||
            n > 255) {
            return false;
        }
    }
    return true;
}

bool refuseAtGateway(App &app, const httplib::Request &req, httplib::Response &res)
{
    // A page in a browser reaches loopback services through names it controls (DNS
    // rebinding); those requests carry that name.
    if (!isLoopbackHost(req.get_header_value("Host"))) {
        res.set_header("Connection", "close");
        sendJson(res, 403, Json{{"message", "Requests must name a loopback host"}});
        return true;
    }
    const bool dev = startsWith(req.path, "/dev/") || req.path == "/dev";
    if (dev && app.config.dev &&
        !equalConstantTime(req.get_header_value("X-Dev-Token"), app.config.devToken)) {
        res.set_header("Connection", "close");
        sendJson(res, 401,
                 Json{{"message", "The development endpoints need the X-Dev-Token header "
                                  "(the token is in <state>/dev-token)"}});
        return true;
    }
    // Refused before the body is read: the connection ends with the answer.
    if (const auto length = declaredLength(req)) {
        const int64_t limit = bodyLimit(app, req.path);
        if (*length > static_cast<uint64_t>(limit)) {
            res.set_header("Connection", "close");
            if (startsWith(req.path, "/s3/")) {
                sendS3Error(res, 400, "EntityTooLarge",
                            "Your proposed upload exceeds the maximum allowed size");
            } else {
                sendJson(res, 413, Json{{"message", "Payload too large"}});
            }
            return true;
        }
    }
    return false;
}

std::string loadDevToken(const std::string &stateDir)
{
    const std::string file = stateDir + "/dev-token";
    struct stat st
    {};
    if (::stat(file.c_str(), &st) != 0) {
        throw std::runtime_error("dev mode needs a token in " + file +
                                 " (scripts/devserver start writes it)");
    }
    if ((st.st_mode & 077) != 0) {
        throw std::runtime_error(file + " must be readable by its owner only (chmod 600)");
    }
    std::ifstream in(file);
    std::string token;
    std::getline(in, token);
    token = trim(token);
    if (token.size() < 16) {
        throw std::runtime_error(file + " holds no token");
    }
    return token;
}

} // namespace lv
