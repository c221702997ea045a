#include "supabase/exceptions.h"
#include "supabase/reply_handler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace supabase;

namespace {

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
    return QStringLiteral("<no exception>");
}

const QPair<QByteArray, QByteArray> jsonType{"Content-Type", "application/json; charset=utf-8"};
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

void ErrorsTest::replyTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rest 406 single")
        << failureText(
               Service::Rest, 406,
               R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"Cannot coerce the result to a single JSON object"})")
        << QStringLiteral(
               "PostgrestException(message: Cannot coerce the result to a single JSON "
               "object, code: PGRST116, details: The result contains 0 rows, hint: null)");
    QTest::newRow("rest details fall back to reason phrase")
        << failureText(
               Service::Rest, 403,
               R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy for table \"members\""})")
        << QStringLiteral("PostgrestException(message: new row violates row-level security policy "
                          "for table \"members\", code: 42501, details: Forbidden, hint: null)");
    QTest::newRow("rest hint kept")
        << failureText(Service::Rest, 400,
                       R"({"code":"P0001","message":"Group is full","hint":"h"})")
        << QStringLiteral("PostgrestException(message: Group is full, code: P0001, details: Bad "
                          "Request, hint: h)");
    QTest::newRow("rest non-JSON body")
        << failureText(Service::Rest, 502, "<html>bad gateway</html>")
        << QStringLiteral("PostgrestException(message: <html>bad gateway</html>, code: 502, "
                          "details: Bad Gateway, hint: null)");
    QTest::newRow("rest gateway without code")
        << failureText(Service::Rest, 401, R"({"message":"No API key found in request"})")
        << QStringLiteral("PostgrestException(message: No API key found in request, code: 401, "
                          "details: Unauthorized, hint: null)");
    QTest::newRow("auth with api version")
        << failureText(Service::Auth, 403,
                       R"({"code":"otp_expired","message":"Token has expired or is invalid"})",
                       {apiVersion, jsonType})
        << QStringLiteral("AuthApiException(message: Token has expired or is invalid, statusCode: "
                          "403, code: otp_expired)");
    QTest::newRow("auth legacy body")
        << failureText(
               Service::Auth, 400,
               R"({"code":400,"error_code":"refresh_token_already_used","msg":"Invalid Refresh Token: Already Used"})")
        << QStringLiteral("AuthApiException(message: Invalid Refresh Token: Already Used, "
                          "statusCode: 400, code: refresh_token_already_used)");
    QTest::newRow("auth oauth style")
        << failureText(Service::Auth, 400, R"({"error":"invalid_grant","error_description":"bad"})")
        << QStringLiteral("AuthApiException(message: bad, statusCode: 400, code: null)");
    QTest::newRow("auth 5xx is retryable")
        << failureText(Service::Auth, 503, "upstream down")
        << QStringLiteral("AuthRetryableFetchException(message: upstream down, statusCode: 503)");
    QTest::newRow("auth empty 4xx body")
        << failureText(Service::Auth, 429, "")
        << QStringLiteral("AuthException(message: Received an empty response with status code "
                          "429, statusCode: 429, code: null)");
    QTest::newRow("function 500 without message")
        << failureText(Service::Functions, 500, "{}", {jsonType}, "POST",
                       "http://h/functions/v1/user-init-currency")
        << QStringLiteral(
               "FunctionException(status: 500, details: {}, reasonPhrase: Internal Server Error)");
    QTest::newRow("function 404 platform body")
        << failureText(Service::Functions, 404,
                       R"({"code":"NOT_FOUND","message":"Requested function was not found"})",
                       {jsonType}, "POST", "http://h/functions/v1/missing")
        << QStringLiteral("FunctionException(status: 404, details: {code: NOT_FOUND, message: "
                          "Requested function was not found}, reasonPhrase: Not Found)");
    QTest::newRow("function text body")
        << failureText(Service::Functions, 410, "gone for good", {{"Content-Type", "text/plain"}},
                       "POST", "http://h/functions/v1/get-test-otp")
        << QStringLiteral("FunctionException(status: 410, details: gone for good, reasonPhrase: "
                          "Gone)");
    QTest::newRow("function broken JSON keeps the text")
        << failureText(Service::Functions, 400, "{oops", {jsonType}, "POST",
                       "http://h/functions/v1/f")
        << QStringLiteral("FunctionException(status: 400, details: {oops, reasonPhrase: Bad "
                          "Request)");
    QTest::newRow("function relay error on 200")
        << failureText(Service::Functions, 200, R"({"message":"relay"})",
                       {jsonType, {"x-relay-error", "true"}}, "POST", "http://h/functions/v1/f")
        << QStringLiteral("FunctionException(status: 200, details: {message: relay}, "
                          "reasonPhrase: OK)");
    QTest::newRow("plain http") << failureText(
                                       Service::Plain, 503, "", {}, "PUT",
                                       "https://store.example.com/bucket/a.jpg?X-Signature=secret")
                                << QStringLiteral(
                                       "HttpException: status code: 503 Service Unavailable (PUT "
                                       "store.example.com/bucket/a.jpg)");
    QTest::newRow("plain http unknown status")
        << failureText(Service::Plain, 599, "", {}, "GET", "http://h/x")
        << QStringLiteral("HttpException: status code: 599 (GET h/x)");
}

void ErrorsTest::replyTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void ErrorsTest::successesPass()
{
    for (const Service service :
         {Service::Rest, Service::Auth, Service::Functions, Service::Plain}) {
        for (const int status : {200, 201, 204, 299})
            QCOMPARE(failureText(service, status, ""), QStringLiteral("<no exception>"));
    }
}

void ErrorsTest::networkTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const QUrl url(QStringLiteral("http://127.0.0.1:54321/rest/v1/groups?phone=eq.%2B49"));
    auto text = [&](QNetworkReply::NetworkError error, const char *qtText) {
        return NetworkException::fromReplyError(error, QString::fromLatin1(qtText), "GET", url)
            .toString();
    };
    QTest::newRow("refused") << text(QNetworkReply::ConnectionRefusedError, "Connection refused")
                             << QStringLiteral(
                                    "SocketException: Connection refused (127.0.0.1:54321)");
    QTest::newRow("host lookup")
        << NetworkException::fromReplyError(QNetworkReply::HostNotFoundError, QString(), "GET",
                                            QUrl(QStringLiteral("https://x.invalid/rest/v1/t")))
               .toString()
        << QStringLiteral("SocketException: Failed host lookup: 'x.invalid'");
    QTest::newRow("unreachable")
        << text(QNetworkReply::TemporaryNetworkFailureError, "whatever")
        << QStringLiteral("SocketException: Network is unreachable (127.0.0.1:54321)");
    QTest::newRow("closed") << text(QNetworkReply::RemoteHostClosedError, "Connection closed")
                            << QStringLiteral("ClientException: Connection closed before full "
                                              "answer was received (127.0.0.1:54321)");
    QTest::newRow("reset") << text(QNetworkReply::UnknownNetworkError, "Connection reset by peer")
                           << QStringLiteral("ClientException: Connection reset by peer "
                                             "(127.0.0.1:54321)");
    QTest::newRow("tls") << NetworkException::fromReplyError(
                                QNetworkReply::SslHandshakeFailedError,
                                QStringLiteral("certificate expired"), "GET",
                                QUrl(QStringLiteral("https://h/rest/v1/t")))
                                .toString()
                         << QStringLiteral("HandshakeException: certificate expired (h:443)");
    QTest::newRow("timeout whole seconds")
        << NetworkException::timeout(std::chrono::seconds(15), "GET", url).toString()
        << QStringLiteral("TimeoutException after 15s: GET /rest/v1/groups");
    QTest::newRow("timeout fraction")
        << NetworkException::timeout(std::chrono::milliseconds(1500), "POST", url).toString()
        << QStringLiteral("TimeoutException after 1.5s: POST /rest/v1/groups");
    QTest::newRow("other") << text(QNetworkReply::ProtocolFailure, "Protocol error")
                           << QStringLiteral("ClientException: Protocol error (127.0.0.1:54321)");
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
    request.url = QUrl(QStringLiteral("http://h/functions/v1/get-test-otp"));
    HttpResponse response;
    response.status = 404;
    response.headers = {jsonType};
    response.body = R"({"message":"no test code","n":[1,2.5,true,null]})";
    try {
        checkReply(Service::Functions, request, response);
        QFAIL("no exception");
    } catch (const FunctionException &error) {
        QCOMPARE(error.status(), 404);
        QCOMPARE(error.details().toObject().value(QStringLiteral("message")).toString(),
                 QStringLiteral("no test code"));
        QVERIFY(error.toString().contains(QStringLiteral("n: [1, 2.5, true, null]")));
    }
}

void ErrorsTest::authStatusAndWhat()
{
    const AuthApiException error(QStringLiteral("m"), QStringLiteral("403"), QStringLiteral("c"));
    QCOMPARE(error.status(), 403);
    QCOMPARE(QByteArray(error.what()), error.toString().toUtf8());
    QCOMPARE(AuthSessionMissingException().toString(),
             QStringLiteral("AuthSessionMissingException(message: Auth session missing!, "
                            "statusCode: 400, code: null)"));
}

void ErrorsTest::dartRendering()
{
    QCOMPARE(dartString(QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QJsonArray{}}}),
             QStringLiteral("{a: 1, b: []}"));
    QCOMPARE(dartString(QJsonValue::Null), QStringLiteral("null"));
    QCOMPARE(dartString(QStringLiteral("x y")), QStringLiteral("x y"));
    QCOMPARE(dartString(-0.25), QStringLiteral("-0.25"));
}

void ErrorsTest::restBodies()
{
    HttpResponse response;
    response.status = 204;
    QVERIFY(decodeRestBody(response).isNull());
    response.status = 200;
    response.body = "3";
    QCOMPARE(decodeRestBody(response).toInt(), 3);
    response.body = R"("x")";
    QCOMPARE(decodeRestBody(response).toString(), QStringLiteral("x"));
    response.body = "[]";
    QVERIFY(decodeRestBody(response).isArray());
    response.body = "1,2";
    QVERIFY_THROWS_EXCEPTION(PostgrestException, decodeRestBody(response));
    response.body = "<html>";
    try {
        (void)decodeRestBody(response);
        QFAIL("no exception");
    } catch (const PostgrestException &error) {
        QCOMPARE(error.toString(), QStringLiteral("PostgrestException(message: <html>, code: 200, "
                                                  "details: OK, hint: null)"));
    }
}

QTEST_GUILESS_MAIN(ErrorsTest)
#include "tst_errors.moc"
