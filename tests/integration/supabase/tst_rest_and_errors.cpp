#include "devserver_support.h"

#include <QJsonArray>
#include <QTcpServer>

using namespace Qt::StringLiterals;

using namespace supabase;

namespace {

QStringList platformsOf(const QJsonValue &rows)
{
    QStringList platforms;
    for (const auto &row : rows.toArray())
        platforms << row.toObject().value(u"platform"_s).toString();
    return platforms;
}

} // namespace

class RestAndErrorsTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(devserver::reset()); }
    void cleanup() { QVERIFY(devserver::clearFaults()); }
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
    auto configs = [&] { return client.from(u"app_config"_s).select(u"platform, min_version"_s); };
    QCOMPARE(platformsOf(wait(configs().order(u"platform"_s, true).execute())),
             (QStringList{u"android"_s, u"ios"_s, u"windows"_s}));
    QCOMPARE(platformsOf(wait(configs()
                                  .inFilter(u"platform"_s, {u"windows"_s, u"ios"_s, u"x,\"y\""_s})
                                  .order(u"platform"_s, false)
                                  .execute())),
             (QStringList{u"windows"_s, u"ios"_s}));
    QCOMPARE(platformsOf(wait(configs().ilike(u"platform"_s, u"*DRO*"_s).execute())),
             QStringList{u"android"_s});
    QCOMPARE(platformsOf(wait(configs()
                                  .neq(u"platform"_s, u"ios"_s)
                                  .order(u"platform"_s, true)
                                  .range(1, 1)
                                  .execute())),
             QStringList{u"windows"_s});
    QCOMPARE(platformsOf(wait(configs().notNull(u"store_url"_s).limit(2).execute())).size(), 2);
    QVERIFY(wait(configs().isNull(u"store_url"_s).execute()).toArray().isEmpty());
    // A value with a comma, parentheses and quotes is compared verbatim: no row, no error.
    QVERIFY(wait(configs().eq(u"platform"_s, u"a,b(\"c\")"_s).execute()).toArray().isEmpty());

    const QJsonValue windows = wait(configs().eq(u"platform"_s, u"windows"_s).single().execute());
    QCOMPARE(windows.toObject().value(u"min_version"_s).toString(), u"1.0.0"_s);
}

void RestAndErrorsTest::updatesReturnRows()
{
    Client client(devserver::options());
    wait(client.auth().initialize());
    const Session session = devserver::signIn(client, u"+15555550106"_s);
    const QJsonValue updated = wait(client.from(u"users"_s)
                                        .update({{u"name"_s, u"Ben O."_s}})
                                        .eq(u"user_id"_s, session.userId())
                                        .select(u"user_id,name"_s)
                                        .single()
                                        .execute());
    QCOMPARE(updated.toObject().value(u"name"_s).toString(), u"Ben O."_s);
    // Without select() the update answers 204 and no body.
    QVERIFY(wait(client.from(u"users"_s)
                     .update({{u"name"_s, u"Ben"_s}})
                     .eq(u"user_id"_s, session.userId())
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
    options.url = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
    Client client(options);
    QCOMPARE(devserver::failureOf(client.from(u"groups"_s).select().execute()),
             u"SocketException: Connection refused (127.0.0.1:%1)"_s.arg(port));
    QCOMPARE(devserver::failureOf(client.invoke(u"user-init-currency"_s)),
             u"SocketException: Connection refused (127.0.0.1:%1)"_s.arg(port));
}

void RestAndErrorsTest::timeoutAgainstAServerThatNeverAnswers()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ClientOptions options = devserver::options();
    options.url = QUrl(u"http://127.0.0.1:%1"_s.arg(silent.serverPort()));
    options.timeouts = {std::chrono::seconds(10), std::chrono::seconds(10),
                        std::chrono::seconds(1)};
    Client client(options);
    QCOMPARE(devserver::failureOf(client.from(u"groups"_s).select().execute()),
             u"TimeoutException after 1s: GET /rest/v1/groups"_s);
    QVERIFY(silent.hasPendingConnections() || silent.isListening());
}

void RestAndErrorsTest::serviceFailureTexts_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no fault: single on no row")
        << QJsonObject{}
        << u"PostgrestException(message: Cannot coerce the result to a single JSON "
           "object, code: PGRST116, details: The result contains 0 rows, hint: null)"_s;
    QTest::newRow("503 from REST")
        << QJsonObject{{u"method"_s, u"GET"_s},
                       {u"path_prefix"_s, u"/rest/v1/app_config"_s},
                       {u"status"_s, 503},
                       {u"count"_s, 1}}
        << u"PostgrestException(message: Injected fault (status 503), code: 503, "
           "details: Service Unavailable, hint: null)"_s;
    QTest::newRow("dropped connection")
        << QJsonObject{{u"path_prefix"_s, u"/rest/v1/app_config"_s},
                       {u"drop"_s, true},
                       {u"count"_s, 3}}
        << u"ClientException: Connection closed before full answer was received "
           "(127.0.0.1:%1)"_s.arg(devserver::baseUrl().port());
}

void RestAndErrorsTest::serviceFailureTexts()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, expected);
    if (!fault.isEmpty())
        QVERIFY(devserver::fault(fault));
    Client client(devserver::options());
    QCOMPARE(
        devserver::failureOf(
            client.from(u"app_config"_s).select().eq(u"platform"_s, u"none"_s).single().execute()),
        expected);
}

void RestAndErrorsTest::functionErrorCarriesStatusAndDetails()
{
    Client client(devserver::options());
    // Signed out, the function refuses with its own message.
    QCOMPARE(devserver::failureOf(client.invoke(u"user-init-currency"_s)),
             u"FunctionException(status: 401, details: {message: Sign in required}, "
             "reasonPhrase: Unauthorized)"_s);

    wait(client.auth().initialize());
    devserver::signIn(client, u"+15555550101"_s);
    QVERIFY(devserver::fault({{u"method"_s, u"POST"_s},
                              {u"path_prefix"_s, u"/functions/v1/user-init-currency"_s},
                              {u"status"_s, 500},
                              {u"body"_s, QJsonObject{}},
                              {u"count"_s, 1}}));
    try {
        wait(client.invoke(u"user-init-currency"_s));
        QFAIL("no exception");
    } catch (const FunctionException &error) {
        QCOMPARE(error.toString(), u"FunctionException(status: 500, details: {}, "
                                   "reasonPhrase: Internal Server Error)"_s);
        QCOMPARE(error.status(), 500);
        QCOMPARE(error.details(), QJsonValue(QJsonObject{}));
    }
    // The fault was used up: the next call reaches the function.
    const FunctionResponse answer = wait(client.invoke(u"user-init-currency"_s));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.data.toObject().value(u"currency"_s).toString(), u"USD"_s);
}

QTEST_GUILESS_MAIN(RestAndErrorsTest)
#include "tst_rest_and_errors.moc"
