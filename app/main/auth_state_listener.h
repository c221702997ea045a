#pragma once

#include <supabase/auth.h>
#include <supabase/session.h>

#include <QObject>

/// Sends the user back to sign-in when the backend session ends while they are inside the app:
/// the local store is cleared, the stack becomes "/welcome" and a "Session Expired" toast shows.
/// Lives as long as the root object; the subscription ends with it.
class AuthStateListener final : public QObject
{
    Q_OBJECT

public:
    /// Held while the user signs out on purpose, so that the sign-out is not reported as an
    /// expired session.
    class DeliberateSignOut final
    {
    public:
        DeliberateSignOut();
        ~DeliberateSignOut();
        DeliberateSignOut(const DeliberateSignOut &) = delete;
        DeliberateSignOut &operator=(const DeliberateSignOut &) = delete;
    };

    /// Subscribes to the gateway's auth-state events.
    explicit AuthStateListener(QObject *parent = nullptr);

    /// Acts on one event (see the class comment); the signal handler.
    void onAuthStateChanged(supabase::Auth::Event event, const supabase::Session &session);

    [[nodiscard]] static bool deliberateSignOutRunning();

Q_SIGNALS:
    /// The user was sent back to sign-in.
    void sessionExpired();
};
