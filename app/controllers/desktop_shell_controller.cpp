/*
 * Keeps the desktop sidebar in step with the app's singletons and turns its clicks into navigation
 * and sign-out. The constructor connects to the version, route and unread-count signals, then
 * takes a first snapshot; later route changes go through followRoute, which refreshes the user
 * card and emits only for what differs. Version and unread count are not stored here, so their
 * signals are merely passed on. A confirmed sign-out runs in a free coroutine that touches no
 * member, and the controller's own flag and signals follow once it has finished.
 */
#include "controllers/desktop_shell_controller.h"

#include "main/app_info.h"
#include "main/auth_state_listener.h"
#include "models/user_model.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/notifications.h"
#include "services/storage_service.h"
#include "services/supabase_auth_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "lumivast.shell")

using namespace Qt::Literals::StringLiterals;

namespace {

/// The confirmed sign-out, which finishes even when the shell goes while it runs.
QCoro::Task<> endSessionAndLeave()
{
    // The session ends on purpose here: the listener must not call it expired.
    const AuthStateListener::DeliberateSignOut deliberate;
    // Each step has its own try block, so a failed sign-out still clears the store, and a failed
    // clearing still opens the welcome route. The guard above lives in the coroutine frame, so it
    // covers all three steps, suspensions included.
    try {
        co_await SupabaseAuthService::instance().signOut();
    } catch (const std::exception &error) {
        // The local session is gone before the service is told; leaving the user on a signed-in
        // screen because the service could not be reached would help nobody.
        qCDebug(lcShell).noquote()
            << u"[Shell] Sign-out did not reach the service: "_s << QString::fromUtf8(error.what());
    }
    try {
        co_await StorageService::clearAll();
    } catch (const StorageException &error) {
        qCWarning(lcShell).noquote()
            << u"[Shell] Clearing the local store failed: "_s << QString::fromUtf8(error.what());
    }
    Navigator::instance().replaceAll(AppPages::kWelcome);
}

} // namespace

std::optional<DesktopShellController::UserCard>
DesktopShellController::userCardFor(const std::optional<QJsonObject> &userData)
{
    if (!userData)
        return std::nullopt;
    UserModel user;
    // A record that cannot be read leaves the default-built user in place, so a card is still
    // returned; only missing data gives no card.
    try {
        user = UserModel::fromJson(*userData);
    } catch (const std::invalid_argument &) {
        // Cached data that does not read as a record: the card shows its placeholders.
    }
    const QString name = user.name().trimmed();
    const QString email = user.email().trimmed();
    UserCard card;
    if (name.isEmpty()) {
        card.initial = u"?"_s;
        card.name = u"User"_s;
    } else {
        // One character as the user sees it, also outside the basic plane.
        const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
        // "anna" gives "A" from one code unit, while a name that starts with an emoji stored as a
        // surrogate pair takes two, since half a pair would not be a valid character.
        card.initial = name.left(length).toUpper();
        card.name = name;
    }
    card.email = email;
    return card;
}

QString DesktopShellController::versionTextFor(const QString &version)
{
    return version.isEmpty() ? QString() : u"v"_s + version;
}

int DesktopShellController::selectedIndexFor(const QString &route)
{
    static const QStringList settings{AppPages::kProfile, AppPages::kUploadQuality,
                                      AppPages::kWatermark, AppPages::kTransactions,
                                      AppPages::kSubscriptionDetail};
    // Routes missing from both lists, and not the inbox, fall through to Dashboard, so a new page
    // that should highlight nothing has to be listed here. An empty route has its own check below.
    static const QStringList outside{
        AppPages::kSplash,   AppPages::kWelcome,   AppPages::kOtp,    AppPages::kOnboarding,
        AppPages::kNotFound, AppPages::kQrScanner, AppPages::kSelfie, AppPages::kPremium};
    if (settings.contains(route))
        return kSettings;
    if (route == AppPages::kNotifications)
        return kNotifications;
    if (outside.contains(route) || route.isEmpty())
        return kNoEntry;
    return kDashboard;
}

QString DesktopShellController::notificationsEntryNameFor(int unread)
{
    // Zero and negative counts both give the plain name.
    if (unread <= 0)
        return u"Notifications"_s;
    return u"Notifications, %1 unread"_s.arg(unread);
}

int DesktopShellController::unreadNotifications() const
{
    return Notifications::instance().unreadCount();
}

std::optional<DesktopShellController::UserCard> DesktopShellController::cachedUserCard()
{
    // The store is read only while it is open; before that there is no card, and hasUserCard is
    // false.
    return userCardFor(StorageService::isOpen() ? StorageService::getUserData() : std::nullopt);
}

DesktopShellController::DesktopShellController(QObject *parent)
    : QObject(parent)
    , m_userCard(cachedUserCard())
{
    connect(&AppInfo::instance(), &AppInfo::loaded, this,
            &DesktopShellController::versionTextChanged);
    connect(&Navigator::instance(), &Navigator::currentRouteChanged, this,
            &DesktopShellController::followRoute);
    connect(&Notifications::instance(), &Notifications::unreadCountChanged, this,
            &DesktopShellController::unreadNotificationsChanged);
    // The starting values are set directly, without routeChanged; followRoute later compares
    // against them.
    m_shown = AppPages::showsShell(Navigator::instance().currentRoute());
    m_selectedIndex = selectedIndexFor(Navigator::instance().requestedRoute());
    if (m_shown && SupabaseService::instance().isLoggedIn()) [[maybe_unused]]
        auto counting = Notifications::instance().refreshUnreadCountQuietly();
}

void DesktopShellController::followRoute()
{
    const auto &navigator = Navigator::instance();
    const bool shown = AppPages::showsShell(navigator.currentRoute());
    const int selected = selectedIndexFor(navigator.requestedRoute());
    // Compares with the old m_shown, so it must run before the assignment below. Going from the
    // welcome route to the dashboard refreshes the count; going from the dashboard to the inbox
    // does not, as the shell was already shown. The refresh is not awaited: a new count arrives
    // through unreadCountChanged.
    if (shown && !m_shown && SupabaseService::instance().isLoggedIn()) {
        // Signed in, or back from a full-page screen: the count may have moved meanwhile.
        [[maybe_unused]] auto counting = Notifications::instance().refreshUnreadCountQuietly();
    }
    if (shown) {
        // The shell outlives its routes: a sign-in or a profile saved since it was built shows
        // the next time one of its routes comes on top.
        auto card = cachedUserCard();
        if (card != m_userCard) {
            m_userCard = std::move(card);
            Q_EMIT userCardChanged();
        }
    }
    // One signal serves both properties, so a change in either is enough. From dashboard to inbox,
    // shown stays true, the index goes from 0 to 2, and routeChanged is emitted once.
    if (shown == m_shown && selected == m_selectedIndex)
        return;
    m_shown = shown;
    m_selectedIndex = selected;
    Q_EMIT routeChanged();
}

QString DesktopShellController::versionText() const
{
    return versionTextFor(AppInfo::instance().version());
}

void DesktopShellController::reloadUserCard()
{
    // Unlike followRoute, this emits even when the card is equal to the old one.
    m_userCard = cachedUserCard();
    Q_EMIT userCardChanged();
}

void DesktopShellController::_onSidebarItemSelected(int index)
{
    auto &navigator = Navigator::instance();
    const QString current = navigator.requestedRoute();
    if (index == kDashboard) {
        if (current != AppPages::kHome)
            navigator.replaceAll(AppPages::kHome);
    } else if (index == kSettings) {
        // Compares with the profile route itself, not with the selected entry: on the upload
        // quality page Settings is already highlighted, yet a click still pushes the profile.
        if (current != AppPages::kProfile)
            navigator.push(AppPages::kProfile);
    } else if (index == kNotifications) {
        if (current != AppPages::kNotifications)
            navigator.push(AppPages::kNotifications);
    }
}

void DesktopShellController::leaveMobileOnlyRoute(const QString &notice)
{
    AppToast::info(notice, u"Desktop"_s);
    Navigator::instance().pop();
}

void DesktopShellController::logoutAnswered(bool confirmed)
{
    if (!confirmed || m_signingOut)
        return;
    // Set before the task starts, so a second confirmation is ignored until signOutAndLeave clears
    // the flag.
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    signOutAndLeave().detach();
}

OwnedTask<> DesktopShellController::signOutAndLeave()
{
    co_await endSessionAndLeave();
    // The flag is cleared before loggedOut goes out, so its receivers already see signingOut as
    // false.
    m_signingOut = false;
    Q_EMIT signingOutChanged();
    Q_EMIT loggedOut();
}
