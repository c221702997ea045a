#include "common.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

namespace lv {

void sendJson(httplib::Response &res, int status, const Json &body, const std::string &contentType)
{
    res.status = status;
    // Error texts echo request text, which need not be valid UTF-8.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), contentType.c_str());
}

void sendError(httplib::Response &res, const HttpError &error)
{
    for (const auto &[name, value] : error.headers) {
        res.set_header(name.c_str(), value);
    }
    sendJson(res, error.status, error.body);
}

std::string toLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string isoTime(int64_t unixSeconds)
{
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

bool jsonTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool parseJson(const std::string &text, Json &out)
{
    if (jsonTooDeep(text)) {
        out = Json(Json::value_t::discarded);
        return false;
    }
    out = Json::parse(text, nullptr, false);
    return !out.is_discarded();
}

std::string stringField(const Json &object, const char *key)
{
    if (!object.is_object()) {
        return {};
    }
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string normalizePhone(std::string_view raw)
{
    std::string digits;
    for (char c : raw) {
        if (c == ' ') {
            continue;
        }
        digits.push_back(c);
    }
    if (!digits.empty() && digits[0] == '+') {
        digits.erase(0, 1);
    }
    if (digits.size() < 2 || digits.size() > 15 || digits[0] < '1' || digits[0] > '9') {
        return {};
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return {};
        }
    }
    return digits;
}

void logLine(const std::string &line)
{
    // Lines carry request text: control and non-ASCII bytes are escaped so that no request can
    // forge or garble log lines.
    std::string safe;
    for (unsigned char ch : line) {
        if (ch < 0x20 || ch >= 0x7f) {
            static const char hex[] = "0123456789abcdef";
            safe += "\\x";
            safe += hex[ch >> 4];
            safe += hex[ch & 15];
        } else {
            safe += static_cast<char>(ch);
        }
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << isoTime(nowSeconds()) << ' ' << safe << std::endl;
}

} // namespace lv
