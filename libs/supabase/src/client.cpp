#include "supabase/client.h"

#include "logging.h"
#include "supabase/auth.h"
#include "supabase/exceptions.h"
#include "supabase/session_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

QByteArray prefixOf(Service service)
{
    switch (service) {
    case Service::Rest:
        return "/rest/v1";
    case Service::Auth:
        return "/auth/v1";
    case Service::Functions:
        return "/functions/v1";
    case Service::Plain:
        break;
    }
    return {};
}

} // namespace

Client::Client(ClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_http(new HttpClient(m_options.timeouts, m_options.userAgent, this))
    , m_auth(new Auth(this,
                      m_options.sessionStore ? m_options.sessionStore
                                             : std::make_shared<MemorySessionStore>(),
                      m_options.autoRefreshToken))
{}

Client::~Client() = default;

QueryBuilder Client::from(const QString &table)
{
    return QueryBuilder(this, table);
}

QueryBuilder Client::rpc(const QString &function, const QJsonObject &params)
{
    return QueryBuilder::procedure(this, function, params);
}

QUrl Client::endpoint(Service service, const QString &path) const
{
    return QUrl::fromEncoded(m_options.url.toEncoded(QUrl::StripTrailingSlash) + prefixOf(service) +
                                 path.toUtf8(),
                             QUrl::StrictMode);
}

QCoro::Task<HttpResponse> Client::send(Service service, HttpRequest request,
                                       std::optional<QString> bearer)
{
    const QPointer<Client> self(this);
    if (service != Service::Plain) {
        const QString anonKey = m_options.anonKey;
        request.setHeader("apikey", anonKey.toUtf8());
        request.setHeader("X-Client-Info", m_options.userAgent);
        if (service == Service::Auth)
            request.setHeader("X-Supabase-Api-Version", "2024-01-01");
        if (!bearer) {
            const auto token = co_await m_auth->accessTokenForRequest();
            bearer = token.value_or(anonKey);
        }
        request.setHeader("Authorization", "Bearer " + bearer->toUtf8());
    }
    if (!self)
        throw CancelledException(request.method, request.url);

    // Paths only: queries carry filter values, which may be user data.
    const QString line =
        QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.path();
    QElapsedTimer elapsed;
    elapsed.start();
    HttpResponse response;
    try {
        response = co_await m_http->send(request);
    } catch (const Exception &error) {
        qCDebug(lcSupabase).noquote() << "[Supabase] " + line + " ✗ " + error.toString() + " (" +
                                             QString::number(elapsed.elapsed()) + "ms)";
        throw;
    }
    qCDebug(lcSupabase).noquote() << "[Supabase] " + line + " → " +
                                         QString::number(response.status) + " (" +
                                         QString::number(elapsed.elapsed()) + "ms)";
    checkReply(service, request, response);
    co_return response;
}

QCoro::Task<FunctionResponse> Client::invoke(const QString &name, FunctionOptions options)
{
    HttpRequest request;
    request.method = options.method;
    request.url = endpoint(Service::Functions, QLatin1Char('/') + QUrl::toPercentEncoding(name));
    if (options.multipart) {
        request.multipart = std::move(options.multipart);
    } else if (options.rawBody) {
        request.body = *options.rawBody;
        request.setHeader("Content-Type", options.rawContentType);
    } else if (options.body.isObject() || options.body.isArray()) {
        request.body = options.body.isObject()
                           ? QJsonDocument(options.body.toObject()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(options.body.toArray()).toJson(QJsonDocument::Compact);
        request.setHeader("Content-Type", "application/json");
    } else if (options.body.isString()) {
        request.body = options.body.toString().toUtf8();
        request.setHeader("Content-Type", "text/plain");
    }
    for (const auto &[header, value] : options.headers)
        request.setHeader(header, value);
    request.onSendProgress = std::move(options.onSendProgress);
    request.cancel = std::move(options.cancel);
    request.timeouts = options.timeouts;

    const HttpResponse response = co_await send(Service::Functions, request);
    FunctionResponse result;
    result.status = response.status;
    result.body = response.body;
    result.contentType = response.header("Content-Type");
    result.data = decodeFunctionBody(response);
    if (result.data.isUndefined()) {
        throw ResponseFormatException(u"invalid JSON from function "_s + name);
    }
    co_return result;
}

} // namespace supabase
