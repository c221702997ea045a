#pragma once

#include "models/upload_item_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

/// Upload items as the status views list them, re-read from the engine on each of its events.
/// While the same items stay in the same order only their values change, so the delegates on
/// screen (and the focus in them) survive the many progress events of a batch.
class UploadItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the upload status controllers")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        ItemIdRole = Qt::UserRole + 1,
        LocalPathRole,
        FileUrlRole,
        FileNameRole,
        FileExistsRole,
        StatusRole, ///< an UploadStatus::Value
        StepLabelRole,
        PanelLabelRole,
        StatusColorRole,
        StatusBgColorRole,
        PanelColorRole,
        StatusIconRole,
        InProgressRole,
        ProgressRole,
        ErrorMessageRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<UploadItemModel> items);
    [[nodiscard]] const QList<UploadItemModel> &items() const { return m_items; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<UploadItemModel> m_items;
};
