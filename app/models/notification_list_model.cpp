#include "models/notification_list_model.h"

#include <algorithm>

NotificationListModel::NotificationListModel(QObject *parent)
    : RecordListModel(parent)
{}

int NotificationListModel::indexOf(const QString &notificationId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).notificationId() == notificationId)
            return row;
    }
    return -1;
}

void NotificationListModel::setNotifications(QList<NotificationModel> rows)
{
    replaceRecords(m_rows, std::move(rows));
}

void NotificationListModel::append(const QList<NotificationModel> &rows)
{
    appendRecords(m_rows, rows);
}

void NotificationListModel::replaceAt(int row, const NotificationModel &notification)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = notification;
    Q_EMIT dataChanged(index(row), index(row));
}

NotificationModel NotificationListModel::takeAt(int row)
{
    beginRemoveRows({}, row, row);
    NotificationModel taken = m_rows.takeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return taken;
}

void NotificationListModel::insertAt(int row, const NotificationModel &notification)
{
    const int at = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows({}, at, at);
    m_rows.insert(at, notification);
    endInsertRows();
    Q_EMIT countChanged();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    const NotificationModel *row = recordAt(m_rows, index);
    if (!row)
        return {};
    switch (role) {
    case NotificationIdRole:
        return row->notificationId();
    case TitleRole:
        return row->title();
    case MessageRole:
        return row->message();
    case IconRole:
        return NotificationKind::of(row->notificationType()).icon;
    case TintRole:
        return NotificationKind::of(row->notificationType()).color;
    case IsReadRole:
        return row->isRead();
    case TimeLabelRole:
        return notificationTimeLabel(row->createdAt(), QDateTime::currentDateTimeUtc());
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {{NotificationIdRole, "notificationId"},
            {TitleRole, "title"},
            {MessageRole, "message"},
            {IconRole, "icon"},
            {TintRole, "tint"},
            {IsReadRole, "isRead"},
            {TimeLabelRole, "timeLabel"}};
}
