#pragma once

// The app's services pointed at the local service with an in-memory session, for sign-in tests.

#include "await_blocking.h"
#include "config/app_settings.h"
#include "devserver_client.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"

#include <QUrl>

namespace signin_support {

/// The backend client on the local service (session kept in memory) and the local store in
/// `dataDir`. Once per process.
inline void initServices(const QString &dataDir)
{
    StorageService::init(dataDir);
    if (SupabaseService::instance().isInitialized())
        return;
    supabase::ClientOptions options;
    options.url = QUrl(AppSettings::instance().backendUrl());
    options.anonKey = AppSettings::instance().anonKey();
    options.autoRefreshToken = false;
    testing::awaitBlocking(SupabaseService::instance().initialize(options));
}

/// Signed out, empty store, seed data, on "/welcome".
inline bool freshStart()
{
    if (SupabaseService::instance().isLoggedIn())
        testing::awaitBlocking(SupabaseService::instance().signOut());
    testing::awaitBlocking(StorageService::clearAll());
    Navigator::instance().replaceAll(AppPages::kWelcome);
    return devserver::reset();
}

} // namespace signin_support
