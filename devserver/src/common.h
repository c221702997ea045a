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

// Parses JSON text; false when it is malformed (no exceptions for client input).
bool parseJson(const std::string &text, Json &out);

// The string under key, or "" when absent or not a string.
std::string stringField(const Json &object, const char *key);

// E.164 digits without "+" (as the auth service stores them), or "" when the text is no phone.
std::string normalizePhone(std::string_view raw);

void logLine(const std::string &line);

} // namespace lv
