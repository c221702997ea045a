#pragma once

#include <QCoroTask>
#include <QVariantMap>

/// Push messaging. On desktop only the messaging project's app object is set up; there is no
/// background handler and no device token, so token refresh has nothing to do.
class NotificationService final
{
public:
    /// Validates and keeps the project options. Throws std::invalid_argument when a required
    /// option (api_key, app_id, messaging_sender_id, project_id) is missing.
    static void initializeApp(const QVariantMap &options);
    [[nodiscard]] static bool isInitialized();
    [[nodiscard]] static QString projectId();

    /// Nothing to refresh on desktop.
    static QCoro::Task<> refreshToken();
};
