#include "devserver_support.h"

#include <QJsonArray>
#include <QTcpServer>

using namespace supabase;

namespace {

QStringList platformsOf(const QJsonValue &rows)
{
    QStringList platforms;
    for (const auto &row : rows.toArray())
        platforms << row.toObject().value(QStringLiteral("platform")).toString();
    return platforms;
}

} // namespace

class RestAndErrorsTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { devserver::reset(); }
    void cleanup() { devserver::call("DELETE", "/dev/faults"); }
    void filtersOrderAndRanges();
    void updatesReturnRows();
    void connectionRefusedOnAClosedPort();
    void timeoutAgainstAServerThatNeverAnswers();
    void serviceFailureTexts_data();
    void serviceFailureTexts();
    void functionErrorCarriesStatusAndDetails();
};

void RestAndErrorsTest::filtersOrderAndRanges()
{
    Client client(devserver::options());
    auto configs = [&] {
        return client.from(QStringLiteral("app_config"))
            .select(QStringLiteral("platform, min_version"));
    };
    QCOMPARE(
        platformsOf(wait(configs().order(QStringLiteral("platform"), true).execute())),
        (QStringList{QStringLiteral("android"), QStringLiteral("ios"), QStringLiteral("windows")}));
    QCOMPARE(platformsOf(wait(configs()
                                  .inFilter(QStringLiteral("platform"),
                                            {QStringLiteral("windows"), QStringLiteral("ios"),
                                             QStringLiteral("x,\"y\"")})
                                  .order(QStringLiteral("platform"), false)
                                  .execute())),
             (QStringList{QStringLiteral("windows"), QStringLiteral("ios")}));
    QCOMPARE(platformsOf(wait(
                 configs().ilike(QStringLiteral("platform"), QStringLiteral("*DRO*")).execute())),
             QStringList{QStringLiteral("android")});
    QCOMPARE(platformsOf(wait(configs()
                                  .neq(QStringLiteral("platform"), QStringLiteral("ios"))
                                  .order(QStringLiteral("platform"), true)
                                  .range(1, 1)
                                  .execute())),
             QStringList{QStringLiteral("windows")});
    QCOMPARE(
        platformsOf(wait(configs().notNull(QStringLiteral("store_url")).limit(2).execute())).size(),
        2);
    QVERIFY(wait(configs().isNull(QStringLiteral("store_url")).execute()).toArray().isEmpty());
    // A value with a comma, parentheses and quotes is compared verbatim: no row, no error.
    QVERIFY(wait(configs().eq(QStringLiteral("platform"), QStringLiteral("a,b(\"c\")")).execute())
                .toArray()
                .isEmpty());

    const QJsonValue windows = wait(
        configs().eq(QStringLiteral("platform"), QStringLiteral("windows")).single().execute());
    QCOMPARE(windows.toObject().value(QStringLiteral("min_version")).toString(),
             QStringLiteral("1.0.0"));
}

void RestAndErrorsTest::updatesReturnRows()
{
    Client client(devserver::options());
    wait(client.auth().initialize());
    const Session session = devserver::signIn(client, QStringLiteral("+15555550106"));
    const QJsonValue updated =
        wait(client.from(QStringLiteral("users"))
                 .update({{QStringLiteral("name"), QStringLiteral("Ben O.")}})
                 .eq(QStringLiteral("user_id"), session.userId())
                 .select(QStringLiteral("user_id,name"))
                 .single()
                 .execute());
    QCOMPARE(updated.toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ben O."));
    // Without select() the update answers 204 and no body.
    QVERIFY(wait(client.from(QStringLiteral("users"))
                     .update({{QStringLiteral("name"), QStringLiteral("Ben")}})
                     .eq(QStringLiteral("user_id"), session.userId())
                     .execute())
                .isNull());
}

void RestAndErrorsTest::connectionRefusedOnAClosedPort()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ClientOptions options = devserver::options();
    options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    Client client(options);
    QCOMPARE(devserver::failureOf(client.from(QStringLiteral("groups")).select().execute()),
             QStringLiteral("SocketException: Connection refused (127.0.0.1:%1)").arg(port));
    QCOMPARE(devserver::failureOf(client.invoke(QStringLiteral("user-init-currency"))),
             QStringLiteral("SocketException: Connection refused (127.0.0.1:%1)").arg(port));
}

void RestAndErrorsTest::timeoutAgainstAServerThatNeverAnswers()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ClientOptions options = devserver::options();
    options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    options.timeouts = {std::chrono::seconds(10), std::chrono::seconds(10),
                        std::chrono::seconds(1)};
    Client client(options);
    QCOMPARE(devserver::failureOf(client.from(QStringLiteral("groups")).select().execute()),
             QStringLiteral("TimeoutException after 1s: GET /rest/v1/groups"));
    QVERIFY(silent.hasPendingConnections() || silent.isListening());
}

void RestAndErrorsTest::serviceFailureTexts_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no fault: single on no row")
        << QJsonObject{}
        << QStringLiteral(
               "PostgrestException(message: Cannot coerce the result to a single JSON "
               "object, code: PGRST116, details: The result contains 0 rows, hint: null)");
    QTest::newRow("503 from REST")
        << QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                       {QStringLiteral("path_prefix"), QStringLiteral("/rest/v1/app_config")},
                       {QStringLiteral("status"), 503},
                       {QStringLiteral("count"), 1}}
        << QStringLiteral("PostgrestException(message: Injected fault (status 503), code: 503, "
                          "details: Service Unavailable, hint: null)");
    QTest::newRow("dropped connection")
        << QJsonObject{{QStringLiteral("path_prefix"), QStringLiteral("/rest/v1/app_config")},
                       {QStringLiteral("drop"), true},
                       {QStringLiteral("count"), 3}}
        << QStringLiteral("ClientException: Connection closed before full answer was received "
                          "(127.0.0.1:%1)")
               .arg(QUrl::fromEncoded(devserver::baseUrl()).port());
}

void RestAndErrorsTest::serviceFailureTexts()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, expected);
    if (!fault.isEmpty())
        devserver::fault(fault);
    Client client(devserver::options());
    QCOMPARE(devserver::failureOf(client.from(QStringLiteral("app_config"))
                                      .select()
                                      .eq(QStringLiteral("platform"), QStringLiteral("none"))
                                      .single()
                                      .execute()),
             expected);
}

void RestAndErrorsTest::functionErrorCarriesStatusAndDetails()
{
    Client client(devserver::options());
    // Signed out, the function refuses with its own message.
    QCOMPARE(devserver::failureOf(client.invoke(QStringLiteral("user-init-currency"))),
             QStringLiteral("FunctionException(status: 401, details: {message: Sign in required}, "
                            "reasonPhrase: Unauthorized)"));

    wait(client.auth().initialize());
    devserver::signIn(client, QStringLiteral("+15555550101"));
    devserver::fault(
        {{QStringLiteral("method"), QStringLiteral("POST")},
         {QStringLiteral("path_prefix"), QStringLiteral("/functions/v1/user-init-currency")},
         {QStringLiteral("status"), 500},
         {QStringLiteral("body"), QJsonObject{}},
         {QStringLiteral("count"), 1}});
    try {
        wait(client.invoke(QStringLiteral("user-init-currency")));
        QFAIL("no exception");
    } catch (const FunctionException &error) {
        QCOMPARE(error.toString(), QStringLiteral("FunctionException(status: 500, details: {}, "
                                                  "reasonPhrase: Internal Server Error)"));
        QCOMPARE(error.status(), 500);
        QCOMPARE(error.details(), QJsonValue(QJsonObject{}));
    }
    // The fault was used up: the next call reaches the function.
    const FunctionResponse answer = wait(client.invoke(QStringLiteral("user-init-currency")));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.data.toObject().value(QStringLiteral("currency")).toString(),
             QStringLiteral("USD"));
}

QTEST_GUILESS_MAIN(RestAndErrorsTest)
#include "tst_rest_and_errors.moc"
