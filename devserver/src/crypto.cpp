#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace lv {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

void randomBytes(unsigned char *buf, size_t n)
{
    if (RAND_bytes(buf, static_cast<int>(n)) != 1) {
        throw std::runtime_error("RAND_bytes failed");
    }
}

} // namespace

std::string hmacSha256(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.data()), data.size(), out, &len)) {
        throw std::runtime_error("HMAC failed");
    }
    return std::string(reinterpret_cast<char *>(out), len);
}

std::string sha256(std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr)) {
        throw std::runtime_error("SHA-256 failed");
    }
    return std::string(reinterpret_cast<char *>(out), len);
}

std::string hexEncode(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool equalConstantTime(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(std::string_view data)
{
    std::string out;
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (data.size() - i == 1) {
        unsigned v = byte(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (data.size() - i == 2) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text)
{
    while (!text.empty() && text.back() == '=') {
        text.remove_suffix(1);
    }
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '-' || c == '+') {
            v = 62;
        } else if (c == '_' || c == '/') {
            v = 63;
        } else {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    if (bits >= 6) {
        return std::nullopt;
    }
    return out;
}

std::string signJwt(const Json &claims, const std::string &secret)
{
    const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = base64UrlEncode(claims.dump());
    const std::string signingInput = header + "." + payload;
    return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

JwtCheck verifyJwt(std::string_view token, const std::string &secret, int64_t leewaySeconds)
{
    JwtCheck check;
    const size_t dot1 = token.find('.');
    const size_t dot2 = dot1 == std::string_view::npos ? dot1 : token.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos) {
        return check;
    }
    auto header = base64UrlDecode(token.substr(0, dot1));
    auto payload = base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1));
    auto signature = base64UrlDecode(token.substr(dot2 + 1));
    Json headerJson;
    if (!header || !payload || !signature || !parseJson(*header, headerJson) ||
        !headerJson.is_object() || !parseJson(*payload, check.claims) ||
        !check.claims.is_object()) {
        return check;
    }
    if (headerJson.value("alg", "") != "HS256") {
        check.status = JwtStatus::BadAlgorithm;
        return check;
    }
    const std::string expected = hmacSha256(secret, token.substr(0, dot2));
    if (signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        check.status = JwtStatus::BadSignature;
        return check;
    }
    const int64_t now = nowSeconds();
    auto number = [&](const char *name, int64_t &out) {
        auto it = check.claims.find(name);
        if (it == check.claims.end()) {
            return false;
        }
        if (!it->is_number()) {
            throw std::invalid_argument(name);
        }
        out = it->get<int64_t>();
        return true;
    };
    try {
        int64_t exp = 0;
        int64_t nbf = 0;
        if (number("exp", exp) && now > exp + leewaySeconds) {
            check.status = JwtStatus::Expired;
            return check;
        }
        if (number("nbf", nbf) && now + leewaySeconds < nbf) {
            check.status = JwtStatus::NotYetValid;
            return check;
        }
    } catch (const std::invalid_argument &) {
        check.status = JwtStatus::Malformed;
        return check;
    }
    check.status = JwtStatus::Valid;
    return check;
}

std::string randomToken(size_t bytes)
{
    std::string buf(bytes, '\0');
    randomBytes(reinterpret_cast<unsigned char *>(buf.data()), bytes);
    return base64UrlEncode(buf);
}

std::string randomDigits(size_t count)
{
    std::string out;
    while (out.size() < count) {
        unsigned char b;
        randomBytes(&b, 1);
        if (b < 250) { // rejection sampling keeps every digit equally likely
            out.push_back(static_cast<char>('0' + b % 10));
        }
    }
    return out;
}

std::string randomUuid()
{
    unsigned char b[16];
    randomBytes(b, sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out.push_back('-');
        }
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 15]);
    }
    return out;
}

} // namespace lv
