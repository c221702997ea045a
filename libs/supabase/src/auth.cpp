#include "supabase/auth.h"

#include "logging.h"
#include "supabase/client.h"
#include "supabase/exceptions.h"
#include "supabase/refresh_policy.h"
#include "supabase/reply_handler.h"
#include "supabase/session_store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <QCoroSignal>
#include <QCoroTimer>

using namespace Qt::StringLiterals;

namespace supabase {

namespace detail {

class Beacon final : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

/// One refresh of one refresh token, awaited by every caller that needs it.
class RefreshOperation final : public QObject
{
    Q_OBJECT
public:
    QString refreshToken;
    bool done = false;
    std::optional<Session> result;
    std::exception_ptr error;

    void finish()
    {
        done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

} // namespace detail

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpRequest jsonRequest(const QByteArray &method, const QUrl &url, const QJsonObject &body)
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = json(body);
    request.setHeader("Content-Type", "application/json");
    return request;
}

bool isRetryable(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &) {
        return true;
    } catch (const AuthRetryableFetchException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

Auth::Auth(Client *client, std::shared_ptr<SessionStore> store, bool autoRefresh)
    : QObject(client)
    , m_client(client)
    , m_store(std::move(store))
    , m_autoRefresh(autoRefresh)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_persisted(std::make_unique<detail::Beacon>())
{
    m_ticker.setInterval(std::chrono::milliseconds(refresh::tickIntervalMs));
    connect(&m_ticker, &QTimer::timeout, this, &Auth::tick);
    // Ticking from the start also covers a sign-in without initialize().
    if (m_autoRefresh)
        m_ticker.start();
}

Auth::~Auth() = default;

qint64 Auth::now() const
{
    return m_clock();
}

QJsonObject Auth::currentUser() const
{
    return m_session ? m_session->user() : QJsonObject{};
}

void Auth::setSession(std::optional<Session> session)
{
    m_session = std::move(session);
}

void Auth::notify(Event event)
{
    const Session snapshot = m_session.value_or(Session{});
    QMetaObject::invokeMethod(
        this, [this, event, snapshot] { Q_EMIT authStateChanged(event, snapshot); },
        Qt::QueuedConnection);
}

QCoro::Task<> Auth::persist()
{
    // Writes run one at a time and always write the newest state, so a slow older write can
    // never overwrite a rotated refresh token.
    const quint64 ticket = ++m_persistRequested;
    const QPointer<Auth> self(this);
    if (m_persisting) {
        while (self && m_persistDone < ticket)
            co_await qCoro(m_persisted.get(), &detail::Beacon::fired);
        co_return;
    }
    m_persisting = true;
    const auto store = m_store;
    while (self && m_persistDone < m_persistRequested) {
        const quint64 target = m_persistRequested;
        const std::optional<Session> snapshot = m_session;
        try {
            if (snapshot)
                co_await store->save(json(snapshot->toJson()));
            else
                co_await store->clear();
        } catch (const Exception &error) {
            qCWarning(lcSupabase).noquote()
                << "[Supabase] could not store the session: " + error.toString();
        }
        if (!self)
            co_return;
        m_persistDone = target;
        Q_EMIT m_persisted->fired();
    }
    m_persisting = false;
}

QCoro::Task<> Auth::initialize()
{
    const QPointer<Auth> self(this);
    const auto store = m_store;
    std::optional<QByteArray> stored;
    try {
        stored = co_await store->load();
    } catch (const Exception &error) {
        qCWarning(lcSupabase).noquote()
            << "[Supabase] could not read the stored session: " + error.toString();
    }
    if (!self)
        co_return;
    std::optional<Session> restored;
    if (stored) {
        restored = Session::fromJson(QJsonDocument::fromJson(*stored).object(), now());
        if (!restored)
            qCWarning(lcSupabase)
                << "[Supabase] the stored session is unreadable; starting signed out";
    }
    setSession(restored);
    notify(Event::InitialSession);
    if (m_autoRefresh)
        startAutoRefresh();
}

void Auth::startAutoRefresh()
{
    m_ticker.start();
    QTimer::singleShot(0, this, &Auth::tick);
}

void Auth::stopAutoRefresh()
{
    m_ticker.stop();
}

void Auth::tick()
{
    if (!m_session || (m_refresh && !m_refresh->done))
        return;
    if (!refresh::dueOnTick(m_session->expiresAt(), now()))
        return;
    [](QPointer<Auth> self, QString refreshToken) -> QCoro::Task<> {
        try {
            co_await self->refreshWith(refreshToken);
        } catch (const Exception &error) {
            qCWarning(lcSupabase).noquote()
                << "[Supabase] background token refresh failed: " + error.toString();
        }
    }(this, m_session->refreshToken());
}

QCoro::Task<Session> Auth::refreshSession()
{
    if (!m_session)
        throw AuthSessionMissingException();
    co_return co_await refreshWith(m_session->refreshToken());
}

QCoro::Task<Session> Auth::refreshWith(QString refreshToken)
{
    std::shared_ptr<detail::RefreshOperation> operation = m_refresh;
    if (!operation || operation->done || operation->refreshToken != refreshToken) {
        operation = std::make_shared<detail::RefreshOperation>();
        operation->refreshToken = refreshToken;
        m_refresh = operation;
        runRefresh(operation);
    }
    if (!operation->done)
        co_await qCoro(operation.get(), &detail::RefreshOperation::finished);
    if (operation->error)
        std::rethrow_exception(operation->error);
    // A copy: QCoro 0.8 would move out of the shared result, leaving later waiters nothing.
    co_return Session(*operation->result);
}

QCoro::Task<> Auth::runRefresh(std::shared_ptr<detail::RefreshOperation> operation)
{
    const QPointer<Auth> self(this);
    const QPointer<Client> client(m_client);
    const QString token = operation->refreshToken;
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<Session> fresh;
    std::exception_ptr failure;
    for (int attempt = 1;; ++attempt) {
        failure = nullptr;
        try {
            if (!client)
                throw AuthException(u"The client was destroyed"_s);
            const HttpRequest request = jsonRequest(
                "POST", client->endpoint(Service::Auth, u"/token?grant_type=refresh_token"_s),
                {{u"refresh_token"_s, token}});
            const HttpResponse response =
                co_await client->send(Service::Auth, request, client->options().anonKey);
            fresh = Session::fromJson(decodeAuthBody(request, response),
                                      QDateTime::currentMSecsSinceEpoch());
            if (!fresh)
                throw ResponseFormatException(u"the token answer holds no session"_s);
            break;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !isRetryable(failure))
            break;
        const auto delay = refresh::retryDelayMs(attempt, elapsed.elapsed());
        if (!delay)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(*delay));
    }

    if (self) {
        const bool stillCurrent = m_session && m_session->refreshToken() == token;
        if (fresh) {
            // A sign-out or new sign-in while the refresh ran wins over its late answer.
            if (stillCurrent) {
                setSession(fresh);
                notify(Event::TokenRefreshed);
                co_await persist();
            }
        } else if (stillCurrent && !isRetryable(failure)) {
            QString code;
            bool keep = false;
            try {
                std::rethrow_exception(failure);
            } catch (const AuthException &error) {
                code = error.code().value_or(QString());
                // A token already used by a parallel refresh does not end a still-valid session.
                keep = code == "refresh_token_already_used"_L1 &&
                       !refresh::dueBeforeRequest(m_session->expiresAt(), now());
            } catch (...) {
                keep = true;
            }
            if (!keep) {
                qCDebug(lcSupabase).noquote()
                    << "[Supabase] refresh rejected (" + code + "); signing out";
                setSession(std::nullopt);
                notify(Event::SignedOut);
                co_await persist();
            }
        }
    }
    operation->result = fresh;
    operation->error = fresh ? nullptr : failure;
    operation->finish();
}

QCoro::Task<std::optional<QString>> Auth::accessTokenForRequest()
{
    if (!m_session)
        co_return std::nullopt;
    if (!refresh::dueBeforeRequest(m_session->expiresAt(), now()))
        co_return m_session->accessToken();
    const Session fresh = co_await refreshWith(m_session->refreshToken());
    co_return fresh.accessToken();
}

QCoro::Task<> Auth::signInWithOtp(QString phone, Channel channel, bool createUser, QJsonObject data)
{
    const QJsonObject body{
        {u"phone"_s, phone},
        {u"data"_s, data},
        {u"create_user"_s, createUser},
        {u"gotrue_meta_security"_s, QJsonObject{{u"captcha_token"_s, QJsonValue::Null}}},
        {u"channel"_s, channel == Channel::Whatsapp ? u"whatsapp"_s : u"sms"_s},
    };
    Client *client = m_client;
    co_await client->send(Service::Auth,
                          jsonRequest("POST", client->endpoint(Service::Auth, u"/otp"_s), body),
                          client->options().anonKey);
}

QCoro::Task<Session> Auth::verifyOtp(QString phone, QString code)
{
    const QJsonObject body{
        {u"phone"_s, phone},
        {u"token"_s, code},
        {u"type"_s, u"sms"_s},
        {u"redirect_to"_s, QJsonValue::Null},
        {u"gotrue_meta_security"_s, QJsonObject{{u"captcha_token"_s, QJsonValue::Null}}},
    };
    const QPointer<Auth> self(this);
    Client *client = m_client;
    const HttpRequest request =
        jsonRequest("POST", client->endpoint(Service::Auth, u"/verify"_s), body);
    const HttpResponse response =
        co_await client->send(Service::Auth, request, client->options().anonKey);
    const auto session =
        Session::fromJson(decodeAuthBody(request, response), QDateTime::currentMSecsSinceEpoch());
    if (!session)
        throw ResponseFormatException(u"the verify answer holds no session"_s);
    if (!self)
        co_return *session;
    setSession(session);
    notify(Event::SignedIn);
    co_await persist();
    co_return *session;
}

QCoro::Task<QJsonObject> Auth::getUser()
{
    Client *client = m_client;
    const auto token = co_await accessTokenForRequest();
    if (!token)
        throw AuthSessionMissingException();
    HttpRequest request;
    request.url = client->endpoint(Service::Auth, u"/user"_s);
    const HttpResponse response = co_await client->send(Service::Auth, request, *token);
    co_return decodeAuthBody(request, response);
}

QCoro::Task<QJsonObject> Auth::updateUser(QJsonObject data)
{
    const QPointer<Auth> self(this);
    Client *client = m_client;
    const auto token = co_await accessTokenForRequest();
    if (!token)
        throw AuthSessionMissingException();
    const HttpRequest request =
        jsonRequest("PUT", client->endpoint(Service::Auth, u"/user"_s), {{u"data"_s, data}});
    const HttpResponse response = co_await client->send(Service::Auth, request, *token);
    const QJsonObject user = decodeAuthBody(request, response);
    if (!user.value("id"_L1).isString())
        throw ResponseFormatException(u"the user answer holds no user id"_s);
    if (self && m_session && m_session->userId() == user.value("id"_L1).toString()) {
        setSession(m_session->withUser(user));
        notify(Event::UserUpdated);
        co_await persist();
    }
    co_return user;
}

QCoro::Task<> Auth::signOut()
{
    const QPointer<Auth> self(this);
    const QPointer<Client> client(m_client);
    const std::optional<QString> token =
        m_session ? std::optional<QString>(m_session->accessToken()) : std::nullopt;
    setSession(std::nullopt);
    notify(Event::SignedOut);
    co_await persist();
    if (!token || !self || !client)
        co_return;
    try {
        co_await client->send(
            Service::Auth,
            jsonRequest("POST", client->endpoint(Service::Auth, u"/logout?scope=local"_s), {}),
            *token);
    } catch (const AuthApiException &error) {
        const int status = error.status();
        // The session is gone locally already; the server not knowing it changes nothing.
        if (status != 401 && status != 403 && status != 404)
            throw;
    }
}

} // namespace supabase

#include "auth.moc"
