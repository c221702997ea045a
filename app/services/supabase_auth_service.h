#pragma once

#include <supabase/session.h>

#include <QCoroTask>
#include <QString>

/// Phone sign-in against the backend: send a code, verify it, sign out.
class SupabaseAuthService final
{
public:
    [[nodiscard]] static SupabaseAuthService &instance();

    /// Asks the service to send a one-time code to `phone` (E.164 with "+"), creating the user
    /// when none exists. Throws the auth error when the request is refused.
    [[nodiscard]] QCoro::Task<> signInWithPhone(QString phone);
    /// Verifies an SMS code; the session becomes current. Throws when the code is wrong or
    /// expired, or when the answer carries no session.
    [[nodiscard]] QCoro::Task<supabase::Session> verifyPhoneOtp(QString phone, QString code);
    [[nodiscard]] QCoro::Task<> signOut();

private:
    SupabaseAuthService() = default;
};
