// AWS Signature Version 4: query-string presigning of object-store requests and its check, the
// form S3-compatible stores (Backblaze B2 among them) accept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lv::sigv4 {

struct Credentials
{
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string region;
    std::string service = "s3";
};

// One request as the signer sees it. Header names are lower case; values are trimmed.
struct Request
{
    std::string method;
    std::string canonicalUri; // the path, each segment percent-encoded once
    std::vector<std::pair<std::string, std::string>> query; // decoded names and values
    std::map<std::string, std::string> headers;             // the signed headers only
    std::string payloadHash = "UNSIGNED-PAYLOAD";
};

// RFC 3986 encoding as SigV4 wants it: only A-Z a-z 0-9 - . _ ~ stay, and "/" when asked.
std::string uriEncode(std::string_view text, bool keepSlash);
// "20130524T000000Z" of a Unix time.
std::string amzDate(int64_t unixSeconds);

std::string canonicalRequest(const Request &request);
std::string stringToSign(const std::string &amzDate, const std::string &scope,
                         const std::string &canonicalRequest);
std::string signingKey(const std::string &secret, const std::string &date,
                       const std::string &region, const std::string &service);
// Hex signature of a request signed at amzDate.
std::string signature(const Credentials &credentials, const std::string &amzDate,
                      const Request &request);

// A presigned address: endpoint (scheme://host[:port][/prefix]) + "/" + bucket + "/" + key (no
// bucket segment when the bucket is empty: virtual-hosted addresses name it in the host), with
// the given headers (e.g. content-type) signed along with the host.
std::string presignUrl(const Credentials &credentials, const std::string &method,
                       const std::string &endpoint, const std::string &bucket,
                       const std::string &key, const std::map<std::string, std::string> &headers,
                       int64_t expiresSeconds, int64_t nowSeconds);

enum class Check
{
    Valid,
    Missing,      // no presigning parameters
    Malformed,    // parameters present but unreadable, or for another key id or scope
    Expired,      // past X-Amz-Date + X-Amz-Expires
    BadSignature, // anything signed differs (path, method, headers, parameters)
};

// Checks a presigned request. `query` holds the decoded parameters as sent; `header` answers a
// request header by lower-case name ("" when absent).
template<typename HeaderLookup>
Check verifyPresigned(const Credentials &credentials, const std::string &method,
                      const std::string &canonicalUri,
                      const std::vector<std::pair<std::string, std::string>> &query,
                      HeaderLookup header, int64_t nowSeconds);

Check verifyPresignedWith(const Credentials &credentials, const std::string &method,
                          const std::string &canonicalUri,
                          const std::vector<std::pair<std::string, std::string>> &query,
                          const std::map<std::string, std::string> &headers, int64_t nowSeconds);

template<typename HeaderLookup>
Check verifyPresigned(const Credentials &credentials, const std::string &method,
                      const std::string &canonicalUri,
                      const std::vector<std::pair<std::string, std::string>> &query,
                      HeaderLookup header, int64_t nowSeconds)
{
    std::map<std::string, std::string> headers;
    for (const auto &[name, value] : query) {
        if (name != "X-Amz-SignedHeaders") {
            continue;
        }
        size_t start = 0;
        while (start <= value.size()) {
            const size_t end = std::min(value.find(';', start), value.size());
            const std::string h = value.substr(start, end - start);
            if (!h.empty()) {
                headers[h] = header(h);
            }
            start = end + 1;
        }
    }
    return verifyPresignedWith(credentials, method, canonicalUri, query, headers, nowSeconds);
}

} // namespace lv::sigv4
