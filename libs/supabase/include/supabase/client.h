#pragma once

#include "supabase/functions.h"
#include "supabase/http_client.h"
#include "supabase/postgrest.h"
#include "supabase/reply_handler.h"

#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace supabase {

class Auth;
class SessionStore;

struct ClientOptions
{
    /// The service's base address, e.g. https://<ref>.supabase.co
    QUrl url{};
    /// The anonymous (publishable) key, sent as "apikey" and as the bearer when signed out.
    QString anonKey{};
    Timeouts timeouts{};
    QByteArray userAgent = "supabase-qt/1.0";
    /// Where the session is kept between runs; in memory only when null.
    std::shared_ptr<SessionStore> sessionStore{};
    /// Refresh the access token in the background before it expires.
    bool autoRefreshToken = true;
};

/// The client of one service: REST queries, procedures, edge functions and auth. Lives on the
/// thread that created it.
class Client final : public QObject
{
    Q_OBJECT
public:
    explicit Client(ClientOptions options, QObject *parent = nullptr);
    ~Client() override;

    [[nodiscard]] Auth &auth() const { return *m_auth; }
    [[nodiscard]] const ClientOptions &options() const { return m_options; }
    [[nodiscard]] HttpClient &http() const { return *m_http; }

    /// A query on a table: from("users").select("*").eq("user_id", id).execute()
    [[nodiscard]] QueryBuilder from(const QString &table);
    /// A remote procedure call; filters may follow for table-valued results.
    [[nodiscard]] QueryBuilder rpc(const QString &function, const QJsonObject &params = {});
    /// Calls an edge function; a non-2xx answer throws FunctionException.
    [[nodiscard]] QCoro::Task<FunctionResponse> invoke(const QString &name,
                                                       FunctionOptions options = {});

    /// The address of a path under a service ("/rest/v1", "/auth/v1", "/functions/v1").
    [[nodiscard]] QUrl endpoint(Service service, const QString &path) const;

    /// The one gateway of every request: adds "apikey", the bearer (the given one, else the
    /// session's access token refreshed when due, else the anonymous key) and the client
    /// headers, sends, logs one line and turns a failed answer into the service's exception.
    /// Service::Plain requests get no service headers and fail with HttpException.
    [[nodiscard]] QCoro::Task<HttpResponse> send(Service service, HttpRequest request,
                                                 std::optional<QString> bearer = std::nullopt);

private:
    ClientOptions m_options;
    HttpClient *m_http;
    Auth *m_auth;
};

} // namespace supabase
