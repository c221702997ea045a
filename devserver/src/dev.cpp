#include "dev.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace lv {

namespace {

HttpError devError(int status, const std::string &message)
{
    return HttpError{status, Json{{"message", message}}};
}

Json requestObject(const httplib::Request &req)
{
    Json body;
    if (!parseJson(req.body, body) || !body.is_object()) {
        throw devError(400, jsonTooDeep(req.body) ? "Body nests JSON deeper than " +
                                                        std::to_string(kMaxJsonDepth) + " levels"
                                                  : std::string("Body must be a JSON object"));
    }
    return body;
}

template<typename Fn>
void guarded(httplib::Response &res, Fn fn)
{
    try {
        fn();
    } catch (const HttpError &e) {
        sendError(res, e);
    } catch (const PgError &e) {
        logLine("[dev] database error " + e.sqlstate + ": " + e.message);
        sendJson(res, e.connectionLost ? 503 : 500, Json{{"message", e.message}});
    } catch (const std::exception &e) {
        sendJson(res, 500, Json{{"message", e.what()}});
    }
}

void getOtp(App &app, const httplib::Request &req, httplib::Response &res)
{
    const auto gate = app.shareDatabase();
    const std::string phone = normalizePhone(req.get_param_value("phone"));
    if (phone.empty()) {
        throw devError(400, "phone must be an E.164 number (send \"+\" as %2B)");
    }
    Tx tx(app.admin, true);
    auto r = tx.exec("SELECT code, auth.iso(expires_at), used_at IS NOT NULL, "
                     "expires_at <= now(), failed_attempts FROM auth.one_time_codes "
                     "WHERE phone = $1",
                     {phone});
    tx.commit();
    if (r.rows() == 0) {
        throw devError(404, "no code");
    }
    sendJson(res, 200,
             Json{{"phone", "+" + phone},
                  {"otp", r.get(0, 0)},
                  {"expires_at", r.get(0, 1)},
                  {"used", r.get(0, 2) == "t"},
                  {"expired", r.get(0, 3) == "t"},
                  {"failed_attempts", std::stoll(r.get(0, 4))}});
}

void reset(App &app, httplib::Response &res)
{
    const auto gate = app.ownDatabase();
    Tx tx(app.admin);
    tx.exec("SELECT devserver.reset()");
    tx.commit();
    app.settings.reset();
    app.faults.clear();
    app.sms.clear();
    app.joinAttempts.clear();
    app.reloadCatalog();
    res.status = 204;
}

Json headersJson(const Fault &f)
{
    Json headers = Json::object();
    for (const auto &[name, value] : f.headers) {
        headers[name] = value;
    }
    return headers;
}

Json faultJson(const Fault &f)
{
    return Json{{"method", f.method.empty() ? Json(nullptr) : Json(f.method)},
                {"path_prefix", f.pathPrefix},
                {"status", f.status == 0 ? Json(nullptr) : Json(f.status)},
                {"body", f.body},
                {"headers", headersJson(f)},
                {"delay_ms", f.delayMs},
                {"drop", f.drop},
                {"count", f.remaining}};
}

void addFault(App &app, const httplib::Request &req, httplib::Response &res)
{
    const Json body = requestObject(req);
    Fault f;
    for (const auto &[key, value] : body.items()) {
        auto integer = [&](int64_t min, int64_t max) {
            if (!value.is_number_integer() || value.get<int64_t>() < min ||
                value.get<int64_t>() > max) {
                throw devError(400, key + " must be an integer from " + std::to_string(min) +
                                        " to " + std::to_string(max));
            }
            return value.get<int64_t>();
        };
        if (key == "method") {
            if (!value.is_string()) {
                throw devError(400, "method must be a string");
            }
            f.method = value.get<std::string>();
            std::transform(f.method.begin(), f.method.end(), f.method.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        } else if (key == "path_prefix") {
            if (!value.is_string() || !startsWith(value.get<std::string>(), "/")) {
                throw devError(400, "path_prefix must be a path starting with /");
            }
            f.pathPrefix = value.get<std::string>();
        } else if (key == "status") {
            f.status = static_cast<int>(integer(100, 599));
        } else if (key == "body") {
            f.body = value;
        } else if (key == "headers") {
            if (!value.is_object()) {
                throw devError(400, "headers must be an object of strings");
            }
            for (const auto &[name, text] : value.items()) {
                if (!text.is_string() || name.empty() ||
                    name.find_first_of("\r\n:") != std::string::npos) {
                    throw devError(400, "headers must be an object of strings");
                }
                f.headers.emplace_back(name, text.get<std::string>());
            }
        } else if (key == "delay_ms") {
            f.delayMs = integer(0, 600000);
        } else if (key == "drop") {
            if (!value.is_boolean()) {
                throw devError(400, "drop must be a boolean");
            }
            f.drop = value.get<bool>();
        } else if (key == "count") {
            f.remaining = integer(-1, 1000000);
            if (f.remaining == 0) {
                throw devError(400, "count must be positive, or -1 for every request");
            }
        } else {
            throw devError(400, "unknown fault field: " + key);
        }
    }
    if (f.pathPrefix.empty()) {
        throw devError(400, "path_prefix is required");
    }
    if (startsWith(f.pathPrefix, "/dev")) {
        throw devError(400, "faults cannot target /dev endpoints");
    }
    if (f.status == 0 && f.delayMs == 0 && !f.drop) {
        throw devError(400, "a fault needs a status, a delay_ms or drop");
    }
    app.faults.add(f);
    sendJson(res, 201, faultJson(f));
}

// Closes the client's TCP connection without an answer, like a network failure would.
void dropConnection(const httplib::Request &req)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) {
        return;
    }
    while (dirent *entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        struct stat st
        {};
        if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0) {
            continue;
        }
        char host[INET6_ADDRSTRLEN] = {};
        int port = -1;
        if (peer.ss_family == AF_INET) {
            auto *in = reinterpret_cast<sockaddr_in *>(&peer);
            inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
            port = ntohs(in->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&peer);
            inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
            port = ntohs(in6->sin6_port);
        }
        sockaddr_storage local{};
        socklen_t localLen = sizeof local;
        // Only accepted connections of this server: the peer of the database link is skipped
        // because its local port is not ours.
        if (port == req.remote_port && req.remote_addr == host &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) == 0) {
            const int localPort = local.ss_family == AF_INET
                                      ? ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port)
                                      : ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port);
            if (localPort == req.local_port) {
                shutdown(fd, SHUT_RDWR);
            }
        }
    }
    closedir(dir);
}

} // namespace

bool applyFault(App &app, const httplib::Request &req, httplib::Response &res)
{
    if (startsWith(req.path, "/dev/") || req.path == "/health") {
        return false;
    }
    auto fault = app.faults.take(req.method, req.path);
    if (!fault) {
        return false;
    }
    if (fault->delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    }
    if (fault->drop) {
        logLine("[fault] dropping " + req.method + " " + req.path);
        dropConnection(req);
        res.status = 500;
        return true;
    }
    if (fault->status == 0) {
        return false;
    }
    logLine("[fault] answering " + req.method + " " + req.path + " with " +
            std::to_string(fault->status));
    for (const auto &[name, value] : fault->headers) {
        res.set_header(name, value);
    }
    // The answer goes out before the request's body is read: the connection must end with it,
    // or the unread body would be taken for the next request on it.
    res.set_header("Connection", "close");
    sendJson(res, fault->status,
             fault->body.is_null() ? Json{{"message", "Injected fault (status " +
                                                          std::to_string(fault->status) + ")"}}
                                   : fault->body);
    return true;
}

void registerDev(httplib::Server &server, App &app)
{
    server.Get("/dev/otp", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] { getOtp(app, req, res); });
    });
    server.Post("/dev/reset", [&app](const httplib::Request &, httplib::Response &res) {
        guarded(res, [&] { reset(app, res); });
    });
    server.Get("/dev/settings", [&app](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, app.settings.get().toJson());
    });
    server.Post("/dev/settings", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Json body = requestObject(req);
            try {
                sendJson(res, 200, app.settings.update(body).toJson());
            } catch (const std::invalid_argument &e) {
                throw devError(400, e.what());
            }
        });
    });
    server.Post("/dev/faults", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] { addFault(app, req, res); });
    });
    server.Get("/dev/faults", [&app](const httplib::Request &, httplib::Response &res) {
        Json list = Json::array();
        for (const auto &f : app.faults.list()) {
            list.push_back(faultJson(f));
        }
        sendJson(res, 200, list);
    });
    server.Delete("/dev/faults", [&app](const httplib::Request &, httplib::Response &res) {
        app.faults.clear();
        res.status = 204;
    });
}

} // namespace lv
