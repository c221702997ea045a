#pragma once

#include "models/notification_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

/// The signed-in user's notifications at the service: pages of them, marking read, deleting, and
/// the number still unread, counted by the service (not from the rows some screen loaded) and
/// announced with `unreadCountChanged`. Reads and writes throw on unchanged; callers decide what a
/// failure means. Writes take no cancel token: a mark or delete started on a screen finishes
/// after it closes. UI thread only.
class Notifications final : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static Notifications &instance();

    /// The last count read; 0 before the first and after a sign-out.
    [[nodiscard]] int unreadCount() const { return m_unreadCount; }

    /// Asks the service how many of the user's notifications are unread.
    QCoro::Task<int> refreshUnreadCount();
    /// The same, for callers that only want the property updated: failures are logged.
    QCoro::Task<> refreshUnreadCountQuietly();

    /// `limit` notifications from `offset` on, newest first; only unread ones when `unreadOnly`.
    [[nodiscard]] QCoro::Task<QList<NotificationModel>>
    page(int offset, int limit, bool unreadOnly, QString label,
         std::optional<supabase::CancelToken> cancel = std::nullopt);

    /// Marks one read at `at` (stored with its offset, so the service keeps the instant).
    QCoro::Task<> markRead(QString notificationId, QDateTime at);
    /// Marks every unread one read at `at`.
    QCoro::Task<> markAllRead(QDateTime at);
    /// Deletes one at the service; throws with the service's message when it says no.
    QCoro::Task<> remove(QString notificationId);

    /// The text `read_at` is written as: ISO 8601 in UTC with milliseconds and its "Z".
    [[nodiscard]] static QString timestampText(const QDateTime &at);

Q_SIGNALS:
    void unreadCountChanged();

private:
    Notifications();
    void setUnreadCount(int count);

    int m_unreadCount = 0;
};
