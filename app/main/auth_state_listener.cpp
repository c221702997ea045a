#include "main/auth_state_listener.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthState, "lumivast.authstate")

using namespace Qt::Literals::StringLiterals;

namespace {

int deliberateSignOuts = 0;

QCoro::Task<> clearStore()
{
    try {
        co_await StorageService::clearAll();
    } catch (const StorageException &error) {
        qCWarning(lcAuthState).noquote()
            << u"[Auth] Clearing the local store failed: "_s << QString::fromUtf8(error.what());
    }
}

} // namespace

AuthStateListener::DeliberateSignOut::DeliberateSignOut()
{
    ++deliberateSignOuts;
}

AuthStateListener::DeliberateSignOut::~DeliberateSignOut()
{
    --deliberateSignOuts;
}

bool AuthStateListener::deliberateSignOutRunning()
{
    return deliberateSignOuts > 0;
}

AuthStateListener::AuthStateListener(QObject *parent)
    : QObject(parent)
{
    connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
            &AuthStateListener::onAuthStateChanged);
}

void AuthStateListener::onAuthStateChanged(supabase::Auth::Event event,
                                           const supabase::Session &session)
{
    using Event = supabase::Auth::Event;
    const bool ended =
        event == Event::SignedOut || (event == Event::TokenRefreshed && !session.isValid());
    if (!ended || deliberateSignOutRunning())
        return;
    // These screens handle the signed-out state themselves.
    const QString route = Navigator::instance().requestedRoute();
    if (route == AppPages::kWelcome || route == AppPages::kSplash || route == AppPages::kOtp)
        return;
    qCDebug(lcAuthState).noquote()
        << u"[Auth] Session ended on "_s + route + u", back to sign-in"_s;
    [[maybe_unused]] auto clearing = clearStore();
    Navigator::instance().replaceAll(AppPages::kWelcome);
    AppToast::error(u"Your session has ended. Please sign in again."_s, u"Session Expired"_s);
    Q_EMIT sessionExpired();
}
