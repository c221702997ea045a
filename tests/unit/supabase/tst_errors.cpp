/*
 * Pins down the exact text that failures turn into: HTTP replies from the different services,
 * transport errors and timeouts, plus the decoding of REST bodies. Requests and responses are
 * built by hand, without a server, and handed to checkReply, decodeRestBody or the
 * NetworkException factories. The two table-driven tests compute the actual text while their rows
 * are being built, so their test functions only compare strings. The table rows compare whole
 * strings, so a change in wording, punctuation or field order of a toString fails here.
 */
#include "supabase/exceptions.h"
#include "supabase/reply_handler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace supabase;

namespace {

// Runs checkReply on a hand-made exchange and returns the text of whatever it throws. Catching the
// base class by reference avoids slicing, so one helper serves the exceptions of all services. If
// nothing is thrown, a marker text comes back, which makes a missing failure show up as a mismatch
// instead of a pass.
QString failureText(Service service, int status, const QByteArray &body,
                    QList<QPair<QByteArray, QByteArray>> headers = {},
                    const QByteArray &method = "GET",
                    const char *url = "http://127.0.0.1:54321/rest/v1/groups?id=eq.1")
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(QString::fromLatin1(url));
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.headers = std::move(headers);
    try {
        checkReply(service, request, response);
    } catch (const Exception &error) {
        return error.toString();
    }
    return u"<no exception>"_s;
}

const QPair<QByteArray, QByteArray> jsonType{"Content-Type", "application/json; charset=utf-8"};
// The Auth row that sends this header takes its printed code from "code"; the legacy row without
// it takes the code from "error_code".
const QPair<QByteArray, QByteArray> apiVersion{"X-Supabase-Api-Version", "2024-01-01"};

} // namespace

class ErrorsTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replyTexts_data();
    void replyTexts();
    void successesPass();
    void networkTexts_data();
    void networkTexts();
    void functionExceptionAccessors();
    void authStatusAndWhat();
    void dartRendering();
    void restBodies();
};

// The cells of a row must be streamed in the order of the columns, actual before expected. Each
// failureText call throws and catches while the table is built, so a row's name appears only once
// the comparison runs.
void ErrorsTest::replyTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rest 406 single")
        << failureText(
               Service::Rest, 406,
               R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"Cannot coerce the result to a single JSON object"})")
        << u"PostgrestException(message: Cannot coerce the result to a single JSON "
           "object, code: PGRST116, details: The result contains 0 rows, hint: null)"_s;
    // A null "details" is replaced by the reason phrase of the status, here Forbidden for 403,
    // while a null "hint" is printed as null.
    QTest::newRow("rest details fall back to reason phrase")
        << failureText(
               Service::Rest, 403,
               R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy for table \"members\""})")
        << u"PostgrestException(message: new row violates row-level security policy "
           "for table \"members\", code: 42501, details: Forbidden, hint: null)"_s;
    // "details" is absent here rather than null and gets the same treatment: 400 gives Bad
    // Request.
    QTest::newRow("rest hint kept")
        << failureText(Service::Rest, 400,
                       R"({"code":"P0001","message":"Group is full","hint":"h"})")
        << u"PostgrestException(message: Group is full, code: P0001, details: Bad "
           "Request, hint: h)"_s;
    // A body that is not JSON becomes the message unchanged, and the status stands in for the
    // code.
    QTest::newRow("rest non-JSON body")
        << failureText(Service::Rest, 502, "<html>bad gateway</html>")
        << u"PostgrestException(message: <html>bad gateway</html>, code: 502, "
           "details: Bad Gateway, hint: null)"_s;
    QTest::newRow("rest gateway without code")
        << failureText(Service::Rest, 401, R"({"message":"No API key found in request"})")
        << u"PostgrestException(message: No API key found in request, code: 401, "
           "details: Unauthorized, hint: null)"_s;
    QTest::newRow("auth with api version")
        << failureText(Service::Auth, 403,
                       R"({"code":"otp_expired","message":"Token has expired or is invalid"})",
                       {apiVersion, jsonType})
        << u"AuthApiException(message: Token has expired or is invalid, statusCode: "
           "403, code: otp_expired)"_s;
    // "code" repeats the numeric status in this shape, so it must not be printed as the error
    // code; that comes from "error_code" and the message from "msg".
    QTest::newRow("auth legacy body")
        << failureText(
               Service::Auth, 400,
               R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})")
        << u"AuthApiException(message: Invalid Refresh Token: Already Used, "
           "statusCode: 400, code: refresh_token_already_used)"_s;
    // "error_description" becomes the message, but "error" is not promoted to a code, which stays
    // null.
    QTest::newRow("auth oauth style")
        << failureText(Service::Auth, 400, R"({"error":"invalid_grant","error_description":"bad"})")
        << u"AuthApiException(message: bad, statusCode: 400, code: null)"_s;
    // A 5xx selects a different type, so callers can tell by class that a retry may help. Its text
    // has no code field.
    QTest::newRow("auth 5xx is retryable")
        << failureText(Service::Auth, 503, "upstream down")
        << u"AuthRetryableFetchException(message: upstream down, statusCode: 503)"_s;
    // With no body to read, the message is made from the status and the type is AuthException, not
    // AuthApiException.
    QTest::newRow("auth empty 4xx body")
        << failureText(Service::Auth, 429, "")
        << u"AuthException(message: Received an empty response with status code "
           "429, statusCode: 429, code: null)"_s;
    // The response carries no reason phrase of its own, so the phrase printed here is derived from
    // the status number.
    QTest::newRow("function 500 without message")
        << failureText(Service::Functions, 500, "{}", {jsonType}, "POST",
                       "http://h/functions/v1/user-init-currency")
        << u"FunctionException(status: 500, details: {}, reasonPhrase: Internal Server Error)"_s;
    // The parsed body is rendered as a Dart map, without quotes around keys or strings.
    QTest::newRow("function 404 platform body")
        << failureText(Service::Functions, 404,
                       R"({"code":"NOT_FOUND","message":"Requested function was not found"})",
                       {jsonType}, "POST", "http://h/functions/v1/missing")
        << u"FunctionException(status: 404, details: {code: NOT_FOUND, message: "
           "Requested function was not found}, reasonPhrase: Not Found)"_s;
    QTest::newRow("function text body")
        << failureText(Service::Functions, 410, "gone for good", {{"Content-Type", "text/plain"}},
                       "POST", "http://h/functions/v1/get-test-otp")
        << u"FunctionException(status: 410, details: gone for good, reasonPhrase: "
           "Gone)"_s;
    // The header promises JSON but the body does not parse, so details holds the raw text. The
    // unmatched brace in the expected string is therefore correct.
    QTest::newRow("function broken JSON keeps the text")
        << failureText(Service::Functions, 400, "{oops", {jsonType}, "POST",
                       "http://h/functions/v1/f")
        << u"FunctionException(status: 400, details: {oops, reasonPhrase: Bad "
           "Request)"_s;
    // The x-relay-error header alone turns a 200 into a failure, so the status is not enough to
    // decide success for functions.
    QTest::newRow("function relay error on 200")
        << failureText(Service::Functions, 200, R"({"message":"relay"})",
                       {jsonType, {"x-relay-error", "true"}}, "POST", "http://h/functions/v1/f")
        << u"FunctionException(status: 200, details: {message: relay}, "
           "reasonPhrase: OK)"_s;
    // The query of a presigned URL can hold a signature, so the text must stop at the path and
    // drop everything from the question mark on.
    QTest::newRow("plain http") << failureText(
                                       Service::Plain, 503, "", {}, "PUT",
                                       "https://store.example.com/bucket/a.jpg?X-Signature=secret")
                                << u"HttpException: status code: 503 Service Unavailable (PUT "
                                   "store.example.com/bucket/a.jpg)"_s;
    // 599 has no standard reason phrase; the text must then go straight from the number to the
    // parenthesis, without a double space.
    QTest::newRow("plain http unknown status")
        << failureText(Service::Plain, 599, "", {}, "GET", "http://h/x")
        << u"HttpException: status code: 599 (GET h/x)"_s;
}

void ErrorsTest::replyTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// Uses the marker from failureText to show that checkReply does not throw. 299 is the upper edge
// of the 2xx range, and the empty body must not count as a failure for any of the four services.
void ErrorsTest::successesPass()
{
    for (const Service service :
         {Service::Rest, Service::Auth, Service::Functions, Service::Plain}) {
        for (const int status : {200, 201, 204, 299})
            QCOMPARE(failureText(service, status, ""), u"<no exception>"_s);
    }
}

void ErrorsTest::networkTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const QUrl url(u"http://127.0.0.1:54321/rest/v1/groups?phone=eq.%2B49"_s);
    // Fixes the method and URL for most rows. The URL filters on a phone number, and none of the
    // expected texts contain it: only host and port, or the path, may appear.
    auto text = [&](QNetworkReply::NetworkError error, const char *qtText) {
        return NetworkException::fromReplyError(error, QString::fromLatin1(qtText), "GET", url)
            .toString();
    };
    QTest::newRow("refused") << text(QNetworkReply::ConnectionRefusedError, "Connection refused")
                             << u"SocketException: Connection refused (127.0.0.1:54321)"_s;
    // Qt's text is empty here; the host name in the message has to come from the URL.
    QTest::newRow("host lookup") << NetworkException::fromReplyError(
                                        QNetworkReply::HostNotFoundError, QString(), "GET",
                                        QUrl(u"https://x.invalid/rest/v1/t"_s))
                                        .toString()
                                 << u"SocketException: Failed host lookup: 'x.invalid'"_s;
    // The text from Qt is replaced by fixed wording for this error, hence the throwaway argument.
    QTest::newRow("unreachable") << text(QNetworkReply::TemporaryNetworkFailureError, "whatever")
                                 << u"SocketException: Network is unreachable (127.0.0.1:54321)"_s;
    QTest::newRow("closed") << text(QNetworkReply::RemoteHostClosedError, "Connection closed")
                            << u"ClientException: Connection closed before full "
                               "answer was received (127.0.0.1:54321)"_s;
    // UnknownNetworkError says nothing about the cause, so the text from Qt is kept as it is.
    QTest::newRow("reset") << text(QNetworkReply::UnknownNetworkError, "Connection reset by peer")
                           << u"ClientException: Connection reset by peer "
                              "(127.0.0.1:54321)"_s;
    // The URL names no port, so 443 is filled in from the https scheme.
    QTest::newRow("tls") << NetworkException::fromReplyError(QNetworkReply::SslHandshakeFailedError,
                                                             u"certificate expired"_s, "GET",
                                                             QUrl(u"https://h/rest/v1/t"_s))
                                .toString()
                         << u"HandshakeException: certificate expired (h:443)"_s;
    // Durations are printed in seconds without trailing zeros: 15 s gives 15s, and 1500 ms in the
    // next row gives 1.5s. Timeouts name method and path instead of the host.
    QTest::newRow("timeout whole seconds")
        << NetworkException::timeout(std::chrono::seconds(15), "GET", url).toString()
        << u"TimeoutException after 15s: GET /rest/v1/groups"_s;
    QTest::newRow("timeout fraction")
        << NetworkException::timeout(std::chrono::milliseconds(1500), "POST", url).toString()
        << u"TimeoutException after 1.5s: POST /rest/v1/groups"_s;
    QTest::newRow("other") << text(QNetworkReply::ProtocolFailure, "Protocol error")
                           << u"ClientException: Protocol error (127.0.0.1:54321)"_s;
}

void ErrorsTest::networkTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void ErrorsTest::functionExceptionAccessors()
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(u"http://h/functions/v1/get-test-otp"_s);
    HttpResponse response;
    response.status = 404;
    response.headers = {jsonType};
    response.body = R"({"message":"no test code","n":[1,2.5,true,null]})";
    try {
        checkReply(Service::Functions, request, response);
        // Without this line a checkReply that returned normally would let the test pass with
        // nothing checked.
        QFAIL("no exception");
    } catch (const FunctionException &error) {
        QCOMPARE(error.status(), 404);
        QCOMPARE(error.details().toObject().value(u"message"_s).toString(), u"no test code"_s);
        // JSON numbers are doubles in Qt, yet 1 must print as 1 and not 1.0, next to 2.5 with its
        // fraction.
        QVERIFY(error.toString().contains(u"n: [1, 2.5, true, null]"_s));
    }
}

void ErrorsTest::authStatusAndWhat()
{
    // The status goes in as text and comes out of status() as an integer.
    const AuthApiException error(u"m"_s, u"403"_s, u"c"_s);
    QCOMPARE(error.status(), 403);
    QCOMPARE(QByteArray(error.what()), error.toString().toUtf8());
    QCOMPARE(AuthSessionMissingException().toString(),
             u"AuthSessionMissingException(message: Auth session missing!, "
             "statusCode: 400, code: null)"_s);
}

void ErrorsTest::dartRendering()
{
    // QJsonObject keeps its keys sorted, so the rendered order is stable whatever the insertion
    // order.
    QCOMPARE(dartString(QJsonObject{{u"a"_s, 1}, {u"b"_s, QJsonArray{}}}), u"{a: 1, b: []}"_s);
    QCOMPARE(dartString(QJsonValue::Null), u"null"_s);
    // A top-level string is rendered bare, without quotes.
    QCOMPARE(dartString(u"x y"_s), u"x y"_s);
    QCOMPARE(dartString(-0.25), u"-0.25"_s);
}

void ErrorsTest::restBodies()
{
    HttpResponse response;
    response.status = 204;
    // An empty 204 body decodes to null instead of raising a parse error.
    QVERIFY(decodeRestBody(response).isNull());
    response.status = 200;
    // A REST body may be a bare number or string, not only an array or object.
    response.body = "3";
    QCOMPARE(decodeRestBody(response).toInt(), 3);
    response.body = R"("x")";
    QCOMPARE(decodeRestBody(response).toString(), u"x"_s);
    response.body = "[]";
    QVERIFY(decodeRestBody(response).isArray());
    // "1,2" would be valid between array brackets, but it is not one JSON value and must be
    // rejected.
    response.body = "1,2";
    QVERIFY_THROWS_EXCEPTION(PostgrestException, decodeRestBody(response));
    response.body = "<html>";
    // Even with status 200 an unreadable body is a PostgrestException, and code and details then
    // come from the status: 200 and OK.
    try {
        (void)decodeRestBody(response);
        QFAIL("no exception");
    } catch (const PostgrestException &error) {
        QCOMPARE(error.toString(), u"PostgrestException(message: <html>, code: 200, "
                                   "details: OK, hint: null)"_s);
    }
}

QTEST_GUILESS_MAIN(ErrorsTest)
#include "tst_errors.moc"
