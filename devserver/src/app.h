// State shared by all handlers, and the gateway checks every API request passes.
#pragma once

#include "catalog.h"
#include "objects.h"
#include "settings.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace lv {

// A fault injected through /dev/faults: answers, delays or drops the next matching requests.
struct Fault
{
    std::string method; // empty: any
    std::string pathPrefix;
    int status = 0; // 0: no canned answer, the request goes on after the delay
    Json body;
    std::vector<std::pair<std::string, std::string>> headers; // added to the canned answer
    int64_t delayMs = 0;
    bool drop = false;
    int64_t remaining = 1; // negative: unlimited
};

class Faults
{
public:
    void add(Fault f);
    void clear();
    std::optional<Fault> take(const std::string &method, const std::string &path);
    std::vector<Fault> list();

private:
    std::mutex mutex_;
    std::vector<Fault> faults_;
};

// Sliding one-hour window of sent codes, the service-wide SMS limit.
class SmsLimiter
{
public:
    bool allow(int64_t maxPerHour);
    void clear();

private:
    std::mutex mutex_;
    std::deque<int64_t> sent_;
};

// Sliding-window attempt counts per key (a user id); answers the seconds until the next attempt
// is allowed, 0 when this one is.
class AttemptLimiter
{
public:
    int64_t attempt(const std::string &key, int64_t maxAttempts, int64_t windowSeconds);
    void clear();

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<int64_t>> attempts_;
};

struct App
{
    Config config;
    Settings settings;
    Pool api;   // logs in as authenticator, switches to the caller's role
    Pool admin; // superuser, for the auth service, functions and dev endpoints
    Faults faults;
    SmsLimiter sms;
    AttemptLimiter joinAttempts;
    ObjectStore objects;

    App(Config c);

    // Requests share the database; a reset has it alone, since emptying tables under running
    // transactions deadlocks.
    std::shared_lock<std::shared_mutex> shareDatabase() { return std::shared_lock(databaseGate_); }
    std::unique_lock<std::shared_mutex> ownDatabase() { return std::unique_lock(databaseGate_); }

    std::shared_ptr<const Catalog> catalog() const;
    void reloadCatalog();
    std::string issuer() const;

private:
    std::shared_mutex databaseGate_;
    mutable std::mutex catalogMutex_;
    std::shared_ptr<const Catalog> catalog_;
};

// Who is calling: the role and the verified claims of the bearer token (or of the API key).
struct Caller
{
    std::string role = "anon";
    Json claims = Json::object();
    std::string userId; // "sub" when present
};

// The gateway in front of every service needs a valid API key ("apikey" header or parameter).
void requireApiKey(App &app, const httplib::Request &req);
std::string bearerToken(const httplib::Request &req);

} // namespace lv
