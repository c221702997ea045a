// HS256 JSON Web Tokens and random material.
#pragma once

#include "common.h"

#include <optional>

namespace lv {

std::string hmacSha256(std::string_view key, std::string_view data); // raw 32 bytes
std::string sha256(std::string_view data);                           // raw 32 bytes
std::string hexEncode(std::string_view bytes);                       // lower case
bool equalConstantTime(std::string_view a, std::string_view b);

std::string base64UrlEncode(std::string_view data);
std::optional<std::string> base64UrlDecode(std::string_view text);

std::string signJwt(const Json &claims, const std::string &secret);

enum class JwtStatus
{
    Valid,
    Malformed,
    BadAlgorithm,
    BadSignature,
    Expired,
    NotYetValid,
};

struct JwtCheck
{
    JwtStatus status = JwtStatus::Malformed;
    Json claims;
};

JwtCheck verifyJwt(std::string_view token, const std::string &secret, int64_t leewaySeconds);

std::string randomToken(size_t bytes);
std::string randomDigits(size_t count);
std::string randomUuid();

} // namespace lv
