#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

/// One entry of the route table.
struct RoutePage
{
    QString name;
    QUrl component;
    /// Fade with an ease-out-cubic curve; otherwise the default (linear) curve.
    bool eased = false;
    /// Properties set on the screen in addition to the route arguments (for example the notice
    /// text of a mobile-only route).
    QVariantMap properties;
    /// Shown inside the desktop shell (sidebar and upload status) rather than full-page.
    bool inShell = false;
};

/// The table of named routes the root object serves, in table order.
class AppPages final
{
public:
    static constexpr int kTransitionMs = 200;

    [[nodiscard]] static const QList<RoutePage> &routes();
    [[nodiscard]] static const RoutePage *find(const QString &name);
    /// Whether the route `name` is shown inside the desktop shell; false for names not in the
    /// table.
    [[nodiscard]] static bool showsShell(const QString &name);

    // Every route name, for code that navigates or compares routes: a misspelt constant does
    // not compile, a misspelt string opens "/notfound". Screens not built yet keep their name
    // here so rules about them (the shell's entries, the session listener) already hold.
    static inline const QString kSplash = QStringLiteral("/splash");
    static inline const QString kWelcome = QStringLiteral("/welcome");
    static inline const QString kOtp = QStringLiteral("/otp");
    static inline const QString kHome = QStringLiteral("/home");
    static inline const QString kQrScanner = QStringLiteral("/qr-scanner");
    static inline const QString kInvite = QStringLiteral("/invite");
    static inline const QString kGroupSettings = QStringLiteral("/group-settings");
    static inline const QString kSelfie = QStringLiteral("/selfie");
    static inline const QString kProfile = QStringLiteral("/profile");
    static inline const QString kGroupDetail = QStringLiteral("/group-detail");
    static inline const QString kSectionViewAll = QStringLiteral("/section-view-all");
    static inline const QString kFolderPhotos = QStringLiteral("/folder-photos");
    static inline const QString kUploadStatus = QStringLiteral("/upload-status");
    static inline const QString kPremium = QStringLiteral("/premium");
    static inline const QString kOnboarding = QStringLiteral("/onboarding");
    static inline const QString kActiveEvents = QStringLiteral("/active-events");
    static inline const QString kTransactions = QStringLiteral("/transactions");
    static inline const QString kSubscriptionDetail = QStringLiteral("/subscription-detail");
    static inline const QString kUploadQuality = QStringLiteral("/upload-quality");
    static inline const QString kWatermark = QStringLiteral("/watermark");
    static inline const QString kCreditDetail = QStringLiteral("/credit-detail");
    static inline const QString kNotifications = QStringLiteral("/notifications");
    static inline const QString kAllMembers = QStringLiteral("/all-members");
    /// The photo upload screen, opened from the group page.
    static inline const QString kPhotoUpload = QStringLiteral("/photo-upload");
    static inline const QString kNotFound = QStringLiteral("/notfound");

    /// The route argument that opens the settings area's first-profile setup.
    static inline const QString kIsFirstTimeArgument = QStringLiteral("isFirstTime");
};
