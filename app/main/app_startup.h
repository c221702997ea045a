#pragma once

#include "main/startup_sequence.h"

#include <functional>

/// The actions behind the start-up steps. Tests replace them to watch the order.
struct StartupHooks
{
    std::function<QCoro::Task<>()> ensureBinding;
    std::function<QCoro::Task<>()> readPackageInfo;
    std::function<QCoro::Task<>()> initPushMessaging;
    std::function<QCoro::Task<>()> initBackend;
    std::function<QCoro::Task<>()> initStorage;
    std::function<QCoro::Task<>()> initDeepLinks;
    std::function<QCoro::Task<>()> loadUploadQueue;
    std::function<QCoro::Task<>()> reportClientContext;
    std::function<QCoro::Task<>()> setImageCacheLimits;

    /// The real actions.
    [[nodiscard]] static StartupHooks defaults();
};

/// The start-up steps in their fixed order. Showing the root object follows them.
[[nodiscard]] QList<StartupStep> startupSteps(const StartupHooks &hooks);

inline constexpr int kImageCacheMaxEntries = 50;
inline constexpr qint64 kImageCacheMaxBytes = 104'857'600;
