/*
 * Runs a Client against a ScriptedServer in the same process and checks both ends of the exchange:
 * what the server recorded, and the value or failure text the caller gets. A typical test installs
 * a handler that scripts the reply, points a client at the server's base URL and blocks in wait
 * until the task ends. The server is declared before the client, so a client on the stack is
 * destroyed first. Hanging and dropped replies drive the timeout, cancellation and teardown cases.
 */
#include "scripted_server.h"
#include "supabase/client.h"
#include "supabase/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "coro_wait.h"

using namespace Qt::StringLiterals;

using namespace supabase;

namespace {

ClientOptions optionsFor(const QByteArray &baseUrl)
{
    ClientOptions options;
    options.url = QUrl::fromEncoded(baseUrl);
    options.anonKey = u"anon-key"_s;
    // Token refresh is off so that no request of the client's own can turn up among the recorded
    // ones, which tests count and index.
    options.autoRefreshToken = false;
    return options;
}

// Waits for the task, drops its result and returns the text of a supabase exception. Other
// exception types pass through and fail the test; a task that succeeds gives the marker text,
// which matches no expected failure.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (const Exception &error) {
        return error.toString();
    }
    return u"<no exception>"_s;
}

} // namespace

class HttpTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restRequestOnTheWire();
    void noContentIsNull();
    void connectionRefused();
    void timeoutWhenServerNeverAnswers();
    void droppedConnection();
    void cancellation();
    void multipartWithProgress();
    void functionAnswers();
    void plainRequestsGetNoServiceHeaders();
    void clientDestroyedMidRequest();
};

void HttpTest::restRequestOnTheWire()
{
    ScriptedServer server;
    server.setHandler([](const auto &) { return ScriptedServer::json(200, R"([{"n":1}])"); });
    Client client(optionsFor(server.baseUrl()));
    const QJsonValue rows = wait(client.from(u"users"_s)
                                     .select()
                                     .eq(u"phone"_s, u"+4917612345678"_s)
                                     .inFilter(u"id"_s, {u"a,b"_s})
                                     .execute());
    QCOMPARE(rows.toArray().first().toObject().value(u"n"_s).toInt(), 1);
    QCOMPARE(server.requests().size(), 1);
    const auto &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    // A select without columns is sent as *, encoded %2A. The plus of the phone number must become
    // %2B, as a bare plus can be read as a space. The value a,b contains the list separator, so it
    // is quoted: in.("a,b") before encoding.
    QCOMPARE(request.target, QByteArray("/rest/v1/users?select=%2A&phone=eq.%2B4917612345678&id="
                                        "in.%28%22a%2Cb%22%29"));
    QCOMPARE(request.headers.value("apikey"), QByteArray("anon-key"));
    // No user is signed in, so the anon key doubles as the bearer token.
    QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer anon-key"));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("supabase-qt/1.0"));
    QCOMPARE(request.headers.value("x-client-info"), QByteArray("supabase-qt/1.0"));
    // That media type asks for a single object instead of an array, so a list query must not send
    // it. A missing Accept header is fine too.
    QVERIFY(!request.headers.contains("accept") ||
            request.headers.value("accept") != "application/vnd.pgrst.object+json");
}

void HttpTest::noContentIsNull()
{
    ScriptedServer server;
    server.setHandler([](const auto &) {
        return ScriptedServer::Reply{204, {}, {}, false, false};
    });
    Client client(optionsFor(server.baseUrl()));
    const QJsonValue result = wait(client.rpc(u"touch"_s).execute());
    QVERIFY(result.isNull());
    // A call without arguments still posts an empty JSON object, not an empty body.
    QCOMPARE(server.requests().first().body, QByteArray("{}"));
    QCOMPARE(server.requests().first().headers.value("content-type"),
             QByteArray("application/json"));
}

void HttpTest::connectionRefused()
{
    quint16 port = 0;
    {
        // Listening without a port number lets the system pick a free one. The probe closes at the
        // end of this block, which leaves a port where nobody listens and the connection is
        // refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Client client(optionsFor("http://127.0.0.1:" + QByteArray::number(port)));
    QCOMPARE(failureOf(client.from(u"groups"_s).execute()),
             u"SocketException: Connection refused (127.0.0.1:%1)"_s.arg(port));
}

void HttpTest::timeoutWhenServerNeverAnswers()
{
    ScriptedServer server;
    server.setHandler([](const auto &) {
        ScriptedServer::Reply reply;
        reply.hang = true;
        return reply;
    });
    ClientOptions options = optionsFor(server.baseUrl());
    // Connect and send limits are long: the receive limit is the one that must fire.
    options.timeouts = {std::chrono::seconds(20), std::chrono::seconds(20),
                        std::chrono::milliseconds(300)};
    Client client(options);
    // The filter adds a query to the URL, but the text shows only the path. 300 ms prints as 0.3s.
    QCOMPARE(failureOf(client.from(u"groups"_s).eq(u"x"_s, 1).execute()),
             u"TimeoutException after 0.3s: GET /rest/v1/groups"_s);
    // One recorded request shows that the timed-out call was not repeated.
    QCOMPARE(server.requests().size(), 1);
    // With a body the silence after the upload is the receive phase too.
    QCOMPARE(failureOf(client.rpc(u"slow"_s, {{u"p"_s, QString(100000, u'x')}}).execute()),
             u"TimeoutException after 0.3s: POST /rest/v1/rpc/slow"_s);

    HttpRequest request;
    request.url = QUrl::fromEncoded(server.baseUrl() + "/functions/v1/slow");
    // Limits set on the request win over those of the client: the text must say 1s, not 0.3s.
    request.timeouts =
        Timeouts{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(1)};
    QCOMPARE(failureOf(client.http().send(request)),
             u"TimeoutException after 1s: GET /functions/v1/slow"_s);
}

void HttpTest::droppedConnection()
{
    ScriptedServer server;
    server.setHandler([](const auto &) {
        ScriptedServer::Reply reply;
        reply.drop = true;
        return reply;
    });
    Client client(optionsFor(server.baseUrl()));
    const QString text = failureOf(client.from(u"groups"_s).execute());
    // Only the start is compared, because the rest of the wording depends on how the drop is
    // reported. What matters is that a connection lost after it was made is not reported as a
    // SocketException.
    QVERIFY2(text.startsWith(u"ClientException: Connection"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"SocketException"_s), qPrintable(text));
}

void HttpTest::cancellation()
{
    ScriptedServer server;
    server.setHandler([](const auto &) {
        ScriptedServer::Reply reply;
        reply.hang = true;
        return reply;
    });
    Client client(optionsFor(server.baseUrl()));
    // The lambda and the request each hold a copy of this token. The copies must share one state,
    // or cancelling through the lambda's copy would not reach the request.
    const CancelToken token;
    // Cancelling only once the server has seen the request makes sure it is in flight, not still
    // waiting to be sent.
    connect(&server, &ScriptedServer::requestReceived, this, [token] { token.cancel(); });
    HttpRequest request;
    request.url = QUrl::fromEncoded(server.baseUrl() + "/upload/a");
    request.cancel = token;
    QCOMPARE(failureOf(client.http().send(request)), u"CancelledException: GET /upload/a"_s);
    QVERIFY(token.isCancelled());

    // An already cancelled token sends nothing.
    QCOMPARE(failureOf(client.http().send(request)), u"CancelledException: GET /upload/a"_s);
    QCOMPARE(server.requests().size(), 1);
}

void HttpTest::multipartWithProgress()
{
    // No handler is installed, so the server's default reply answers; the test relies on it having
    // status 200.
    ScriptedServer server;
    Client client(optionsFor(server.baseUrl()));
    MultipartForm form;
    form.addField(u"group_id"_s, u"g-1"_s);
    const QByteArray image(300 * 1024, 'z');
    form.addFile(u"file"_s, u"photo.jpg"_s, "image/jpeg", image);
    QList<QPair<qint64, qint64>> progress;
    FunctionOptions options;
    options.multipart = form;
    // The callback writes to a local by reference. That holds because wait does not return before
    // the call is finished.
    options.onSendProgress = [&progress](qint64 sent, qint64 total) {
        progress.append({sent, total});
    };
    const FunctionResponse response = wait(client.invoke(u"watermark-upload"_s, options));
    QCOMPARE(response.status, 200);

    const auto &request = server.requests().first();
    QCOMPARE(request.target, QByteArray("/functions/v1/watermark-upload"));
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    // The blank line ends the part's headers, so this checks that the value follows them directly.
    QVERIFY(request.body.contains("name=\"group_id\"\r\n\r\ng-1\r\n"));
    QVERIFY(request.body.contains("name=\"file\"; filename=\"photo.jpg\""));
    QVERIFY(request.body.contains(image));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first, progress.last().second);
    // The total covers the whole encoded body, with boundaries and part headers, so it is larger
    // than the 307200 bytes of the image alone.
    QCOMPARE(progress.last().second, qint64(request.body.size()));
}

void HttpTest::functionAnswers()
{
    ScriptedServer server;
    // One handler serves the three calls below, choosing the reply by the end of the path: plain
    // text, broken JSON or, for other names, a valid object.
    server.setHandler([](const ScriptedServer::Request &request) {
        if (request.target.endsWith("/text")) {
            ScriptedServer::Reply reply;
            reply.headers.append(
                {QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")});
            reply.body = "hello";
            return reply;
        }
        if (request.target.endsWith("/broken"))
            return ScriptedServer::json(200, "{nope");
        return ScriptedServer::json(200, R"({"ok":true})");
    });
    Client client(optionsFor(server.baseUrl()));
    const FunctionResponse json = wait(client.invoke(u"client-context-write"_s));
    QCOMPARE(json.data.toObject().value(u"ok"_s).toBool(), true);
    // The checks on this reference come before the next invoke, which records another request and
    // could move the stored ones.
    const auto &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("{}"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer anon-key"));

    // A string body is sent raw as text/plain, without JSON quotes, and a text/plain answer comes
    // back as a string.
    QCOMPARE(wait(client.invoke(u"text"_s, {.body = u"hi"_s})).data.toString(), u"hello"_s);
    QCOMPARE(server.requests().last().body, QByteArray("hi"));
    QCOMPARE(server.requests().last().headers.value("content-type"), QByteArray("text/plain"));
    // The status is 200, so this is no FunctionException; the unreadable body is reported as a
    // FormatException that names the function. In an error reply the raw text would be kept
    // instead.
    QCOMPARE(failureOf(client.invoke(u"broken"_s)),
             u"FormatException: invalid JSON from function broken"_s);
}

// Plain requests go to foreign URLs such as presigned uploads, so the key and the bearer token
// must not be sent along. The failure text also leaves out the port and the signed query.
void HttpTest::plainRequestsGetNoServiceHeaders()
{
    ScriptedServer server;
    server.setHandler([](const auto &) { return ScriptedServer::json(503, "{}"); });
    Client client(optionsFor(server.baseUrl()));
    HttpRequest request;
    request.method = "PUT";
    request.url = QUrl::fromEncoded(server.baseUrl() + "/bucket/a.jpg?sig=abc");
    request.body = "bytes";
    QCOMPARE(failureOf(client.send(Service::Plain, request)),
             u"HttpException: status code: 503 Service Unavailable (PUT "
             "127.0.0.1/bucket/a.jpg)"_s);
    const auto &seen = server.requests().first();
    QVERIFY(!seen.headers.contains("apikey"));
    QVERIFY(!seen.headers.contains("authorization"));
    QCOMPARE(seen.body, QByteArray("bytes"));
}

// Destroys the client while its request hangs. The pending task must then end with an error, since
// otherwise wait would never return.
void HttpTest::clientDestroyedMidRequest()
{
    ScriptedServer server;
    server.setHandler([](const auto &) {
        ScriptedServer::Reply reply;
        reply.hang = true;
        return reply;
    });
    auto *client = new Client(optionsFor(server.baseUrl()));
    // deleteLater puts the deletion off until control is back in the event loop, so the client is
    // not destroyed in the middle of the signal.
    connect(&server, &ScriptedServer::requestReceived, client, &QObject::deleteLater);
    // QPointer becomes null when its object is destroyed, which proves below that the client was
    // gone by the time the task ended.
    const QPointer<Client> guard(client);
    const QString text = failureOf(client->from(u"groups"_s).execute());
    QVERIFY(!guard);
    QVERIFY2(text.startsWith(u"ClientException: Connection closed"_s), qPrintable(text));
}

// The guiless main creates a QCoreApplication, whose event loop the sockets, timers and
// deleteLater need, without requiring a display.
QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
