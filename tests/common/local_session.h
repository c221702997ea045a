#pragma once

// The app's own backend client pointed at the local service, and a demo user signed in by phone
// without the screens, for tests that exercise what comes after sign-in.

#include "await_blocking.h"
#include "config/app_settings.h"
#include "devserver_client.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"

#include <QUrl>

namespace testing {

/// The backend client on the local service (session kept in memory, no automatic refresh) and
/// the local store in `dataDir`. Once per process.
inline void initLocalServices(const QString &dataDir)
{
    StorageService::init(dataDir);
    if (SupabaseService::instance().isInitialized())
        return;
    supabase::ClientOptions options;
    options.url = QUrl(AppSettings::instance().backendUrl());
    options.anonKey = AppSettings::instance().anonKey();
    options.autoRefreshToken = false;
    awaitBlocking(SupabaseService::instance().initialize(std::move(options)));
}

/// Asks for a code for `phone` and verifies the one the local service sent; false when no code
/// came or no session started.
[[nodiscard]] inline bool signInWithSentCode(const QString &phone)
{
    auto &auth = SupabaseService::instance().client().auth();
    awaitBlocking(auth.signInWithOtp(phone));
    const QString code = devserver::otp(phone);
    if (code.isEmpty())
        return false;
    awaitBlocking(auth.verifyOtp(phone, code));
    return SupabaseService::instance().isLoggedIn();
}

} // namespace testing
