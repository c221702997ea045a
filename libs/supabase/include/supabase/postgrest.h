#pragma once

#include "supabase/http_client.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>

namespace supabase {

class Client;

/// A REST query on one table or procedure, refined by chained calls and sent by execute().
/// Every value is percent-encoded here, so "+" travels as %2B; values are sent verbatim except
/// inside inFilter's list, where non-numeric elements are double-quoted.
class QueryBuilder final
{
public:
    /// A table query; normally made by Client::from.
    QueryBuilder(Client *client, QString table);
    /// A procedure call (POST with the named arguments, {} when none); made by Client::rpc.
    [[nodiscard]] static QueryBuilder procedure(Client *client, const QString &name,
                                                const QJsonObject &params);

    /// Columns to return; whitespace outside double quotes is dropped. On writes this also asks
    /// for the affected rows back.
    QueryBuilder &select(const QString &columns = QStringLiteral("*"));
    /// PATCH the matching rows with these values.
    QueryBuilder &update(const QJsonObject &values);
    /// POST one row (an object) or several (an array).
    QueryBuilder &insert(const QJsonValue &rows);
    /// DELETE the matching rows.
    QueryBuilder &remove();

    QueryBuilder &eq(const QString &column, const QVariant &value);
    QueryBuilder &neq(const QString &column, const QVariant &value);
    QueryBuilder &gt(const QString &column, const QVariant &value);
    QueryBuilder &gte(const QString &column, const QVariant &value);
    QueryBuilder &lt(const QString &column, const QVariant &value);
    QueryBuilder &lte(const QString &column, const QVariant &value);
    /// Case-insensitive LIKE: "*" and "%" are wildcards on the server.
    QueryBuilder &ilike(const QString &column, const QString &pattern);
    QueryBuilder &inFilter(const QString &column, const QVariantList &values);
    QueryBuilder &isNull(const QString &column);
    QueryBuilder &notNull(const QString &column);
    /// Any operator, value sent as given: column=operator.value
    QueryBuilder &filter(const QString &column, const QString &op, const QVariant &value);

    /// Appends an ordering term; repeated calls order by several columns.
    QueryBuilder &order(const QString &column, bool ascending, bool nullsFirst = false);
    QueryBuilder &limit(int count);
    /// Rows from..to inclusive (offset and limit).
    QueryBuilder &range(int from, int to);
    /// Ask for exactly one row as a bare object; zero or several rows is a 406 error.
    QueryBuilder &single();
    /// Aborts the request when `token` is cancelled (execute() then throws CancelledException).
    QueryBuilder &cancelWith(const CancelToken &token);

    /// The request that execute() would send, before the auth headers are added.
    [[nodiscard]] HttpRequest toRequest() const;
    /// Sends the query: the decoded JSON, or null for an answer without a body (204).
    [[nodiscard]] QCoro::Task<QJsonValue> execute() const;
    /// The number of rows the filters match, counted by the server (an exact count) without
    /// reading any row. Throws like execute(), and ResponseFormatException when the answer
    /// carries no total.
    [[nodiscard]] QCoro::Task<qint64> count() const;

    /// The total of a Content-Range header ("0-19/45", "*/45"); none for "*" or anything else.
    [[nodiscard]] static std::optional<qint64> totalOf(const QByteArray &contentRange);

    /// The text form a value takes in a filter: strings as they are, numbers, true/false, null.
    [[nodiscard]] static QString valueText(const QVariant &value);

private:
    QPointer<Client> m_client;
    QString m_path;
    QByteArray m_method = "GET";
    QList<QPair<QString, QString>> m_params;
    QString m_select;
    QStringList m_order;
    QByteArray m_body;
    bool m_hasBody = false;
    bool m_single = false;
    bool m_procedure = false;
    std::optional<CancelToken> m_cancel;
};

} // namespace supabase
