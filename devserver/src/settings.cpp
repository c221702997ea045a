#include "settings.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace lv {

namespace {

int parsePort(const char *text, const char *what)
{
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 65535) {
        throw std::invalid_argument(std::string("invalid ") + what + ": " + text);
    }
    return static_cast<int>(value);
}

bool truthy(const char *text)
{
    return text && (std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0 ||
                    std::strcmp(text, "yes") == 0);
}

} // namespace

Config Config::fromEnvironmentAndArgs(int argc, char **argv)
{
    Config c;
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_PORT"); v && *v) {
        c.port = parsePort(v, "LUMIVAST_DEVSERVER_PORT");
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_PG_PORT"); v && *v) {
        c.pgPort = parsePort(v, "LUMIVAST_DEVSERVER_PG_PORT");
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_PG_HOST"); v && *v) {
        c.pgHost = v;
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_JWT_SECRET"); v && *v) {
        c.jwtSecret = v;
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_DB"); v && *v) {
        c.dbName = v;
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_STATE_DIR"); v && *v) {
        c.stateDir = v;
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_MEDIA_SECRET"); v && *v) {
        c.mediaSecret = v;
    }
    if (const char *v = std::getenv("LUMIVAST_DEVSERVER_MEDIA_APP_TOKEN"); v && *v) {
        c.mediaAppToken = v;
    }
    c.dev = truthy(std::getenv("LUMIVAST_DEVSERVER_DEV"));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                throw std::invalid_argument("missing value after " + arg);
            }
            return argv[++i];
        };
        if (arg == "--dev") {
            c.dev = true;
        } else if (arg == "--port") {
            c.port = parsePort(value(), "--port");
        } else if (arg == "--pg-port") {
            c.pgPort = parsePort(value(), "--pg-port");
        } else if (arg == "--pg-host") {
            c.pgHost = value();
        } else if (arg == "--db") {
            c.dbName = value();
        } else {
            throw std::invalid_argument("unknown argument " + arg +
                                        " (usage: lumivast-devserver [--dev] [--port N] "
                                        "[--pg-port N] [--pg-host DIR|HOST] [--db NAME])");
        }
    }
    if (c.pgHost.empty()) {
        // The socket folder scripts/devserver makes; a long path is a link to a short one
        // (socket paths are limited to about 100 bytes).
        std::error_code ec;
        const auto socketDir = std::filesystem::path(c.stateDir) / "pgsock";
        c.pgHost = std::filesystem::is_directory(socketDir, ec)
                       ? std::filesystem::canonical(socketDir, ec).string()
                       : std::string("127.0.0.1");
    }
    return c;
}

Json RuntimeSettings::toJson() const
{
    return Json{
        {"access_token_ttl_seconds", access_token_ttl_seconds},
        {"refresh_token_ttl_seconds", refresh_token_ttl_seconds},
        {"refresh_token_reuse_interval_seconds", refresh_token_reuse_interval_seconds},
        {"otp_ttl_seconds", otp_ttl_seconds},
        {"otp_length", otp_length},
        {"otp_max_attempts", otp_max_attempts},
        {"sms_resend_interval_seconds", sms_resend_interval_seconds},
        {"sms_max_per_hour", sms_max_per_hour},
        {"jwt_leeway_seconds", jwt_leeway_seconds},
        {"max_body_bytes", max_body_bytes},
        {"review_phones", review_phones},
        {"max_object_bytes", max_object_bytes},
        {"upload_url_ttl_seconds", upload_url_ttl_seconds},
        {"join_group_max_attempts", join_group_max_attempts},
        {"join_group_window_seconds", join_group_window_seconds},
        {"s3_endpoint", s3_endpoint},
        {"s3_region", s3_region},
        {"s3_bucket", s3_bucket},
        {"s3_access_key_id", s3_access_key_id},
        // The secret is write-only here.
        {"s3_secret_access_key", s3_secret_access_key.empty() ? "" : "(set)"},
    };
}

void RuntimeSettings::apply(const Json &changes)
{
    if (!changes.is_object()) {
        throw std::invalid_argument("settings must be a JSON object");
    }
    struct IntSetting
    {
        const char *name;
        int64_t *field;
        int64_t min;
        int64_t max;
    };
    const IntSetting ints[] = {
        {"access_token_ttl_seconds", &access_token_ttl_seconds, 1, 315360000},
        {"refresh_token_ttl_seconds", &refresh_token_ttl_seconds, 0, 315360000},
        {"refresh_token_reuse_interval_seconds", &refresh_token_reuse_interval_seconds, 0, 3600},
        {"otp_ttl_seconds", &otp_ttl_seconds, 1, 86400},
        {"otp_length", &otp_length, 6, 10},
        {"otp_max_attempts", &otp_max_attempts, 1, 1000000},
        {"sms_resend_interval_seconds", &sms_resend_interval_seconds, 0, 86400},
        {"sms_max_per_hour", &sms_max_per_hour, 1, 1000000},
        {"jwt_leeway_seconds", &jwt_leeway_seconds, 0, 3600},
        {"max_body_bytes", &max_body_bytes, 1024, 64 * 1024 * 1024},
        {"max_object_bytes", &max_object_bytes, 1, 64 * 1024 * 1024},
        {"upload_url_ttl_seconds", &upload_url_ttl_seconds, 1, 604800},
        {"join_group_max_attempts", &join_group_max_attempts, 1, 1000000},
        {"join_group_window_seconds", &join_group_window_seconds, 1, 86400},
    };
    std::pair<const char *, std::string *> texts[] = {
        {"s3_endpoint", &s3_endpoint},
        {"s3_region", &s3_region},
        {"s3_bucket", &s3_bucket},
        {"s3_access_key_id", &s3_access_key_id},
        {"s3_secret_access_key", &s3_secret_access_key},
    };
    for (const auto &[key, value] : changes.items()) {
        bool known = false;
        for (const auto &s : ints) {
            if (key != s.name) {
                continue;
            }
            known = true;
            if (!value.is_number_integer() || value.get<int64_t>() < s.min ||
                value.get<int64_t>() > s.max) {
                throw std::invalid_argument(key + " must be an integer from " +
                                            std::to_string(s.min) + " to " + std::to_string(s.max));
            }
            *s.field = value.get<int64_t>();
        }
        for (auto &[name, field] : texts) {
            if (key != name) {
                continue;
            }
            known = true;
            if (!value.is_string()) {
                throw std::invalid_argument(key + " must be a string");
            }
            *field = value.get<std::string>();
        }
        if (key == "s3_endpoint" && !s3_endpoint.empty() && !startsWith(s3_endpoint, "https://") &&
            !startsWith(s3_endpoint, "http://")) {
            throw std::invalid_argument("s3_endpoint must be an http(s) address");
        }
        if (key == "review_phones") {
            known = true;
            if (!value.is_array()) {
                throw std::invalid_argument("review_phones must be an array of E.164 numbers");
            }
            std::vector<std::string> phones;
            for (const auto &p : value) {
                if (!p.is_string() || normalizePhone(p.get<std::string>()).empty()) {
                    throw std::invalid_argument("review_phones must be an array of E.164 numbers");
                }
                std::string phone(1, '+');
                phones.push_back(phone.append(normalizePhone(p.get<std::string>())));
            }
            review_phones = phones;
        }
        if (!known) {
            throw std::invalid_argument("unknown setting: " + key);
        }
    }
}

} // namespace lv
