#pragma once

#include "models/upload_history_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

/// The stored upload history (the last seven days), newest first, as the status views show it.
class UploadHistoryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the upload status controllers")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        GroupIdRole = Qt::UserRole + 1,
        GroupNameRole,
        RelativeTimeRole,
        SubtitleRole,
        HasFailuresRole,
        TooltipRole,
    };

    using QAbstractListModel::QAbstractListModel;

    /// Reads the stored history again.
    void reload();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void setRecords(QList<UploadHistoryModel> records);

    QList<UploadHistoryModel> m_records;
};
