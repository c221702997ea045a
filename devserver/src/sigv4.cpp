#include "sigv4.h"

#include "crypto.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace lv::sigv4 {

namespace {

std::string trimValue(std::string_view v)
{
    // Sequential spaces collapse to one and the ends are trimmed.
    std::string out;
    bool space = false;
    for (char c : v) {
        if (c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) {
            out.push_back(' ');
            space = false;
        }
        out.push_back(c);
    }
    return out;
}

std::string credentialScope(const std::string &date, const Credentials &c)
{
    return date + "/" + c.region + "/" + c.service + "/aws4_request";
}

bool parseInt(const std::string &text, int64_t &out)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Unix time of "YYYYMMDDTHHMMSSZ", or -1.
int64_t parseAmzDate(const std::string &text)
{
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') {
        return -1;
    }
    for (size_t i = 0; i < 15; ++i) {
        if (i != 8 && (text[i] < '0' || text[i] > '9')) {
            return -1;
        }
    }
    std::tm tm{};
    tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(text.substr(6, 2));
    tm.tm_hour = std::stoi(text.substr(9, 2));
    tm.tm_min = std::stoi(text.substr(11, 2));
    tm.tm_sec = std::stoi(text.substr(13, 2));
    return static_cast<int64_t>(timegm(&tm));
}

} // namespace

std::string uriEncode(std::string_view text, bool keepSlash)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string amzDate(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string canonicalRequest(const Request &request)
{
    std::vector<std::pair<std::string, std::string>> query;
    for (const auto &[name, value] : request.query) {
        query.emplace_back(uriEncode(name, false), uriEncode(value, false));
    }
    std::sort(query.begin(), query.end());
    std::string queryText;
    for (const auto &[name, value] : query) {
        queryText += (queryText.empty() ? "" : "&") + name + "=" + value;
    }
    std::string headers;
    std::string signedHeaders;
    for (const auto &[name, value] : request.headers) { // std::map: sorted by name
        headers += name + ":" + trimValue(value) + "\n";
        signedHeaders += (signedHeaders.empty() ? "" : ";") + name;
    }
    return request.method + "\n" + (request.canonicalUri.empty() ? "/" : request.canonicalUri) +
           "\n" + queryText + "\n" + headers + "\n" + signedHeaders + "\n" + request.payloadHash;
}

std::string stringToSign(const std::string &amzDate, const std::string &scope,
                         const std::string &canonicalRequest)
{
    return "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" +
           hexEncode(sha256(canonicalRequest));
}

std::string signingKey(const std::string &secret, const std::string &date,
                       const std::string &region, const std::string &service)
{
    const std::string kDate = hmacSha256("AWS4" + secret, date);
    const std::string kRegion = hmacSha256(kDate, region);
    const std::string kService = hmacSha256(kRegion, service);
    return hmacSha256(kService, "aws4_request");
}

std::string signature(const Credentials &credentials, const std::string &amzDate,
                      const Request &request)
{
    const std::string date = amzDate.substr(0, 8);
    const std::string key =
        signingKey(credentials.secretAccessKey, date, credentials.region, credentials.service);
    return hexEncode(hmacSha256(
        key, stringToSign(amzDate, credentialScope(date, credentials), canonicalRequest(request))));
}

std::string presignUrl(const Credentials &credentials, const std::string &method,
                       const std::string &endpoint, const std::string &bucket,
                       const std::string &key, const std::map<std::string, std::string> &headers,
                       int64_t expiresSeconds, int64_t nowSeconds)
{
    const size_t schemeEnd = endpoint.find("://");
    const size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t pathStart = std::min(endpoint.find('/', hostStart), endpoint.size());
    const std::string host = endpoint.substr(hostStart, pathStart - hostStart);
    const std::string prefix = endpoint.substr(pathStart);

    Request request;
    request.method = method;
    request.canonicalUri =
        uriEncode(prefix + (bucket.empty() ? "" : "/" + bucket) + "/" + key, true);
    request.headers = headers;
    request.headers["host"] = host;
    const std::string date = amzDate(nowSeconds);
    std::string signedHeaders;
    for (const auto &[name, value] : request.headers) {
        signedHeaders += (signedHeaders.empty() ? "" : ";") + name;
    }
    request.query = {
        {"X-Amz-Algorithm", "AWS4-HMAC-SHA256"},
        {"X-Amz-Credential",
         credentials.accessKeyId + "/" + credentialScope(date.substr(0, 8), credentials)},
        {"X-Amz-Date", date},
        {"X-Amz-Expires", std::to_string(expiresSeconds)},
        {"X-Amz-SignedHeaders", signedHeaders},
    };
    std::string url = endpoint.substr(0, pathStart) + request.canonicalUri + "?";
    std::vector<std::pair<std::string, std::string>> sorted = request.query;
    std::sort(sorted.begin(), sorted.end());
    for (const auto &[name, value] : sorted) {
        url += uriEncode(name, false) + "=" + uriEncode(value, false) + "&";
    }
    return url + "X-Amz-Signature=" + signature(credentials, date, request);
}

Check verifyPresignedWith(const Credentials &credentials, const std::string &method,
                          const std::string &canonicalUri,
                          const std::vector<std::pair<std::string, std::string>> &query,
                          const std::map<std::string, std::string> &headers, int64_t nowSeconds)
{
    std::map<std::string, std::string> params;
    Request request;
    request.method = method;
    request.canonicalUri = canonicalUri;
    for (const auto &[name, value] : query) {
        if (params.count(name)) {
            return Check::Malformed;
        }
        params[name] = value;
        if (name != "X-Amz-Signature") {
            request.query.emplace_back(name, value);
        }
    }
    static const char *required[] = {"X-Amz-Algorithm", "X-Amz-Credential",    "X-Amz-Date",
                                     "X-Amz-Expires",   "X-Amz-SignedHeaders", "X-Amz-Signature"};
    size_t present = 0;
    for (const char *name : required) {
        present += params.count(name);
    }
    if (present == 0) {
        return Check::Missing;
    }
    if (present != std::size(required) || params["X-Amz-Algorithm"] != "AWS4-HMAC-SHA256") {
        return Check::Malformed;
    }
    const int64_t signedAt = parseAmzDate(params["X-Amz-Date"]);
    int64_t expires = 0;
    if (signedAt < 0 || !parseInt(params["X-Amz-Expires"], expires) || expires < 1 ||
        expires > 604800) {
        return Check::Malformed;
    }
    const std::string date = params["X-Amz-Date"].substr(0, 8);
    if (params["X-Amz-Credential"] !=
        credentials.accessKeyId + "/" + credentialScope(date, credentials)) {
        return Check::Malformed;
    }
    // The host is always signed; a request without it in the list cannot be checked.
    if (!headers.count("host")) {
        return Check::Malformed;
    }
    if (nowSeconds > signedAt + expires) {
        return Check::Expired;
    }
    request.headers = headers;
    const std::string expected = signature(credentials, params["X-Amz-Date"], request);
    return equalConstantTime(expected, params["X-Amz-Signature"]) ? Check::Valid
                                                                  : Check::BadSignature;
}

} // namespace lv::sigv4
