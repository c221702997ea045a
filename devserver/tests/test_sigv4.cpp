// The SigV4 signer against AWS's published examples, and the presigned-request check against
// tampered requests. Exits non-zero on the first failing table row.
#include "../src/crypto.h"
#include "../src/sigv4.h"

#include <cstdlib>
#include <functional>
#include <iostream>

using namespace lv;

namespace {

int failures = 0;

void expectEqual(const std::string &what, const std::string &got, const std::string &want)
{
    if (got != want) {
        ++failures;
        std::cerr << "FAIL " << what << "\n  got  " << got << "\n  want " << want << "\n";
    }
}

// AWS's published vectors: the signing-key derivation example, the "get-vanilla" request of the
// SigV4 test suite, and the presigned GET of the S3 query-string authentication page.
void publishedVectors()
{
    expectEqual("signing key (IAM example)",
                hexEncode(sigv4::signingKey("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "20120215",
                                            "us-east-1", "iam")),
                "f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d");

    sigv4::Request vanilla;
    vanilla.method = "GET";
    vanilla.canonicalUri = "/";
    vanilla.headers = {{"host", "example.amazonaws.com"}, {"x-amz-date", "20150830T123600Z"}};
    vanilla.payloadHash = hexEncode(sha256(""));
    const sigv4::Credentials suite{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
                                   "us-east-1", "service"};
    expectEqual("get-vanilla canonical request", sigv4::canonicalRequest(vanilla),
                "GET\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n\n"
                "host;x-amz-date\n"
                "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    expectEqual("get-vanilla signature", sigv4::signature(suite, "20150830T123600Z", vanilla),
                "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");

    const sigv4::Credentials s3{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
                                "us-east-1", "s3"};
    const int64_t may24 = 1369353600; // 2013-05-24T00:00:00Z
    expectEqual("amz date", sigv4::amzDate(may24), "20130524T000000Z");
    const std::string url = sigv4::presignUrl(s3, "GET", "https://examplebucket.s3.amazonaws.com",
                                              "", "test.txt", {}, 86400, may24);
    expectEqual("presigned GET address", url,
                "https://examplebucket.s3.amazonaws.com/test.txt?X-Amz-Algorithm=AWS4-HMAC-SHA256"
                "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
                "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
                "&X-Amz-Signature="
                "aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
    sigv4::Request presigned;
    presigned.method = "GET";
    presigned.canonicalUri = "/test.txt";
    presigned.headers = {{"host", "examplebucket.s3.amazonaws.com"}};
    presigned.query = {
        {"X-Amz-Algorithm", "AWS4-HMAC-SHA256"},
        {"X-Amz-Credential", "AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request"},
        {"X-Amz-Date", "20130524T000000Z"},
        {"X-Amz-Expires", "86400"},
        {"X-Amz-SignedHeaders", "host"}};
    expectEqual("presigned GET signature", sigv4::signature(s3, "20130524T000000Z", presigned),
                "aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
    expectEqual("presigned GET string to sign",
                sigv4::stringToSign("20130524T000000Z", "20130524/us-east-1/s3/aws4_request",
                                    sigv4::canonicalRequest(presigned)),
                "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
                "3bfa292879f6447bbcda7001decf97f4a54dc650c8942174ae0a9121cf58ad04");
    expectEqual("uri encoding", sigv4::uriEncode("a b/ñ~*", false), "a%20b%2F%C3%B1~%2A");
}

struct Parsed
{
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
};

std::string percentDecode(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

Parsed parse(const std::string &url)
{
    const size_t pathStart = url.find('/', url.find("://") + 3);
    const size_t q = url.find('?');
    Parsed p{url.substr(pathStart, q - pathStart), {}};
    for (const auto &pair : split(url.substr(q + 1), '&')) {
        const size_t eq = pair.find('=');
        p.query.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
    }
    return p;
}

// A presigned PUT checked after one change each: only the untouched request passes.
void tamperedRequests()
{
    const sigv4::Credentials creds{"LOCALKEY", "local-secret", "us-east-1", "s3"};
    const int64_t now = 1765000000;
    const std::string url =
        sigv4::presignUrl(creds, "PUT", "http://127.0.0.1:55051/s3", "bucket", "groups/g/a.jpg",
                          {{"content-type", "image/jpeg"}}, 900, now);
    struct Case
    {
        const char *name;
        std::function<void(std::string &method, Parsed &p, std::string &type, std::string &host,
                           int64_t &at)>
            change;
        sigv4::Check want;
    };
    const std::vector<Case> cases = {
        {"untouched", [](auto &, auto &, auto &, auto &, auto &) {}, sigv4::Check::Valid},
        {"at the last second", [](auto &, auto &, auto &, auto &, int64_t &at) { at += 900; },
         sigv4::Check::Valid},
        {"expired", [](auto &, auto &, auto &, auto &, int64_t &at) { at += 901; },
         sigv4::Check::Expired},
        {"other key", [](auto &, Parsed &p, auto &, auto &, auto &) { p.path += "x"; },
         sigv4::Check::BadSignature},
        {"other method", [](std::string &m, auto &, auto &, auto &, auto &) { m = "GET"; },
         sigv4::Check::BadSignature},
        {"other content type",
         [](auto &, auto &, std::string &t, auto &, auto &) { t = "text/html"; },
         sigv4::Check::BadSignature},
        {"other host", [](auto &, auto &, auto &, std::string &h, auto &) { h = "evil:1"; },
         sigv4::Check::BadSignature},
        {"longer expiry",
         [](auto &, Parsed &p, auto &, auto &, auto &) {
             for (auto &[k, v] : p.query) {
                 if (k == "X-Amz-Expires") {
                     v = "9000";
                 }
             }
         },
         sigv4::Check::BadSignature},
        {"flipped signature",
         [](auto &, Parsed &p, auto &, auto &, auto &) {
             for (auto &[k, v] : p.query) {
                 if (k == "X-Amz-Signature") {
                     v[0] = v[0] == 'a' ? 'b' : 'a';
                 }
             }
         },
         sigv4::Check::BadSignature},
        {"no parameters", [](auto &, Parsed &p, auto &, auto &, auto &) { p.query.clear(); },
         sigv4::Check::Missing},
        {"no signature", [](auto &, Parsed &p, auto &, auto &, auto &) { p.query.pop_back(); },
         sigv4::Check::Malformed},
        {"other key id",
         [](auto &, Parsed &p, auto &, auto &, auto &) {
             for (auto &[k, v] : p.query) {
                 if (k == "X-Amz-Credential") {
                     v.replace(0, 8, "OTHERKEY");
                 }
             }
         },
         sigv4::Check::Malformed},
        {"duplicate parameter",
         [](auto &, Parsed &p, auto &, auto &, auto &) { p.query.push_back(p.query.front()); },
         sigv4::Check::Malformed},
    };
    for (const auto &c : cases) {
        std::string method = "PUT";
        Parsed p = parse(url);
        std::string type = "image/jpeg";
        std::string host = "127.0.0.1:55051";
        int64_t at = now;
        c.change(method, p, type, host, at);
        const auto got = sigv4::verifyPresigned(
            creds, method, sigv4::uriEncode(p.path, true), p.query,
            [&](const std::string &name) {
                return name == "host" ? host : name == "content-type" ? type : std::string();
            },
            at);
        if (got != c.want) {
            ++failures;
            std::cerr << "FAIL tampered request: " << c.name << " (check " << static_cast<int>(got)
                      << ", want " << static_cast<int>(c.want) << ")\n";
        }
    }
}

} // namespace

int main()
{
    publishedVectors();
    tamperedRequests();
    if (failures == 0) {
        std::cout << "sigv4: all checks passed\n";
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
