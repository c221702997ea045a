#pragma once

#include "models/notification_model.h"
#include "models/record_list_model.h"

#include <QList>
#include <QQmlEngine>

/// The inbox's rows, newest first, with each type's look and the time label ready to show.
class NotificationListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's controller")

public:
    enum Role
    {
        NotificationIdRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        IconRole,
        TintRole,
        IsReadRole,
        TimeLabelRole,
    };

    explicit NotificationListModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<NotificationModel> &notifications() const { return m_rows; }
    /// The row of `notificationId`, or -1.
    [[nodiscard]] int indexOf(const QString &notificationId) const;

    void setNotifications(QList<NotificationModel> rows);
    void append(const QList<NotificationModel> &rows);
    void replaceAt(int row, const NotificationModel &notification);
    NotificationModel takeAt(int row);
    /// Puts `notification` at `row`, limited to the rows there are.
    void insertAt(int row, const NotificationModel &notification);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<NotificationModel> m_rows;
};
