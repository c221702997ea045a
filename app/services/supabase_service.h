#pragma once

#include <supabase/auth.h>
#include <supabase/client.h>
#include <supabase/postgrest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

/// Named parameters in the caller's order: the order the diagnostic lines print them in.
using OrderedParams = QList<std::pair<QString, QJsonValue>>;

/// The one gateway to the backend: table queries, procedures, edge functions, the current user
/// and sign-out. Every call is timed and logged by label; failures are logged and rethrown
/// unchanged, never mapped to user text here.
class SupabaseService final : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static SupabaseService &instance();

    /// Creates the backend client (start-up): the stored session, if any, is current when this
    /// returns; recovering or refreshing it continues in the background.
    QCoro::Task<> initialize(supabase::ClientOptions options);
    /// The options start-up uses: the settings' base address and anonymous key, the secure
    /// session store with its file fallback, automatic refresh.
    [[nodiscard]] static supabase::ClientOptions defaultOptions();
    [[nodiscard]] bool isInitialized() const { return m_client != nullptr; }

    /// The backend client; start-up has created it.
    [[nodiscard]] supabase::Client &client() const;

    [[nodiscard]] std::optional<QJsonObject> currentUser() const;
    [[nodiscard]] std::optional<QString> userId() const;
    [[nodiscard]] bool isLoggedIn() const { return currentUser().has_value(); }

    /// A select on `table`; the caller adds filters before `execute`/`executeSingle`.
    [[nodiscard]] supabase::QueryBuilder from(const QString &table,
                                              const QString &columns = QStringLiteral("*"));
    /// The rows: a list of objects; a single object becomes a one-row list, anything else none.
    [[nodiscard]] QCoro::Task<QList<QJsonObject>> execute(supabase::QueryBuilder query,
                                                          QString label);
    /// The one row; no row, several rows or a non-object answer fail.
    [[nodiscard]] QCoro::Task<QJsonObject> executeSingle(supabase::QueryBuilder query,
                                                         QString label);
    /// How many rows the query matches, counted exactly by the service; no row is read.
    [[nodiscard]] QCoro::Task<qint64> count(supabase::QueryBuilder query, QString label);
    /// The procedure's raw result (list, object, scalar or null). A cancelled `cancel` aborts
    /// the request.
    [[nodiscard]] QCoro::Task<QJsonValue> rpc(QString name, OrderedParams params = {},
                                              std::optional<supabase::CancelToken> cancel = {});
    /// The function's JSON object answer. A non-200 answer throws AppException with its
    /// "message" (or "Function call failed (<status>)"). A cancelled `cancel` aborts the request.
    [[nodiscard]] QCoro::Task<QJsonObject>
    invokeFunction(QString name, std::optional<OrderedParams> body = {},
                   std::optional<supabase::CancelToken> cancel = {});
    /// Merges `data` into the auth user's metadata; answers the updated user.
    [[nodiscard]] QCoro::Task<QJsonObject> updateUserMetadata(OrderedParams data);
    /// Ends the session locally (listeners hear signedOut) and removes the stored session.
    [[nodiscard]] QCoro::Task<> signOut();

    /// "[a, b]": the keys in the caller's order, as the diagnostic lines print them.
    [[nodiscard]] static QString keyList(const OrderedParams &params);
    [[nodiscard]] static QJsonObject toObject(const OrderedParams &params);

Q_SIGNALS:
    /// The backend client's auth-state events, after the causing code has yielded.
    void authStateChanged(supabase::Auth::Event event, const supabase::Session &session);

private:
    SupabaseService() = default;

    std::unique_ptr<supabase::Client> m_client;
};
