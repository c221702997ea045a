// Small helpers shared by every part of the server.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lv {

using Json = nlohmann::ordered_json;

// Thrown by request handlers to answer with a given status and JSON body.
struct HttpError
{
    int status;
    Json body;
    std::vector<std::pair<std::string, std::string>> headers = {};
};

void sendJson(httplib::Response &res, int status, const Json &body,
              const std::string &contentType = "application/json; charset=utf-8");
void sendError(httplib::Response &res, const HttpError &error);

std::string toLower(std::string s);
std::string trim(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);
bool startsWith(std::string_view s, std::string_view prefix);

int64_t nowSeconds();
std::string isoTime(int64_t unixSeconds);

// Deepest nesting of arrays and objects a request may carry. Dumping and copying JSON recurse,
// so deeper text is refused before it is parsed; every call the client makes needs a few levels.
constexpr int kMaxJsonDepth = 64;

// Whether JSON text nests arrays and objects deeper than kMaxJsonDepth (a scan of the text, no
// parse, so it is safe on any input).
bool jsonTooDeep(std::string_view text);

// Parses JSON text; false when it is malformed or too deep (no exceptions for client input).
bool parseJson(const std::string &text, Json &out);

// The string under key, or "" when absent or not a string.
std::string stringField(const Json &object, const char *key);

// E.164 digits without "+" (as the auth service stores them), or "" when the text is no phone.
std::string normalizePhone(std::string_view raw);

void logLine(const std::string &line);

} // namespace lv
