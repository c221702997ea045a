#include "controllers/splash_controller.h"

#include "config/app_settings.h"
#include "main/app_info.h"
#include "main/app_runtime.h"
#include "models/user_model.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/current_user_profile.h"
#include "services/notification_service.h"
#include "services/storage_service.h"
#include "services/supabase_auth_service.h"
#include "services/supabase_service.h"
#include "utils/app_exception.h"
#include "utils/app_toast.h"
#include "utils/version_utils.h"

#include <supabase/exceptions.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSplash, "lumivast.splash")

using namespace Qt::Literals::StringLiterals;

namespace {

const QUrl kDialogUrl(u"qrc:/Lumivast/views/desktop/widgets/ForceUpdateDialog.qml"_s);
const QString kDefaultVersion = u"0.0.0"_s;
const QString kDefaultMessage = u"A new version is available. Please update to continue."_s;

QPointer<QObject> shownDialog;

QString errorText(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const supabase::Exception *>(&error))
        return e->toString();
    if (const auto *e = dynamic_cast<const AppException *>(&error))
        return e->toString();
    return QString::fromUtf8(error.what());
}

/// A column's text, or the default when it is missing, null or not text.
QString textOr(const QJsonObject &row, const QString &key, const QString &fallback)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : fallback;
}

/// The columns the row has, for the log: their values stay out of it.
QString describeRow(const std::optional<QJsonObject> &row)
{
    if (!row)
        return u"null"_s;
    return u"{"_s + row->keys().join(u", "_s) + u"}"_s;
}

/// Hands the dialog's "Update Now" to `_openStore`; lives as long as the dialog.
class StoreOpener final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void open(const QString &url) { SplashController::_openStore(url); }
};

} // namespace

QVariantMap SplashController::UpdateDecision::toMap() const
{
    return {{u"isForced"_s, isForced},
            {u"message"_s, message},
            {u"storeUrl"_s, storeUrl},
            {u"currentVersion"_s, currentVersion},
            {u"latestVersion"_s, latestVersion}};
}

SplashController::SplashController(QObject *parent)
    : QObject(parent)
    , m_minimumTimer(new QTimer(this))
{
    m_minimumTimer->setSingleShot(true);
    connect(m_minimumTimer, &QTimer::timeout, this, [this] {
        m_minimumElapsed = true;
        Q_EMIT minimumDisplayElapsed();
        if (m_profileDone && !m_closed) {
            continueAfterMinimum().detach();
        }
    });
}

SplashController::~SplashController()
{
    m_closed = true;
}

void SplashController::onInit()
{
    if (m_started)
        return;
    m_started = true;
    _initAndNavigate().detach();
}

void SplashController::onClose()
{
    m_closed = true;
    m_minimumTimer->stop();
}

OwnedTask<> SplashController::_initAndNavigate()
{
    m_minimumTimer->start(kMinimumDisplayMs);
    if (SupabaseService::instance().isLoggedIn()) {
        co_await _fetchAndSaveUserProfile();
        if (m_closed)
            co_return;
        co_await NotificationService::refreshToken();
        if (m_closed)
            co_return;
    }
    m_profileDone = true;
    // The profile fetch overlaps with the minimum display time; whichever ends last goes on.
    if (m_minimumElapsed)
        co_await continueAfterMinimum();
}

OwnedTask<> SplashController::continueAfterMinimum()
{
    if (m_continued)
        co_return;
    m_continued = true;
    const std::optional<UpdateDecision> decision = co_await _fetchUpdateConfig();
    if (m_closed)
        co_return;
    _navigate();
    if (!decision)
        co_return;
    // The dialog belongs to the next screen; this controller goes with the splash route.
    QTimer::singleShot(kDialogDelayMs, QCoreApplication::instance(), [d = *decision] {
        qCDebug(lcSplash).noquote() << u"[Splash] Showing force update dialog..."_s;
        showForceUpdateDialog(d.currentVersion, d.isForced, d.latestVersion, d.message, d.storeUrl);
        qCDebug(lcSplash).noquote() << u"[Splash] Force update dialog dismissed."_s;
    });
}

OwnedTask<> SplashController::_fetchAndSaveUserProfile()
{
    UserModel user;
    try {
        user = co_await CurrentUserProfile::fetch(u"SPLASH_USER_PROFILE"_s,
                                                  Lifetime::cancelToken(this));
    } catch (const std::exception &error) {
        // The splash routes on what it has.
        qCDebug(lcSplash).noquote() << u"[Splash] Profile refresh failed: "_s + errorText(error);
        co_return;
    }
    if (m_closed || !user.isDeleted())
        co_return;
    m_isDeactivated = true;
    Q_EMIT isDeactivatedChanged();
    try {
        co_await SupabaseAuthService::instance().signOut();
    } catch (const std::exception &error) {
        // Signed out locally already; the store must be cleared all the same.
        qCDebug(lcSplash).noquote()
            << u"[Splash] Sign-out did not reach the service: "_s + errorText(error);
    }
    try {
        co_await StorageService::clearAll();
    } catch (const StorageException &error) {
        qCWarning(lcSplash).noquote()
            << u"[Splash] Clearing the local store failed: "_s + QString::fromUtf8(error.what());
    }
}

OwnedTask<std::optional<SplashController::UpdateDecision>> SplashController::_fetchUpdateConfig()
{
    const QString appVersion = AppInfo::instance().appVersion();
    try {
        qCDebug(lcSplash).noquote() << u"[Splash] Update check start, platform: "_s +
                                           QLatin1String(kPlatform) + u", appVersion: "_s +
                                           appVersion;
        auto &gateway = SupabaseService::instance();
        const QList<QJsonObject> rows =
            co_await gateway.execute(gateway.from(u"app_config"_s)
                                         .eq(u"platform"_s, QLatin1String(kPlatform))
                                         .cancelWith(Lifetime::cancelToken(this)),
                                     u"SPLASH_APP_CONFIG"_s);
        if (rows.size() > 1)
            throw AppException(u"%1 app_config rows for one platform"_s.arg(rows.size()));
        const std::optional<QJsonObject> row =
            rows.isEmpty() ? std::nullopt : std::optional<QJsonObject>(rows.first());
        co_return decideUpdate(row, appVersion);
    } catch (const std::exception &error) {
        qCDebug(lcSplash).noquote() << u"[Splash] Update check failed: "_s + errorText(error);
        co_return std::nullopt;
    }
}

std::optional<SplashController::UpdateDecision>
SplashController::decideUpdate(const std::optional<QJsonObject> &row, const QString &appVersion)
{
    qCDebug(lcSplash).noquote() << u"[Splash] Update check: config = "_s + describeRow(row);
    if (!row)
        return std::nullopt;
    const QString minVersion = textOr(*row, u"min_version"_s, kDefaultVersion);
    const QString latestVersion = textOr(*row, u"latest_version"_s, kDefaultVersion);
    const QJsonValue forceValue = row->value(u"force_update"_s);
    const bool force = forceValue.isBool() && forceValue.toBool();
    const QString storeUrl = textOr(*row, u"store_url"_s, QString());
    const QString message = textOr(*row, u"update_message"_s, kDefaultMessage);
    qCDebug(lcSplash).noquote() << u"[Splash] Update check: current="_s + appVersion + u", min="_s +
                                       minVersion + u", latest="_s + latestVersion + u", force="_s +
                                       (force ? u"true"_s : u"false"_s);

    UpdateDecision decision;
    decision.message = message;
    decision.storeUrl = storeUrl;
    decision.currentVersion = appVersion.section(u'+', 0, 0);
    decision.latestVersion = latestVersion;
    if (force && VersionUtils::isLessThan(appVersion, minVersion)) {
        qCDebug(lcSplash).noquote()
            << u"[Splash] Force update required: "_s + appVersion + u" < "_s + minVersion;
        decision.isForced = true;
        return decision;
    }
    if (VersionUtils::isLessThan(appVersion, latestVersion)) {
        qCDebug(lcSplash).noquote()
            << u"[Splash] Soft update available: "_s + appVersion + u" < "_s + latestVersion;
        return decision;
    }
    return std::nullopt;
}

void SplashController::_navigate()
{
    auto &navigator = Navigator::instance();
    if (m_isDeactivated) {
        navigator.replaceAll(AppPages::kWelcome);
        const QString text = u"Your account has been deactivated. Contact "_s +
                             AppSettings::instance().supportEmail() +
                             u" to restore your account."_s;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [text] { AppToast::error(text, u"Account Deactivated"_s); });
    } else if (!SupabaseService::instance().isLoggedIn()) {
        navigator.replaceAll(AppPages::kWelcome);
    } else {
        // An unreadable cache must not keep the user on the splash: setting up the profile
        // again writes a good one.
        const UserModel user = CurrentUserProfile::cached().value_or(UserModel());
        if (user.hasName())
            navigator.replaceAll(AppPages::kHome);
        else
            navigator.replaceAll(AppPages::kProfile, {{AppPages::kIsFirstTimeArgument, true}});
    }
    Q_EMIT navigated();
}

void SplashController::showForceUpdateDialog(const QString &currentVersion, bool isForced,
                                             const QString &latestVersion, const QString &message,
                                             const QString &storeUrl)
{
    const QVariantMap properties{{u"currentVersion"_s, currentVersion},
                                 {u"isForced"_s, isForced},
                                 {u"latestVersion"_s, latestVersion},
                                 {u"message"_s, message},
                                 {u"storeUrl"_s, storeUrl}};
    QTimer::singleShot(0, QCoreApplication::instance(), [properties] {
        QQmlEngine *engine = AppRuntime::engine();
        QQuickWindow *window = AppRuntime::window();
        if (!engine || !window || Navigator::instance().depth() == 0)
            return;
        QQmlComponent component(engine, kDialogUrl);
        QVariantMap initial = properties;
        initial.insert(u"parent"_s, QVariant::fromValue<QObject *>(window->contentItem()));
        QObject *dialog = component.createWithInitialProperties(initial);
        if (!dialog) {
            qCWarning(lcSplash).noquote()
                << u"[Splash] Update dialog failed: "_s + component.errorString();
            return;
        }
        dialog->setParent(window->contentItem());
        QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
        auto *opener = new StoreOpener(dialog);
        QObject::connect(dialog, SIGNAL(updateRequested(QString)), opener, SLOT(open(QString)));
        QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
        shownDialog = dialog;
        QMetaObject::invokeMethod(dialog, "open");
    });
}

QObject *SplashController::updateDialog()
{
    return shownDialog.data();
}

bool SplashController::_openStore(const QString &url)
{
    if (url.trimmed().isEmpty())
        return false;
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // The address comes from the service: only web and store addresses are handed to the system.
    if (!address.isValid() ||
        (scheme != u"https"_s && scheme != u"http"_s && scheme != u"ms-windows-store"_s)) {
        qCDebug(lcSplash).noquote() << u"[Splash] Store address not opened: unsupported scheme"_s;
        return false;
    }
    return QDesktopServices::openUrl(address);
}

#include "splash_controller.moc"
