#pragma once

#include "supabase/session.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace supabase {

class Client;
class SessionStore;

namespace detail {
class Beacon;
class RefreshOperation;
} // namespace detail

/// Phone one-time-code sign-in, the session, its persistence and its automatic refresh.
class Auth final : public QObject
{
    Q_OBJECT
public:
    enum class Event
    {
        InitialSession,
        SignedIn,
        SignedOut,
        TokenRefreshed,
        UserUpdated
    };
    Q_ENUM(Event)

    enum class Channel
    {
        Sms,
        Whatsapp
    };

    Auth(Client *client, std::shared_ptr<SessionStore> store, bool autoRefresh);
    ~Auth() override;

    /// Loads the stored session and makes it current before returning (no network wait), queues
    /// initialSession, then recovers or refreshes it in the background.
    [[nodiscard]] QCoro::Task<> initialize();

    /// The current session, if any; never blocks.
    [[nodiscard]] std::optional<Session> currentSession() const { return m_session; }
    /// The current user object; empty when signed out.
    [[nodiscard]] QJsonObject currentUser() const;

    /// Sends a one-time code to an E.164 phone number.
    [[nodiscard]] QCoro::Task<> signInWithOtp(QString phone, Channel channel = Channel::Sms,
                                              bool createUser = true, QJsonObject data = {});
    /// Verifies an SMS code; the session becomes current and is stored, then signedIn follows.
    [[nodiscard]] QCoro::Task<Session> verifyOtp(QString phone, QString code);
    /// Refreshes now (shared with any refresh already running for the same token).
    [[nodiscard]] QCoro::Task<Session> refreshSession();
    /// The user as the server has it now.
    [[nodiscard]] QCoro::Task<QJsonObject> getUser();
    /// Merges `data` into the user's metadata (a null value removes a key); emits userUpdated.
    [[nodiscard]] QCoro::Task<QJsonObject> updateUser(QJsonObject data);
    /// Clears the local session first (signedOut, store cleared), then tells the server;
    /// 401/403/404 from the server are ignored.
    [[nodiscard]] QCoro::Task<> signOut();

    /// The bearer for a request: the session's access token, refreshed first when it expires
    /// within 30 s; none when signed out.
    [[nodiscard]] QCoro::Task<std::optional<QString>> accessTokenForRequest();

    void startAutoRefresh();
    void stopAutoRefresh();

    /// Milliseconds since the epoch; replaceable so refresh decisions can be tested.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    /// Delivered from the event loop, after the code that caused it has yielded. `session` is the
    /// session at the time of the event (empty for signedOut or a missing initial session).
    void authStateChanged(supabase::Auth::Event event, const supabase::Session &session);

private:
    [[nodiscard]] QCoro::Task<Session> refreshWith(QString refreshToken);
    QCoro::Task<> runRefresh(std::shared_ptr<detail::RefreshOperation> operation);
    [[nodiscard]] QCoro::Task<> persist();
    void setSession(std::optional<Session> session);
    void notify(Event event);
    void tick();
    [[nodiscard]] qint64 now() const;

    Client *m_client;
    std::shared_ptr<SessionStore> m_store;
    bool m_autoRefresh;
    std::optional<Session> m_session;
    std::shared_ptr<detail::RefreshOperation> m_refresh;
    QTimer m_ticker;
    std::function<qint64()> m_clock;
    std::unique_ptr<detail::Beacon> m_persisted;
    quint64 m_persistRequested = 0;
    quint64 m_persistDone = 0;
    bool m_persisting = false;
};

} // namespace supabase
