#include "controllers/notifications_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/notifications.h"
#include "utils/app_toast.h"
#include "utils/error_mapper.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcInbox, "lumivast.inbox")

using namespace Qt::Literals::StringLiterals;

namespace {

/// The delete at the service, on its own: it outlives the screen that started it and says what
/// failed. Answers whether the notification is gone.
QCoro::Task<bool> removeAtService(QString notificationId)
{
    try {
        co_await Notifications::instance().remove(std::move(notificationId));
        co_return true;
    } catch (const std::exception &error) {
        AppToast::error(ErrorMapper::friendly(error));
    }
    co_return false;
}

} // namespace

NotificationsController::NotificationsController(QObject *parent)
    : QObject(parent)
{
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(kUndoMs);
    connect(&m_undoTimer, &QTimer::timeout, this, &NotificationsController::commitPending);
    connect(&Notifications::instance(), &Notifications::unreadCountChanged, this,
            &NotificationsController::changed);
}

NotificationsController::~NotificationsController()
{
    onClose();
}

void NotificationsController::onInit()
{
    refreshNotifications().detach();
}

void NotificationsController::onClose()
{
    m_undoTimer.stop();
    if (!m_pending)
        return;
    const QString id = m_pending->entry.notificationId();
    m_pending.reset();
    [[maybe_unused]] auto deleting = removeAtService(id);
}

int NotificationsController::unreadCount() const
{
    return Notifications::instance().unreadCount();
}

int NotificationsController::nextOffset() const
{
    // A delete on its way may or may not have landed; counting it could skip a row, leaving it
    // out at worst repeats one, which loadMore drops.
    return m_rows.rowCount() + (m_pending ? 1 : 0);
}

OwnedTask<> NotificationsController::refreshNotifications()
{
    // A row waiting for its undo window is still at the service and would come back.
    commitPending();
    const int generation = ++m_generation;
    m_isLoading = true;
    m_isLoadingMore = false;
    m_error.clear();
    Q_EMIT changed();
    try {
        auto reading = Notifications::instance().page(
            0, kPageSize, m_unreadOnly, u"NOTIFICATIONS_LIST"_s, Lifetime::cancelToken(this));
        QList<NotificationModel> rows = co_await std::move(reading);
        if (generation != m_generation)
            co_return;
        m_hasMore = rows.size() >= kPageSize;
        m_rows.setNotifications(std::move(rows));
        m_isLoading = false;
        Q_EMIT changed();
        // The count is not the screen's: it finishes for the sidebar if the screen goes.
        co_await Notifications::instance().refreshUnreadCountQuietly();
        Q_EMIT loaded();
        co_return;
    } catch (const std::exception &error) {
        if (generation != m_generation)
            co_return;
        if (m_rows.rowCount() == 0)
            m_error = ErrorMapper::friendly(error);
        else
            AppToast::error(ErrorMapper::friendly(error));
    }
    m_isLoading = false;
    Q_EMIT changed();
    Q_EMIT loaded();
}

OwnedTask<> NotificationsController::loadMore()
{
    if (m_isLoading || m_isLoadingMore || !m_hasMore)
        co_return;
    const int generation = m_generation;
    m_isLoadingMore = true;
    Q_EMIT changed();
    try {
        auto reading =
            Notifications::instance().page(nextOffset(), kPageSize, m_unreadOnly,
                                           u"NOTIFICATIONS_MORE"_s, Lifetime::cancelToken(this));
        const QList<NotificationModel> rows = co_await std::move(reading);
        // A reload since then has its own pages.
        if (generation != m_generation)
            co_return;
        m_hasMore = rows.size() >= kPageSize;
        // A row may have moved into this page while a mark or delete was on its way.
        QSet<QString> shown;
        for (const NotificationModel &row : m_rows.notifications())
            shown.insert(row.notificationId());
        QList<NotificationModel> fresh;
        for (const NotificationModel &row : rows) {
            if (!shown.contains(row.notificationId()))
                fresh.append(row);
        }
        m_rows.append(fresh);
    } catch (const std::exception &error) {
        // Silent: the next scroll near the end asks for the same rows again.
        qCDebug(lcInbox).noquote()
            << u"[Inbox] loadMore failed: "_s + QString::fromUtf8(error.what());
    }
    m_isLoadingMore = false;
    Q_EMIT changed();
}

void NotificationsController::setFilter(bool unreadOnly)
{
    if (unreadOnly == m_unreadOnly)
        return;
    m_unreadOnly = unreadOnly;
    m_rows.setNotifications({});
    refreshNotifications().detach();
}

OwnedTask<> NotificationsController::markAsRead(QString notificationId)
{
    try {
        // Not the screen's request: the mark lands even when the screen has gone meanwhile.
        co_await Notifications::instance().markRead(notificationId,
                                                    QDateTime::currentDateTimeUtc());
    } catch (const std::exception &error) {
        // The row keeps its unread look; opening it again tries again.
        qCDebug(lcInbox).noquote()
            << u"[Inbox] markAsRead failed: "_s + QString::fromUtf8(error.what());
        co_return;
    }
    const int row = m_rows.indexOf(notificationId);
    if (row < 0)
        co_return;
    if (m_unreadOnly)
        (void)m_rows.takeAt(row);
    else
        m_rows.replaceAt(row, m_rows.notifications().at(row).asRead());
    Q_EMIT changed();
}

OwnedTask<> NotificationsController::markAllAsRead()
{
    try {
        co_await Notifications::instance().markAllRead(QDateTime::currentDateTimeUtc());
    } catch (const std::exception &error) {
        AppToast::error(ErrorMapper::friendly(error));
        co_return;
    }
    if (m_unreadOnly) {
        m_rows.setNotifications({});
        m_hasMore = false;
    } else {
        QList<NotificationModel> rows = m_rows.notifications();
        for (NotificationModel &row : rows)
            row = row.asRead();
        m_rows.setNotifications(std::move(rows));
    }
    Q_EMIT changed();
}

void NotificationsController::open(const QString &notificationId)
{
    const int row = m_rows.indexOf(notificationId);
    if (row < 0)
        return;
    const NotificationModel notification = m_rows.notifications().at(row);
    if (!notification.isRead())
        markAsRead(notificationId).detach();
    auto &navigator = Navigator::instance();
    switch (NotificationKind::of(notification.notificationType()).opens) {
    case NotificationKind::Opens::Credits:
        navigator.push(AppPages::kCreditDetail);
        break;
    case NotificationKind::Opens::AddOn:
        navigator.push(AppPages::kPremium, {{u"type"_s, u"addon"_s}});
        break;
    case NotificationKind::Opens::Transactions:
        navigator.push(AppPages::kTransactions);
        break;
    case NotificationKind::Opens::RelatedEntity:
        if (notification.relatedEntityType() == u"group"_s &&
            !notification.relatedEntityId().value_or(QString()).isEmpty())
            navigator.push(AppPages::kGroupDetail,
                           {{u"groupId"_s, *notification.relatedEntityId()}});
        break;
    }
}

void NotificationsController::deleteNotification(const QString &notificationId)
{
    commitPending();
    const int row = m_rows.indexOf(notificationId);
    if (row < 0)
        return;
    m_pending = Removed{m_rows.takeAt(row), row};
    m_undoTimer.start();
    Q_EMIT changed();
}

void NotificationsController::undoDelete()
{
    m_undoTimer.stop();
    if (!m_pending)
        return;
    const Removed removed = *m_pending;
    m_pending.reset();
    restore(removed);
}

void NotificationsController::commitPending()
{
    m_undoTimer.stop();
    if (!m_pending)
        return;
    // Cleared before it runs, so a late undo finds nothing to do.
    Removed removed = std::move(*m_pending);
    m_pending.reset();
    Q_EMIT changed();
    deleteRemote(std::move(removed)).detach();
}

OwnedTask<> NotificationsController::deleteRemote(Removed removed)
{
    const bool gone = co_await removeAtService(removed.entry.notificationId());
    if (!gone)
        restore(removed);
}

void NotificationsController::restore(const Removed &removed)
{
    // A reload since may have brought it back already, or it may not belong to this filter.
    if (m_rows.indexOf(removed.entry.notificationId()) >= 0 ||
        (m_unreadOnly && removed.entry.isRead())) {
        Q_EMIT changed();
        return;
    }
    m_rows.insertAt(removed.position, removed.entry);
    Q_EMIT changed();
}
