/*
 * Runs phone sign-in as coroutines on the client held by SupabaseService, so
 * SupabaseService::initialize() must have run first; otherwise client() throws and the awaiting
 * caller receives that exception.
 */
#include "services/supabase_auth_service.h"

#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <supabase/auth.h>
#include <supabase/client.h>

SupabaseAuthService &SupabaseAuthService::instance()
{
    static SupabaseAuthService service;
    return service;
}

QCoro::Task<> SupabaseAuthService::signInWithPhone(QString phone)
{
    co_await SupabaseService::instance().client().auth().signInWithOtp(
        phone, supabase::Auth::Channel::Sms, true);
}

QCoro::Task<supabase::Session> SupabaseAuthService::verifyPhoneOtp(QString phone, QString code)
{
    supabase::Session session =
        co_await SupabaseService::instance().client().auth().verifyOtp(phone, code);
    // An accepted code can still come back without a usable session; this check means callers
    // receive a valid one or an exception.
    if (!session.isValid())
        throw AppException(QStringLiteral("Verification returned no session"));
    co_return session;
}

QCoro::Task<> SupabaseAuthService::signOut()
{
    co_await SupabaseService::instance().signOut();
}
