#include "routes/app_pages.h"

namespace {

constexpr bool kInShell = true;
constexpr bool kFullPage = false;

QUrl view(const char *path)
{
    return QUrl(QStringLiteral("qrc:/Lumivast/views/") + QLatin1String(path));
}

RoutePage mobileOnly(const QString &name, const char *notice)
{
    return {name,
            view("desktop/widgets/DesktopMobileOnlyRedirect.qml"),
            true,
            {{QStringLiteral("notice"), QLatin1String(notice)}},
            kFullPage};
}

QList<RoutePage> buildRoutes()
{
    // Later screens join at their place in this order:
    //   after "/active-events": "/transactions",
    //   "/subscription-detail", "/upload-quality", "/watermark" (before "/credit-detail").
    // Of those, the settings area's three go in the shell.
    // A name missing here opens "/notfound".
    return {
        {AppPages::kSplash, view("desktop/DesktopSplashView.qml"), false, {}, kFullPage},
        {AppPages::kWelcome, view("desktop/DesktopAuthView.qml"), false, {}, kFullPage},
        {AppPages::kOtp, view("desktop/DesktopAuthView.qml"), true, {}, kFullPage},
        {AppPages::kHome, view("desktop/DesktopHomeView.qml"), false, {}, kInShell},
        mobileOnly(AppPages::kQrScanner, "QR scanner is available on mobile"),
        {AppPages::kInvite, view("group/InviteView.qml"), true, {}, kInShell},
        {AppPages::kGroupSettings,
         view("desktop/DesktopGroupSettingsView.qml"),
         true,
         {},
         kInShell},
        mobileOnly(AppPages::kSelfie, "Selfie matching is available on mobile"),
        {AppPages::kProfile, view("desktop/DesktopProfileView.qml"), true, {}, kInShell},
        {AppPages::kGroupDetail, view("group/GroupDetailView.qml"), true, {}, kFullPage},
        {AppPages::kSectionViewAll, view("group/SectionViewAllView.qml"), false, {}, kFullPage},
        {AppPages::kFolderPhotos, view("group/FolderPhotosView.qml"), false, {}, kFullPage},
        {AppPages::kUploadStatus, view("upload/UploadStatusView.qml"), true, {}, kFullPage},
        mobileOnly(AppPages::kPremium, "Subscriptions are available on the mobile app"),
        {AppPages::kOnboarding, view("desktop/DesktopAuthView.qml"), false, {}, kFullPage},
        {AppPages::kActiveEvents, view("group/ActiveEventsView.qml"), true, {}, kFullPage},
        {AppPages::kCreditDetail, view("desktop/DesktopHomeView.qml"), true, {}, kInShell},
        {AppPages::kNotifications, view("notifications/NotificationsView.qml"), true, {}, kInShell},
        {AppPages::kPhotoUpload, view("upload/PhotoUploadView.qml"), true, {}, kFullPage},
        {AppPages::kAllMembers, view("group/AllMembersView.qml"), true, {}, kInShell},
        {AppPages::kNotFound, view("desktop/DesktopSplashView.qml"), false, {}, kFullPage},
    };
}

} // namespace

const QList<RoutePage> &AppPages::routes()
{
    static const QList<RoutePage> table = buildRoutes();
    return table;
}

const RoutePage *AppPages::find(const QString &name)
{
    for (const auto &page : routes()) {
        if (page.name == name)
            return &page;
    }
    return nullptr;
}

bool AppPages::showsShell(const QString &name)
{
    const RoutePage *page = find(name);
    return page && page->inShell;
}
