/*
 * Reads and changes the signed-in user's rows of the notifications table and keeps one shared
 * unread number for the process. The number is read from the service after a sign-in, when the app
 * becomes active, and after a single row is marked or deleted; a sign-out and marking all rows set
 * it to zero directly. These paths end in setUnreadCount, which signals only a real difference.
 * The constructor connects the triggers, so none of them works before the first call of
 * instance().
 */
#include "services/notifications.h"

#include "models/row_reader.h"
#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcNotifications, "lumivast.notifications")

using namespace Qt::Literals::StringLiterals;

namespace {

// Called inside a coroutine, this throw is kept in the returned task and reaches the caller when
// the task is awaited.
QString signedInUserId()
{
    const std::optional<QString> userId = SupabaseService::instance().userId();
    if (!userId)
        throw AppException(u"Not authenticated"_s);
    return *userId;
}

} // namespace

Notifications &Notifications::instance()
{
    static auto *shared = new Notifications;
    return *shared;
}

Notifications::Notifications()
{
    // The count is the user's: a new session starts from nothing and reads its own.
    connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
            [this](supabase::Auth::Event event) {
                // Other events leave the count alone. The recount's task can be dropped because
                // refreshUnreadCountQuietly logs its own failures.
                if (event == supabase::Auth::Event::SignedOut)
                    setUnreadCount(0);
                else if (event == supabase::Auth::Event::SignedIn) [[maybe_unused]]
                    auto counting = refreshUnreadCountQuietly();
            });
    // Notifications arrive while the app is in the background.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Without a GUI application object the cast gives null and this trigger is left out.
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Without the login check, each return to the app while signed out would start
                    // a count that can only fail.
                    if (state == Qt::ApplicationActive && SupabaseService::instance().isLoggedIn())
                        [[maybe_unused]]
                        auto counting = refreshUnreadCountQuietly();
                });
    }
}

void Notifications::setUnreadCount(int count)
{
    if (count == m_unreadCount)
        return;
    // Stored before the signal, so a slot that calls unreadCount() gets the new number.
    m_unreadCount = count;
    Q_EMIT unreadCountChanged();
}

QString Notifications::timestampText(const QDateTime &at)
{
    // For example, 14:30:00.250 at offset +05:30 is written as 09:00:00.250Z.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QCoro::Task<int> Notifications::refreshUnreadCount()
{
    auto query = SupabaseService::instance()
                     .from(u"notifications"_s)
                     .eq(u"user_id"_s, signedInUserId())
                     .eq(u"is_read"_s, false);
    auto counting = SupabaseService::instance().count(std::move(query), u"NOTIFICATIONS_UNREAD"_s);
    const qint64 total = co_await std::move(counting);
    // A sign-out while the count was on its way leaves nothing to show.
    const int count = SupabaseService::instance().isLoggedIn()
                          ? int(std::min<qint64>(total, std::numeric_limits<int>::max()))
                          : 0;
    // The number was capped to fit an int: a total of 3,000,000,000 arrives here as 2,147,483,647
    // instead of wrapping to a negative one.
    setUnreadCount(count);
    co_return count;
}

QCoro::Task<> Notifications::refreshUnreadCountQuietly()
{
    try {
        co_await refreshUnreadCount();
    } catch (const std::exception &error) {
        qCDebug(lcNotifications).noquote()
            << u"[Notifications] unread count failed: "_s + QString::fromUtf8(error.what());
    }
}

QCoro::Task<QList<NotificationModel>>
Notifications::page(int offset, int limit, bool unreadOnly, QString label,
                    std::optional<supabase::CancelToken> cancel)
{
    auto query =
        SupabaseService::instance().from(u"notifications"_s).eq(u"user_id"_s, signedInUserId());
    if (unreadOnly)
        query.eq(u"is_read"_s, false);
    // The id breaks ties of equal times, so consecutive pages neither repeat nor skip a row.
    query.order(u"created_at"_s, false).order(u"notification_id"_s, false);
    // Both ends are inclusive, hence the minus one: offset 20 with limit 10 asks for rows 20 to
    // 29. A limit below 1 would put the end before the start.
    query.range(offset, offset + limit - 1);
    if (cancel)
        query.cancelWith(*cancel);
    auto reading = SupabaseService::instance().execute(std::move(query), std::move(label));
    const QList<QJsonObject> rows = co_await std::move(reading);
    QList<NotificationModel> notifications;
    notifications.reserve(rows.size());
    for (const QJsonObject &row : rows)
        notifications.append(NotificationModel::fromJson(row));
    co_return notifications;
}

QCoro::Task<> Notifications::markRead(QString notificationId, QDateTime at)
{
    const QString userId = signedInUserId();
    auto update = SupabaseService::instance()
                      .client()
                      .from(u"notifications"_s)
                      .update({{u"is_read"_s, true}, {u"read_at"_s, timestampText(at)}})
                      .eq(u"notification_id"_s, notificationId)
                      .eq(u"user_id"_s, userId);
    co_await update.execute();
    // Counted anew rather than lowered by one, since the row may already have been read. The quiet
    // form keeps a failed count from making a finished update look failed.
    co_await refreshUnreadCountQuietly();
}

QCoro::Task<> Notifications::markAllRead(QDateTime at)
{
    // The is_read filter leaves rows that were read earlier with their own read_at.
    auto update = SupabaseService::instance()
                      .client()
                      .from(u"notifications"_s)
                      .update({{u"is_read"_s, true}, {u"read_at"_s, timestampText(at)}})
                      .eq(u"user_id"_s, signedInUserId())
                      .eq(u"is_read"_s, false);
    co_await update.execute();
    setUnreadCount(0);
}

QCoro::Task<> Notifications::remove(QString notificationId)
{
    auto call = SupabaseService::instance().invokeFunction(
        u"notification-delete"_s, OrderedParams{{u"notificationId"_s, notificationId}});
    const QJsonObject answer = co_await std::move(call);
    // Only the JSON boolean true counts as success; a missing status, the number 1 or the text
    // "true" is treated as a refusal.
    if (answer.value(u"status"_s) != QJsonValue(true)) {
        const QString message = answer.value(u"message"_s).toString();
        throw AppException(message.isEmpty() ? u"Could not delete the notification"_s : message);
    }
    co_await refreshUnreadCountQuietly();
}
