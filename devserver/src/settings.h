// Start-up configuration and the runtime settings that tests may change through /dev/settings.
#pragma once

#include "common.h"

#include <mutex>
#include <stdexcept>

namespace lv {

struct Config
{
    std::string host = "127.0.0.1";
    int port = 54321;
    int pgPort = 54322;
    // A folder holding PostgreSQL's Unix socket, or a TCP host; empty: <stateDir>/pgsock when it
    // exists, else 127.0.0.1.
    std::string pgHost;
    std::string dbName = "lumivast";
    bool dev = false;
    std::string jwtSecret = "lumivast-devserver-jwt-secret-local-only-000";
    // Signed /media addresses: the app's media-signing secret and the app token of its header.
    std::string mediaSecret = "lumivast-local-media-signing-secret";
    std::string mediaAppToken = "lumivast-local-media-app-token";
    // Uploaded and generated objects live under <stateDir>/objects.
    std::string stateDir = "devserver-state";
    // What /dev requests carry in X-Dev-Token (dev mode only; read from <stateDir>/dev-token).
    std::string devToken;

    static Config fromEnvironmentAndArgs(int argc, char **argv);
};

struct RuntimeSettings
{
    int64_t access_token_ttl_seconds = 3600;
    int64_t refresh_token_ttl_seconds = 0; // 0: refresh tokens never expire
    int64_t refresh_token_reuse_interval_seconds = 0;
    int64_t otp_ttl_seconds = 60;
    int64_t otp_length = 6;
    int64_t otp_max_attempts = 5; // wrong codes a code survives
    int64_t sms_resend_interval_seconds = 60;
    int64_t sms_max_per_hour = 30;
    int64_t jwt_leeway_seconds = 0;
    int64_t max_body_bytes = 1024 * 1024;
    std::vector<std::string> review_phones = {"+15555550100", "+919999999999"};
    int64_t max_object_bytes = 25 * 1024 * 1024; // the built-in store refuses larger PUTs
    int64_t upload_url_ttl_seconds = 900;
    // Invite-code guessing: join_group calls per user in a sliding window.
    int64_t join_group_max_attempts = 100;
    int64_t join_group_window_seconds = 3600;
    // An external S3-compatible bucket; empty endpoint: the built-in store answers the PUTs.
    std::string s3_endpoint;
    std::string s3_region = "us-east-1";
    std::string s3_bucket = "lumivast-photos";
    std::string s3_access_key_id;
    std::string s3_secret_access_key;

    Json toJson() const;
    // Applies the keys of an object; throws std::invalid_argument naming the bad key.
    void apply(const Json &changes);
};

class Settings
{
public:
    RuntimeSettings get() const
    {
        std::lock_guard lock(mutex_);
        return current_;
    }
    RuntimeSettings update(const Json &changes)
    {
        std::lock_guard lock(mutex_);
        RuntimeSettings next = current_;
        next.apply(changes);
        current_ = next;
        return current_;
    }
    void reset()
    {
        std::lock_guard lock(mutex_);
        current_ = RuntimeSettings{};
    }

private:
    mutable std::mutex mutex_;
    RuntimeSettings current_;
};

} // namespace lv
