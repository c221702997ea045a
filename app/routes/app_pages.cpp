#include "routes/app_pages.h"

namespace {

QUrl view(const char *path)
{
    return QUrl(QStringLiteral("qrc:/Lumivast/views/") + QLatin1String(path));
}

RoutePage mobileOnly(const QString &name, const char *notice)
{
    return {name,
            view("desktop/widgets/DesktopMobileOnlyRedirect.qml"),
            true,
            {{QStringLiteral("notice"), QLatin1String(notice)}}};
}

QList<RoutePage> buildRoutes()
{
    // Later screens join at their place in this order:
    //   after "/active-events": "/transactions",
    //   "/subscription-detail", "/upload-quality", "/watermark" (before "/credit-detail"),
    //   "/notifications".
    // A name missing here opens "/notfound".
    return {
        {AppPages::kSplash, view("desktop/DesktopSplashView.qml"), false, {}},
        {AppPages::kWelcome, view("desktop/DesktopAuthView.qml"), false, {}},
        {AppPages::kOtp, view("desktop/DesktopAuthView.qml"), true, {}},
        {AppPages::kHome, view("desktop/DesktopHomeView.qml"), false, {}},
        mobileOnly(AppPages::kQrScanner, "QR scanner is available on mobile"),
        {AppPages::kInvite, view("group/InviteView.qml"), true, {}},
        {AppPages::kGroupSettings, view("desktop/DesktopGroupSettingsView.qml"), true, {}},
        mobileOnly(AppPages::kSelfie, "Selfie matching is available on mobile"),
        {AppPages::kProfile, view("desktop/DesktopProfileView.qml"), true, {}},
        {AppPages::kGroupDetail, view("group/GroupDetailView.qml"), true, {}},
        {AppPages::kSectionViewAll, view("group/SectionViewAllView.qml"), false, {}},
        {AppPages::kFolderPhotos, view("group/FolderPhotosView.qml"), false, {}},
        {AppPages::kUploadStatus, view("upload/UploadStatusView.qml"), true, {}},
        mobileOnly(AppPages::kPremium, "Subscriptions are available on the mobile app"),
        {AppPages::kOnboarding, view("desktop/DesktopAuthView.qml"), false, {}},
        {AppPages::kActiveEvents, view("group/ActiveEventsView.qml"), true, {}},
        {AppPages::kCreditDetail, view("desktop/DesktopHomeView.qml"), true, {}},
        {AppPages::kPhotoUpload, view("upload/PhotoUploadView.qml"), true, {}},
        {AppPages::kAllMembers, view("group/AllMembersView.qml"), true, {}},
        {AppPages::kNotFound, view("desktop/DesktopSplashView.qml"), false, {}},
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
