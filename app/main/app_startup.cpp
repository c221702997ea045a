#include "main/app_startup.h"

#include "config/app_settings.h"
#include "main/app_info.h"
#include "main/app_runtime.h"
#include "services/client_context_service.h"
#include "services/deep_link_service.h"
#include "services/image_cache.h"
#include "services/media_disk_cache.h"
#include "services/notification_service.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_service.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

QList<StartupStep> startupSteps(const StartupHooks &hooks)
{
    // Fixed order.
    return {
        {QStringLiteral("binding"), hooks.ensureBinding, true},
        {QStringLiteral("package info"), hooks.readPackageInfo, true},
        {QStringLiteral("push messaging"), hooks.initPushMessaging, true},
        {QStringLiteral("backend client"), hooks.initBackend, true},
        {QStringLiteral("local store"), hooks.initStorage, true},
        {QStringLiteral("deep links"), hooks.initDeepLinks, true},
        {QStringLiteral("upload queue"), hooks.loadUploadQueue, true},
        {QStringLiteral("client context"), hooks.reportClientContext, false},
        {QStringLiteral("image cache"), hooks.setImageCacheLimits, true},
    };
}

StartupHooks StartupHooks::defaults()
{
    StartupHooks hooks;
    hooks.ensureBinding = []() -> QCoro::Task<> {
        // Channels are usable once the host has handed over its messenger.
        if (!AppRuntime::engine())
            throw std::runtime_error("the UI engine is not available");
        co_return;
    };
    hooks.readPackageInfo = []() -> QCoro::Task<> {
        AppInfo::instance().loadPackageInfo();
        co_return;
    };
    hooks.initPushMessaging = []() -> QCoro::Task<> {
        const auto &settings = AppSettings::instance();
        if (!settings.error().isEmpty())
            throw std::runtime_error(settings.error().toStdString());
        NotificationService::initializeApp(settings.pushOptions());
        co_return;
    };
    hooks.initBackend = []() -> QCoro::Task<> {
        co_await SupabaseService::instance().initialize(SupabaseService::defaultOptions());
    };
    hooks.initStorage = []() -> QCoro::Task<> {
        StorageService::init();
        co_return;
    };
    hooks.initDeepLinks = []() -> QCoro::Task<> {
        co_await DeepLinkService::instance().init(); // logs and swallows its own failures
    };
    hooks.loadUploadQueue = []() -> QCoro::Task<> {
        // Stored items wait for the user's "continue" (resumeFromStorage).
        UploadService::instance().loadFromStorage();
        co_return;
    };
    hooks.reportClientContext = []() -> QCoro::Task<> {
        // Collection first, so the report and any later one share one collection.
        co_await ClientContextService::instance().init();
        const std::optional<QString> userId = SupabaseService::instance().userId();
        if (userId)
            co_await ClientContextService::instance().push(QStringLiteral("app_start"),
                                                           std::nullopt, userId);
    };
    hooks.setImageCacheLimits = []() -> QCoro::Task<> {
        ImageCache::instance().setLimits(kImageCacheMaxEntries, kImageCacheMaxBytes);
        (void)MediaDiskCache::instance(); // made here, on the main thread, before any picture
        co_return;
    };
    return hooks;
}
