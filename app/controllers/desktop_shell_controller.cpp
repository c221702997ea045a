#include "controllers/desktop_shell_controller.h"

#include "main/app_info.h"
#include "main/auth_state_listener.h"
#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_auth_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcShell, "lumivast.shell")

using namespace Qt::Literals::StringLiterals;

std::optional<DesktopShellController::UserCard>
DesktopShellController::userCardFor(const std::optional<QJsonObject> &userData)
{
    if (!userData)
        return std::nullopt;
    // A value of another type counts as empty: the card then shows its placeholders.
    const QString name = userData->value(u"name"_s).toString().trimmed();
    const QString email = userData->value(u"email"_s).toString().trimmed();
    UserCard card;
    if (name.isEmpty()) {
        card.initial = u"?"_s;
        card.name = u"User"_s;
    } else {
        // One character as the user sees it, also outside the basic plane.
        const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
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

DesktopShellController::DesktopShellController(QObject *parent)
    : QObject(parent)
{
    connect(&AppInfo::instance(), &AppInfo::loaded, this,
            &DesktopShellController::versionTextChanged);
    m_userCard =
        userCardFor(StorageService::isOpen() ? StorageService::getUserData() : std::nullopt);
}

QString DesktopShellController::versionText() const
{
    return versionTextFor(AppInfo::instance().version());
}

void DesktopShellController::reloadUserCard()
{
    m_userCard =
        userCardFor(StorageService::isOpen() ? StorageService::getUserData() : std::nullopt);
    Q_EMIT userCardChanged();
}

void DesktopShellController::_onSidebarItemSelected(int index)
{
    auto &navigator = Navigator::instance();
    const QString current = navigator.requestedRoute();
    if (index == kDashboard) {
        if (current != u"/home"_s)
            navigator.replaceAll(u"/home"_s);
    } else if (index == kSettings) {
        if (current != u"/profile"_s)
            navigator.push(u"/profile"_s);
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
    m_signingOut = true;
    Q_EMIT signingOutChanged();
    [[maybe_unused]] auto running = signOutAndLeave();
}

QCoro::Task<void> DesktopShellController::signOutAndLeave()
{
    const QPointer<DesktopShellController> self(this);
    // The session ends on purpose here: the listener must not call it expired.
    const AuthStateListener::DeliberateSignOut deliberate;
    try {
        co_await SupabaseAuthService::instance().signOut();
    } catch (const std::exception &error) {
        // The local session is gone before the service is told; leaving the user on a signed-in
        // screen because the service could not be reached would help nobody.
        qCWarning(lcShell).noquote()
            << u"[Shell] Sign-out did not reach the service: "_s << QString::fromUtf8(error.what());
    }
    try {
        co_await StorageService::clearAll();
    } catch (const StorageException &error) {
        qCWarning(lcShell).noquote()
            << u"[Shell] Clearing the local store failed: "_s << QString::fromUtf8(error.what());
    }
    Navigator::instance().replaceAll(u"/welcome"_s);
    if (!self)
        co_return;
    m_signingOut = false;
    Q_EMIT signingOutChanged();
    Q_EMIT loggedOut();
}
