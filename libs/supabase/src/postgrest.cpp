/*
 * Collects a table query or procedure call through chained setters and turns it into an
 * HttpRequest that is sent through the Client. The setters only change fields; nothing reaches the
 * network before execute() or count(). update, insert and remove each set verb and body, so the
 * last one called decides. toRequest() assembles everything without changing the builder, and both
 * senders start from it.
 */
#include "supabase/postgrest.h"

#include "supabase/client.h"
#include "supabase/exceptions.h"
#include "supabase/reply_handler.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// Lets callers spread a column list over several lines, yet keeps spaces inside quoted names: id,
// "first name" becomes id,"first name". After an unbalanced quote all whitespace stays.
QString stripOutsideQuotes(const QString &columns)
{
    QString result;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        result.append(c);
    }
    return result;
}

// Goes by the type, not the content: a string holding 12 is no number and gets quoted in a list.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString quotedListElement(const QString &text)
{
    QString escaped = text;
    // Backslashes come first. In the other order, the backslashes added in front of quotes would
    // be doubled as well.
    escaped.replace(QLatin1Char('\\'), u"\\\\"_s);
    escaped.replace(QLatin1Char('"'), u"\\\""_s);
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Encodes delimiters too, so a value such as a&b becomes a%26b and cannot start a new parameter.
QByteArray encode(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

QueryBuilder::QueryBuilder(Client *client, QString table)
    : m_client(client)
    , m_path(std::move(table))
{}

// Posts the parameters as a JSON object to rpc/ plus the name; without parameters the body is
// still an empty object. m_procedure keeps toRequest() from adding the Prefer header meant for
// table writes.
QueryBuilder QueryBuilder::procedure(Client *client, const QString &name, const QJsonObject &params)
{
    QueryBuilder builder(client, u"rpc/"_s + name);
    builder.m_method = "POST";
    builder.m_body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    builder.m_hasBody = true;
    builder.m_procedure = true;
    return builder;
}

QString QueryBuilder::valueText(const QVariant &value)
{
    // Must come first: a null variant can still carry a type, and would otherwise be written as
    // false, 0 or empty text.
    if (value.isNull())
        return u"null"_s;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"true"_s : u"false"_s;
    // 17 significant digits let a double survive the trip through text unchanged, at the price of
    // a longer form: 0.1 is written as 0.10000000000000001.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

// Empty columns leave the parameter out. On a write, a non-empty list also makes toRequest() ask
// for the affected rows.
QueryBuilder &QueryBuilder::select(const QString &columns)
{
    m_select = stripOutsideQuotes(columns);
    return *this;
}

QueryBuilder &QueryBuilder::update(const QJsonObject &values)
{
    m_method = "PATCH";
    m_body = QJsonDocument(values).toJson(QJsonDocument::Compact);
    m_hasBody = true;
    return *this;
}

// An array is sent as several rows and an object as one; any other JSON value becomes an empty
// object, because toObject() returns that.
QueryBuilder &QueryBuilder::insert(const QJsonValue &rows)
{
    m_method = "POST";
    m_body = rows.isArray() ? QJsonDocument(rows.toArray()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(rows.toObject()).toJson(QJsonDocument::Compact);
    m_hasBody = true;
    return *this;
}

QueryBuilder &QueryBuilder::remove()
{
    m_method = "DELETE";
    // Drops the body that an earlier insert() or update() may have left.
    m_body.clear();
    m_hasBody = false;
    return *this;
}

// Adds one parameter of the form column=op.value: eq on id with 5 gives id=eq.5. Calls accumulate,
// so gte and lt on the same column together form a range.
QueryBuilder &QueryBuilder::filter(const QString &column, const QString &op, const QVariant &value)
{
    m_params.append({column, op + QLatin1Char('.') + valueText(value)});
    return *this;
}

QueryBuilder &QueryBuilder::eq(const QString &column, const QVariant &value)
{
    return filter(column, u"eq"_s, value);
}

QueryBuilder &QueryBuilder::neq(const QString &column, const QVariant &value)
{
    return filter(column, u"neq"_s, value);
}

QueryBuilder &QueryBuilder::gt(const QString &column, const QVariant &value)
{
    return filter(column, u"gt"_s, value);
}

QueryBuilder &QueryBuilder::gte(const QString &column, const QVariant &value)
{
    return filter(column, u"gte"_s, value);
}

QueryBuilder &QueryBuilder::lt(const QString &column, const QVariant &value)
{
    return filter(column, u"lt"_s, value);
}

QueryBuilder &QueryBuilder::lte(const QString &column, const QVariant &value)
{
    return filter(column, u"lte"_s, value);
}

QueryBuilder &QueryBuilder::ilike(const QString &column, const QString &pattern)
{
    return filter(column, u"ilike"_s, pattern);
}

// Numbers stay bare only if all values are numeric: 1 and 2 give in.(1,2), while 1 and a,b give
// in.("1","a,b"). The quotes keep a comma inside a value from splitting it. An empty list gives
// in.().
QueryBuilder &QueryBuilder::inFilter(const QString &column, const QVariantList &values)
{
    const bool allNumbers = std::all_of(values.begin(), values.end(), isNumber);
    QStringList elements;
    for (const auto &value : values)
        elements << (allNumbers ? valueText(value) : quotedListElement(valueText(value)));
    m_params.append({column, u"in.("_s + elements.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

// Null needs its own operator, since in SQL a comparison with = never matches a null.
QueryBuilder &QueryBuilder::isNull(const QString &column)
{
    m_params.append({column, u"is.null"_s});
    return *this;
}

QueryBuilder &QueryBuilder::notNull(const QString &column)
{
    m_params.append({column, u"not.is.null"_s});
    return *this;
}

// The order of calls is the order of the sort keys; toRequest() joins them, as in
// name.asc.nullslast,id.desc.nullsfirst.
QueryBuilder &QueryBuilder::order(const QString &column, bool ascending, bool nullsFirst)
{
    m_order << column + (ascending ? u".asc"_s : u".desc"_s) +
                   (nullsFirst ? u".nullsfirst"_s : u".nullslast"_s);
    return *this;
}

QueryBuilder &QueryBuilder::limit(int count)
{
    // A repeated call replaces the limit instead of sending two; count() relies on this.
    m_params.removeIf([](const auto &param) { return param.first == "limit"_L1; });
    m_params.append({u"limit"_s, QString::number(count)});
    return *this;
}

// Both ends are inclusive: from 10 to 19 gives offset 10 and limit 10. Earlier limits and offsets
// are replaced, while a later limit() keeps the offset.
QueryBuilder &QueryBuilder::range(int from, int to)
{
    m_params.removeIf(
        [](const auto &param) { return param.first == "limit"_L1 || param.first == "offset"_L1; });
    m_params.append({u"offset"_s, QString::number(from)});
    m_params.append({u"limit"_s, QString::number(to - from + 1)});
    return *this;
}

// Asks for a bare object instead of an array; PostgREST answers with an error unless exactly one
// row matches.
QueryBuilder &QueryBuilder::single()
{
    m_single = true;
    return *this;
}

QueryBuilder &QueryBuilder::cancelWith(const CancelToken &token)
{
    m_cancel = token;
    return *this;
}

HttpRequest QueryBuilder::toRequest() const
{
    QList<QPair<QString, QString>> params;
    if (!m_select.isEmpty())
        params.append({u"select"_s, m_select});
    params += m_params;
    if (!m_order.isEmpty())
        params.append({u"order"_s, m_order.join(QLatin1Char(','))});

    QByteArray query;
    for (const auto &[key, value] : params) {
        if (!query.isEmpty())
            query += '&';
        query += encode(key) + '=' + encode(value);
    }

    QByteArray path = "/rest/v1/";
    // Segments are encoded one by one so that the slash in rpc/name stays a separator. The loop
    // leaves one slash too many, which chop() removes.
    for (const auto &segment : m_path.split(QLatin1Char('/')))
        path += encode(segment) + '/';
    path.chop(1);

    HttpRequest request;
    request.method = m_method;
    // Without a client the URL is only a path; execute() and count() throw before such a request
    // is sent.
    const QUrl base = m_client ? m_client->options().url : QUrl();
    // The path brings its own leading slash, so a trailing one on the base would double it.
    // Everything is encoded by now, hence the parse from encoded form.
    QByteArray encoded = base.toEncoded(QUrl::StripTrailingSlash) + path;
    if (!query.isEmpty())
        encoded += '?' + query;
    request.url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (m_hasBody) {
        request.body = m_body;
        request.setHeader("Content-Type", "application/json");
    }
    // PostgREST returns no rows for a write unless asked, so selected columns would otherwise have
    // no effect.
    if (!m_procedure && m_method != "GET" && !m_select.isEmpty())
        request.setHeader("Prefer", "return=representation");
    if (m_single)
        request.setHeader("Accept", "application/vnd.pgrst.object+json");
    request.cancel = m_cancel;
    return request;
}

// The inner lambda captures nothing, because captures would die with the temporary lambda at the
// first suspension. Its parameters live in the coroutine frame.
QCoro::Task<QJsonValue> QueryBuilder::execute() const
{
    // A builder is often a temporary: the coroutine works on its own copies only.
    return [](QPointer<Client> client, HttpRequest request) -> QCoro::Task<QJsonValue> {
        if (!client)
            throw PostgrestException(u"client is gone"_s, u"0"_s, QString());
        const HttpResponse response = co_await client->send(Service::Rest, std::move(request));
        co_return decodeRestBody(response);
    }(m_client, toRequest());
}

std::optional<qint64> QueryBuilder::totalOf(const QByteArray &contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0)
        return std::nullopt;
    return total;
}

QCoro::Task<qint64> QueryBuilder::count() const
{
    // A GET for no rows rather than a HEAD: the total comes back the same way, and a HEAD sent
    // as a custom verb may leave the network stack waiting for a body.
    QueryBuilder counting = *this;
    // Replaces a limit only on the copy; this builder keeps its own.
    counting.limit(0);
    HttpRequest request = counting.toRequest();
    // Also overwrites the return=representation that toRequest() may have set, since setHeader()
    // keeps one value per name.
    request.setHeader("Prefer", "count=exact");
    return [](QPointer<Client> client, HttpRequest request) -> QCoro::Task<qint64> {
        if (!client)
            throw PostgrestException(u"client is gone"_s, u"0"_s, QString());
        const HttpResponse response = co_await client->send(Service::Rest, std::move(request));
        const std::optional<qint64> total = totalOf(response.header("Content-Range"));
        if (!total)
            throw ResponseFormatException(u"no row count in the answer"_s);
        co_return *total;
    }(m_client, std::move(request));
}

} // namespace supabase
