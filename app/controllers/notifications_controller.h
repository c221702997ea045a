#pragma once

#include "models/notification_list_model.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <optional>

/// The inbox: the user's notifications twenty at a time, all or only the unread ones, marking
/// read, opening what one is about, and deleting with a short window to undo.
class NotificationsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotificationListModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool unreadOnly READ unreadOnly NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool deletePending READ deletePending NOTIFY changed)

public:
    static constexpr int kPageSize = 20;
    static constexpr int kUndoMs = 2000;

    explicit NotificationsController(QObject *parent = nullptr);
    ~NotificationsController() override;

    Q_INVOKABLE void onInit();
    /// Carries out a delete still waiting for its undo window; it finishes after the screen.
    Q_INVOKABLE void onClose();

    /// Reloads from the first page of the current filter.
    OwnedTask<> refreshNotifications();
    OwnedTask<> loadMore();
    OwnedTask<> markAsRead(QString notificationId);
    OwnedTask<> markAllAsRead();

    Q_INVOKABLE void refresh() { refreshNotifications().detach(); }
    Q_INVOKABLE void retry() { refreshNotifications().detach(); }
    Q_INVOKABLE void requestMore() { loadMore().detach(); }
    Q_INVOKABLE void markAllRead() { markAllAsRead().detach(); }
    /// True: only unread notifications, asked of the service; false: all.
    Q_INVOKABLE void setFilter(bool unreadOnly);
    /// Marks it read and goes where its type points.
    Q_INVOKABLE void open(const QString &notificationId);
    /// Takes it off the list at once; the service is asked after the undo window, or at once when
    /// another delete starts or the screen closes.
    Q_INVOKABLE void deleteNotification(const QString &notificationId);
    /// Puts the pending one back where it was; the service never hears of it.
    Q_INVOKABLE void undoDelete();

    [[nodiscard]] NotificationListModel *notifications() { return &m_rows; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] bool unreadOnly() const { return m_unreadOnly; }
    /// Unread at the service, as its owner last counted them.
    [[nodiscard]] int unreadCount() const;
    [[nodiscard]] bool deletePending() const { return m_pending.has_value(); }

Q_SIGNALS:
    void changed();
    /// A first-page load has ended, loaded or failed.
    void loaded();

private:
    struct Removed
    {
        NotificationModel entry;
        int position = 0;
    };

    void commitPending();
    OwnedTask<> deleteRemote(Removed removed);
    void restore(const Removed &removed);
    /// Where the next page starts at the service: the rows shown, plus one waiting for its undo
    /// window (the service still holds it).
    [[nodiscard]] int nextOffset() const;

    NotificationListModel m_rows;
    bool m_isLoading = true;
    bool m_isLoadingMore = false;
    QString m_error;
    bool m_hasMore = true;
    bool m_unreadOnly = false;
    int m_generation = 0;
    std::optional<Removed> m_pending;
    QTimer m_undoTimer;
};
