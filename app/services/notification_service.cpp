/*
 * Keeps one process-wide map of push messaging options, which initializeApp checks and fills and
 * the other calls read.
 */
#include "services/notification_service.h"

#include <QStringList>

#include <stdexcept>

namespace {

QVariantMap &options()
{
    static QVariantMap values;
    return values;
}

} // namespace

void NotificationService::initializeApp(const QVariantMap &projectOptions)
{
    static const QStringList required{QStringLiteral("api_key"), QStringLiteral("app_id"),
                                      QStringLiteral("messaging_sender_id"),
                                      QStringLiteral("project_id")};
    // Every required key is checked before the map is replaced, so a throw leaves the earlier
    // options in place.
    for (const auto &key : required) {
        if (projectOptions.value(key).toString().isEmpty())
            throw std::invalid_argument("push messaging option missing: " + key.toStdString());
    }
    options() = projectOptions;
}

bool NotificationService::isInitialized()
{
    // A successful initializeApp cannot leave the map empty, because the required keys must hold
    // text.
    return !options().isEmpty();
}

QString NotificationService::projectId()
{
    return options().value(QStringLiteral("project_id")).toString();
}

QCoro::Task<> NotificationService::refreshToken()
{
    co_return;
}
