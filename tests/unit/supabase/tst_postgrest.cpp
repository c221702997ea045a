/*
 * Builds requests through Client and QueryBuilder and compares the method, headers, body and
 * encoded URL with what PostgREST expects, so no server is contacted. In the two table-driven
 * tests a _data function fills rows that its partner then compares one at a time. For the filter
 * test the row already holds the finished target, because both the expected and the actual bytes
 * are computed while the table is built. The other tests inspect toRequest() directly, and the
 * last pair parses totals out of a Content-Range value.
 */
#include "supabase/client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

using supabase::Client;
using supabase::ClientOptions;
using supabase::QueryBuilder;

namespace {

ClientOptions options(const char *url = "http://127.0.0.1:54321")
{
    ClientOptions result;
    result.url = QUrl(QString::fromLatin1(url));
    result.anonKey = u"anon"_s;
    result.autoRefreshToken = false;
    return result;
}

// Cuts the URL down to path and query, so the rows do not depend on the host. The result stays
// percent-encoded; a decoded form would hide the differences these tests look for, such as %2B
// against a plain plus.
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
    void countTotals_data();
    void countTotals();
};

void PostgrestTest::encodesFilters_data()
{
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("actual");
    Client client(options());
    // Each call starts a new builder, so filters from one row cannot leak into the next. The
    // reference to the client is only needed while this function runs, since the rows store plain
    // bytes.
    auto q = [&] { return client.from(u"users"_s); };

    // A bare plus in a query is commonly decoded as a space, which would damage the phone number.
    QTest::newRow("plus travels as %2B")
        << QByteArray("/rest/v1/users?select=%2A&phone=eq.%2B4917612345678")
        << target(q().select().eq(u"phone"_s, u"+4917612345678"_s));
    // Blanks around names and inside the parentheses vanish, while the one within the quoted name
    // survives as %20.
    QTest::newRow("select drops blanks outside quotes")
        << QByteArray("/rest/v1/users?select=id%2Cname%2C%22my%20col%22%2Cmembers%28%2A%29")
        << target(q().select(u" id, name ,\"my col\", members( * )"_s));
    // A single value needs no quoting, as nothing splits it at commas. The text is percent-encoded
    // and otherwise unchanged, in contrast to the in lists below.
    QTest::newRow("commas, parens and quotes stay verbatim in eq")
        << QByteArray("/rest/v1/users?name=eq.a%2Cb%28c%29%20%22d%22")
        << target(q().eq(u"name"_s, u"a,b(c) \"d\""_s));
    QTest::newRow("neq with numbers and booleans")
        << QByteArray("/rest/v1/users?n=neq.3&flag=eq.true&x=eq.2.5")
        << target(q().neq(u"n"_s, 3).eq(u"flag"_s, true).eq(u"x"_s, 2.5));
    QTest::newRow("ilike keeps % as %25 and * as %2A")
        << QByteArray("/rest/v1/users?name=ilike.%25jo%2A")
        << target(q().ilike(u"name"_s, u"%jo*"_s));
    // Decoded, the list reads ("a","b,c","q\"x","s\\"). The quotes keep the comma in b,c from
    // splitting the item, and a quote or backslash inside an item gets a backslash in front.
    QTest::newRow("in with strings quotes and escapes")
        << QByteArray(
               "/rest/v1/users?id=in.%28%22a%22%2C%22b%2Cc%22%2C%22q%5C%22x%22%2C%22s%5C%5C%22%29")
        << target(q().inFilter(u"id"_s, {u"a"_s, u"b,c"_s, u"q\"x"_s, u"s\\"_s}));
    QTest::newRow("in with numbers stays bare") << QByteArray("/rest/v1/users?n=in.%281%2C2%2C3%29")
                                                << target(q().inFilter(u"n"_s, {1, 2, 3}));
    // One string is enough to quote the whole list, so the number 1 becomes "1" as well.
    QTest::newRow("mixed in list is quoted")
        << QByteArray("/rest/v1/users?n=in.%28%221%22%2C%22x%22%29")
        << target(q().inFilter(u"n"_s, {1, u"x"_s}));
    // An empty list still sends its filter as in.(). Dropping the filter instead would widen the
    // query to all rows.
    QTest::newRow("empty in list")
        << QByteArray("/rest/v1/users?n=in.%28%29") << target(q().inFilter(u"n"_s, {}));
    QTest::newRow("is null and not is null") << QByteArray("/rest/v1/users?a=is.null&b=not.is.null")
                                             << target(q().isNull(u"a"_s).notNull(u"b"_s));
    // Both calls end up in one order parameter, joined by a comma in call order. Nulls come last
    // unless the third argument is true.
    QTest::newRow("orders append, nulls explicit")
        << QByteArray("/rest/v1/users?order=name.asc.nullslast%2Ccreated_at.desc.nullsfirst")
        << target(q().order(u"name"_s, true).order(u"created_at"_s, false, true));
    // Both ends are inclusive: 20 to 29 gives offset 20 and limit 29 - 20 + 1 = 10. The range also
    // replaces the earlier limit of 5.
    QTest::newRow("range is offset and limit")
        << QByteArray("/rest/v1/users?offset=20&limit=10") << target(q().limit(5).range(20, 29));
    QTest::newRow("last limit wins")
        << QByteArray("/rest/v1/users?limit=7") << target(q().limit(5).limit(7));
    QTest::newRow("table name is encoded") << QByteArray("/rest/v1/odd%20name?select=%2A")
                                           << target(client.from(u"odd name"_s).select());
    // The umlaut is sent as its two UTF-8 bytes, C3 BC. An unencoded ampersand would end the value
    // and start another parameter.
    QTest::newRow("unicode value") << QByteArray("/rest/v1/users?name=eq.J%C3%BCrgen%26co%3D1")
                                   << target(q().eq(u"name"_s, u"Jürgen&co=1"_s));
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

    // single() shows up only in the Accept header, which asks for one object instead of an array.
    const auto read = client.from(u"users"_s).select().single().toRequest();
    QCOMPARE(read.method, QByteArray("GET"));
    QCOMPARE(read.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
    QVERIFY(read.body.isEmpty());
    QVERIFY(read.header("Content-Type").isEmpty());

    const auto update = client.from(u"users"_s)
                            .update({{u"name"_s, u"Ann"_s}})
                            .eq(u"user_id"_s, u"u1"_s)
                            .toRequest();
    QCOMPARE(update.method, QByteArray("PATCH"));
    QCOMPARE(update.body, QByteArray(R"({"name":"Ann"})"));
    QCOMPARE(update.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(update.header("Prefer").isEmpty());

    // On a write, select() also adds the Prefer header that asks for the changed rows; the plain
    // update above has none. In the query, select comes before the filter although eq() was called
    // first.
    const auto returning = client.from(u"users"_s)
                               .update({{u"name"_s, u"Ann"_s}})
                               .eq(u"user_id"_s, u"u1"_s)
                               .select(u"user_id,name"_s)
                               .single()
                               .toRequest();
    QCOMPARE(returning.header("Prefer"), QByteArray("return=representation"));
    QCOMPARE(returning.url.query(QUrl::FullyEncoded), u"select=user_id%2Cname&user_id=eq.u1"_s);

    // An array is sent as one body, so both rows travel in a single POST.
    const auto insert = client.from(u"reports"_s)
                            .insert(QJsonArray{QJsonObject{{u"a"_s, 1}}, QJsonObject{{u"a"_s, 2}}})
                            .select(u"id"_s)
                            .toRequest();
    QCOMPARE(insert.method, QByteArray("POST"));
    QCOMPARE(insert.body, QByteArray(R"([{"a":1},{"a":2}])"));
    QCOMPARE(insert.header("Prefer"), QByteArray("return=representation"));
    QCOMPARE(insert.url.query(QUrl::FullyEncoded), u"select=id"_s);
    QVERIFY(client.from(u"reports"_s).insert(QJsonObject{}).toRequest().header("Prefer").isEmpty());

    const auto remove = client.from(u"reports"_s).remove().eq(u"id"_s, 7).toRequest();
    QCOMPARE(remove.method, QByteArray("DELETE"));
    QVERIFY(remove.body.isEmpty());
    QCOMPARE(remove.url.query(QUrl::FullyEncoded), u"id=eq.7"_s);

    // A procedure without arguments still posts an empty JSON object together with its content
    // type, not an empty body.
    const auto noArgs = client.rpc(u"ensure_self_user"_s).toRequest();
    QCOMPARE(noArgs.method, QByteArray("POST"));
    QCOMPARE(noArgs.url.path(), u"/rest/v1/rpc/ensure_self_user"_s);
    QCOMPARE(noArgs.body, QByteArray("{}"));
    QCOMPARE(noArgs.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(noArgs.header("Prefer").isEmpty());

    // select() on a procedure call shapes the query but adds no Prefer header, unlike on insert
    // and update.
    const auto withArgs = client.rpc(u"f"_s, {{u"p_n"_s, 3}}).select().limit(2).toRequest();
    QCOMPARE(QJsonDocument::fromJson(withArgs.body).object().value(u"p_n"_s).toInt(), 3);
    QCOMPARE(withArgs.url.query(QUrl::FullyEncoded), u"select=%2A&limit=2"_s);
    QVERIFY(withArgs.header("Prefer").isEmpty());
}

// The base path must be kept and its trailing slash must not be doubled. The question mark handed
// to endpoint() has to remain a query separator and not be encoded into the path.
void PostgrestTest::baseUrlWithPathAndSlash()
{
    Client client(options("https://example.test/base/"));
    QCOMPARE(client.from(u"t"_s).toRequest().url.toEncoded(),
             QByteArray("https://example.test/base/rest/v1/t"));
    QCOMPARE(
        client.endpoint(supabase::Service::Auth, u"/token?grant_type=refresh_token"_s).toEncoded(),
        QByteArray("https://example.test/base/auth/v1/token?grant_type=refresh_token"));
}

void PostgrestTest::countTotals_data()
{
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<qint64>("total");
    QTest::newRow("rows and total") << QByteArray("0-19/45") << qint64(45);
    QTest::newRow("no rows") << QByteArray("*/17") << qint64(17);
    QTest::newRow("empty set") << QByteArray("*/0") << qint64(0);
    // An expected -1 stands for "no total", because countTotals() maps an empty result to it.
    QTest::newRow("not counted") << QByteArray("0-19/*") << qint64(-1);
    QTest::newRow("no header") << QByteArray() << qint64(-1);
    QTest::newRow("no total") << QByteArray("0-19") << qint64(-1);
    // A parser that accepted the sign would return -3, not -1, so this row tells a refusal from a
    // parsed negative.
    QTest::newRow("negative") << QByteArray("*/-3") << qint64(-1);
    // Trailing characters invalidate the number; it must not be read as 4.
    QTest::newRow("garbage") << QByteArray("*/4x") << qint64(-1);
}

void PostgrestTest::countTotals()
{
    QFETCH(QByteArray, contentRange);
    QFETCH(qint64, total);
    QCOMPARE(QueryBuilder::totalOf(contentRange).value_or(-1), total);
}

QTEST_GUILESS_MAIN(PostgrestTest)
#include "tst_postgrest.moc"
