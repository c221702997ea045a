#include "supabase/client.h"

#include <QJsonDocument>
#include <QTest>

using supabase::Client;
using supabase::ClientOptions;
using supabase::QueryBuilder;

namespace {

ClientOptions options(const char *url = "http://127.0.0.1:54321")
{
    ClientOptions result;
    result.url = QUrl(QString::fromLatin1(url));
    result.anonKey = QStringLiteral("anon");
    result.autoRefreshToken = false;
    return result;
}

QByteArray target(const QueryBuilder &builder)
{
    const QUrl url = builder.toRequest().url;
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

} // namespace

class PostgrestTest final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodesFilters_data();
    void encodesFilters();
    void writesAndProcedures();
    void baseUrlWithPathAndSlash();
};

void PostgrestTest::encodesFilters_data()
{
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("actual");
    Client client(options());
    auto q = [&] { return client.from(QStringLiteral("users")); };

    QTest::newRow("plus travels as %2B")
        << QByteArray("/rest/v1/users?select=%2A&phone=eq.%2B4917612345678")
        << target(q().select().eq(QStringLiteral("phone"), QStringLiteral("+4917612345678")));
    QTest::newRow("select drops blanks outside quotes")
        << QByteArray("/rest/v1/users?select=id%2Cname%2C%22my%20col%22%2Cmembers%28%2A%29")
        << target(q().select(QStringLiteral(" id, name ,\"my col\", members( * )")));
    QTest::newRow("commas, parens and quotes stay verbatim in eq")
        << QByteArray("/rest/v1/users?name=eq.a%2Cb%28c%29%20%22d%22")
        << target(q().eq(QStringLiteral("name"), QStringLiteral("a,b(c) \"d\"")));
    QTest::newRow("neq with numbers and booleans")
        << QByteArray("/rest/v1/users?n=neq.3&flag=eq.true&x=eq.2.5")
        << target(q().neq(QStringLiteral("n"), 3)
                      .eq(QStringLiteral("flag"), true)
                      .eq(QStringLiteral("x"), 2.5));
    QTest::newRow("ilike keeps % as %25 and * as %2A")
        << QByteArray("/rest/v1/users?name=ilike.%25jo%2A")
        << target(q().ilike(QStringLiteral("name"), QStringLiteral("%jo*")));
    QTest::newRow("in with strings quotes and escapes")
        << QByteArray(
               "/rest/v1/users?id=in.%28%22a%22%2C%22b%2Cc%22%2C%22q%5C%22x%22%2C%22s%5C%5C%22%29")
        << target(
               q().inFilter(QStringLiteral("id"), {QStringLiteral("a"), QStringLiteral("b,c"),
                                                   QStringLiteral("q\"x"), QStringLiteral("s\\")}));
    QTest::newRow("in with numbers stays bare")
        << QByteArray("/rest/v1/users?n=in.%281%2C2%2C3%29")
        << target(q().inFilter(QStringLiteral("n"), {1, 2, 3}));
    QTest::newRow("mixed in list is quoted")
        << QByteArray("/rest/v1/users?n=in.%28%221%22%2C%22x%22%29")
        << target(q().inFilter(QStringLiteral("n"), {1, QStringLiteral("x")}));
    QTest::newRow("empty in list") << QByteArray("/rest/v1/users?n=in.%28%29")
                                   << target(q().inFilter(QStringLiteral("n"), {}));
    QTest::newRow("is null and not is null")
        << QByteArray("/rest/v1/users?a=is.null&b=not.is.null")
        << target(q().isNull(QStringLiteral("a")).notNull(QStringLiteral("b")));
    QTest::newRow("orders append, nulls explicit")
        << QByteArray("/rest/v1/users?order=name.asc.nullslast%2Ccreated_at.desc.nullsfirst")
        << target(q().order(QStringLiteral("name"), true)
                      .order(QStringLiteral("created_at"), false, true));
    QTest::newRow("range is offset and limit")
        << QByteArray("/rest/v1/users?offset=20&limit=10") << target(q().limit(5).range(20, 29));
    QTest::newRow("last limit wins")
        << QByteArray("/rest/v1/users?limit=7") << target(q().limit(5).limit(7));
    QTest::newRow("table name is encoded")
        << QByteArray("/rest/v1/odd%20name?select=%2A")
        << target(client.from(QStringLiteral("odd name")).select());
    QTest::newRow("unicode value")
        << QByteArray("/rest/v1/users?name=eq.J%C3%BCrgen%26co%3D1")
        << target(q().eq(QStringLiteral("name"), QStringLiteral("Jürgen&co=1")));
}

void PostgrestTest::encodesFilters()
{
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, actual);
    QCOMPARE(actual, expected);
}

void PostgrestTest::writesAndProcedures()
{
    Client client(options());

    const auto read = client.from(QStringLiteral("users")).select().single().toRequest();
    QCOMPARE(read.method, QByteArray("GET"));
    QCOMPARE(read.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
    QVERIFY(read.body.isEmpty());
    QVERIFY(read.header("Content-Type").isEmpty());

    const auto update = client.from(QStringLiteral("users"))
                            .update({{QStringLiteral("name"), QStringLiteral("Ann")}})
                            .eq(QStringLiteral("user_id"), QStringLiteral("u1"))
                            .toRequest();
    QCOMPARE(update.method, QByteArray("PATCH"));
    QCOMPARE(update.body, QByteArray(R"({"name":"Ann"})"));
    QCOMPARE(update.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(update.header("Prefer").isEmpty());

    const auto returning = client.from(QStringLiteral("users"))
                               .update({{QStringLiteral("name"), QStringLiteral("Ann")}})
                               .eq(QStringLiteral("user_id"), QStringLiteral("u1"))
                               .select(QStringLiteral("user_id,name"))
                               .single()
                               .toRequest();
    QCOMPARE(returning.header("Prefer"), QByteArray("return=representation"));
    QCOMPARE(returning.url.query(QUrl::FullyEncoded),
             QStringLiteral("select=user_id%2Cname&user_id=eq.u1"));

    const auto noArgs = client.rpc(QStringLiteral("ensure_self_user")).toRequest();
    QCOMPARE(noArgs.method, QByteArray("POST"));
    QCOMPARE(noArgs.url.path(), QStringLiteral("/rest/v1/rpc/ensure_self_user"));
    QCOMPARE(noArgs.body, QByteArray("{}"));
    QCOMPARE(noArgs.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(noArgs.header("Prefer").isEmpty());

    const auto withArgs =
        client.rpc(QStringLiteral("f"), {{QStringLiteral("p_n"), 3}}).select().limit(2).toRequest();
    QCOMPARE(QJsonDocument::fromJson(withArgs.body).object().value(QStringLiteral("p_n")).toInt(),
             3);
    QCOMPARE(withArgs.url.query(QUrl::FullyEncoded), QStringLiteral("select=%2A&limit=2"));
    QVERIFY(withArgs.header("Prefer").isEmpty());
}

void PostgrestTest::baseUrlWithPathAndSlash()
{
    Client client(options("https://example.test/base/"));
    QCOMPARE(client.from(QStringLiteral("t")).toRequest().url.toEncoded(),
             QByteArray("https://example.test/base/rest/v1/t"));
    QCOMPARE(
        client.endpoint(supabase::Service::Auth, QStringLiteral("/token?grant_type=refresh_token"))
            .toEncoded(),
        QByteArray("https://example.test/base/auth/v1/token?grant_type=refresh_token"));
}

QTEST_GUILESS_MAIN(PostgrestTest)
#include "tst_postgrest.moc"
