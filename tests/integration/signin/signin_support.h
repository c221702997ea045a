#pragma once

// The app's services pointed at the local service with an in-memory session, for sign-in tests.

#include "local_session.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"

namespace signin_support {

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
