#include "app.h"

#include "crypto.h"

namespace lv {

void Faults::add(Fault f)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(f));
}

void Faults::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> Faults::take(const std::string &method, const std::string &path)
{
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if ((!it->method.empty() && it->method != method) || !startsWith(path, it->pathPrefix)) {
            continue;
        }
        Fault hit = *it;
        if (it->remaining > 0 && --it->remaining == 0) {
            faults_.erase(it);
        }
        return hit;
    }
    return std::nullopt;
}

std::vector<Fault> Faults::list()
{
    std::lock_guard lock(mutex_);
    return faults_;
}

bool SmsLimiter::allow(int64_t maxPerHour)
{
    std::lock_guard lock(mutex_);
    const int64_t now = nowSeconds();
    while (!sent_.empty() && sent_.front() <= now - 3600) {
        sent_.pop_front();
    }
    if (static_cast<int64_t>(sent_.size()) >= maxPerHour) {
        return false;
    }
    sent_.push_back(now);
    return true;
}

void SmsLimiter::clear()
{
    std::lock_guard lock(mutex_);
    sent_.clear();
}

int64_t AttemptLimiter::attempt(const std::string &key, int64_t maxAttempts, int64_t windowSeconds)
{
    std::lock_guard lock(mutex_);
    const int64_t now = nowSeconds();
    auto &times = attempts_[key];
    while (!times.empty() && times.front() <= now - windowSeconds) {
        times.pop_front();
    }
    if (static_cast<int64_t>(times.size()) >= maxAttempts) {
        return std::max<int64_t>(1, times.front() + windowSeconds - now);
    }
    times.push_back(now);
    return 0;
}

void AttemptLimiter::clear()
{
    std::lock_guard lock(mutex_);
    attempts_.clear();
}

namespace {

std::string quoted(const std::string &value)
{
    std::string out(1, '\'');
    for (char ch : value) {
        if (ch == '\'' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out + '\'';
}

std::string conninfo(const Config &c, const char *user)
{
    return "host=" + quoted(c.pgHost) + " port=" + std::to_string(c.pgPort) +
           " dbname=" + c.dbName + " user=" + user +
           " application_name=lumivast-devserver connect_timeout=5";
}

} // namespace

App::App(Config c)
    : config(std::move(c))
    , api(conninfo(config, "authenticator"))
    , admin(conninfo(config, "postgres"))
    , objects(std::filesystem::path(config.stateDir) / "objects")
{}

std::shared_ptr<const Catalog> App::catalog() const
{
    std::lock_guard lock(catalogMutex_);
    return catalog_;
}

void App::reloadCatalog()
{
    auto fresh = loadCatalog(admin);
    std::lock_guard lock(catalogMutex_);
    catalog_ = std::move(fresh);
}

std::string App::issuer() const
{
    return "http://127.0.0.1:" + std::to_string(config.port) + "/auth/v1";
}

void requireApiKey(App &app, const httplib::Request &req)
{
    std::string key = req.get_header_value("apikey");
    if (key.empty()) {
        key = req.get_param_value("apikey");
    }
    if (key.empty()) {
        throw HttpError{401, Json{{"message", "No API key found in request"},
                                  {"hint", "No `apikey` request header or url param was found."}}};
    }
    const JwtCheck check = verifyJwt(key, app.config.jwtSecret, 0);
    const std::string role = stringField(check.claims, "role");
    if (check.status != JwtStatus::Valid || (role != "anon" && role != "service_role")) {
        throw HttpError{401, Json{{"message", "Invalid API key"},
                                  {"hint", "Double check your Supabase `anon` or "
                                           "`service_role` API key."}}};
    }
}

std::string bearerToken(const httplib::Request &req)
{
    const std::string value = trim(req.get_header_value("Authorization"));
    if (value.size() > 7 && toLower(value.substr(0, 7)) == "bearer ") {
        return trim(value.substr(7));
    }
    return {};
}

} // namespace lv
