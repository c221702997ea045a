#include "models/upload_item_list_model.h"

#include "utils/upload_status_style.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

void UploadItemListModel::setItems(QList<UploadItemModel> items)
{
    const bool sameRows = std::equal(items.cbegin(), items.cend(), m_items.cbegin(), m_items.cend(),
                                     [](const auto &a, const auto &b) { return a.id == b.id; });
    if (sameRows) {
        m_items = std::move(items);
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int UploadItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant UploadItemListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UploadItemModel &item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id;
    case LocalPathRole:
        return item.localPath;
    case FileUrlRole:
        return QUrl::fromLocalFile(item.localPath);
    case FileNameRole:
        return UploadStatusStyle::fileName(item.localPath);
    case FileExistsRole:
        // Asked only for the rows on screen.
        return QFileInfo::exists(item.localPath);
    case StatusRole:
        return QVariant::fromValue(item.status.value());
    case StepLabelRole:
        return UploadStatusStyle::stepLabel(item.status);
    case PanelLabelRole:
        return UploadStatusStyle::panelLabel(item.status);
    case StatusColorRole:
        return UploadStatusStyle::statusColor(item.status);
    case StatusBgColorRole:
        return UploadStatusStyle::statusBgColor(item.status);
    case PanelColorRole:
        return UploadStatusStyle::panelColor(item.status);
    case StatusIconRole:
        return UploadStatusStyle::statusIcon(item.status);
    case InProgressRole:
        return item.status.isInFlight();
    case ProgressRole:
        return std::clamp(item.progress, 0.0, 1.0);
    case ErrorMessageRole:
        return item.errorMessage.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> UploadItemListModel::roleNames() const
{
    return {
        {ItemIdRole, "itemId"},
        {LocalPathRole, "localPath"},
        {FileUrlRole, "fileUrl"},
        {FileNameRole, "fileName"},
        {FileExistsRole, "fileExists"},
        {StatusRole, "status"},
        {StepLabelRole, "stepLabel"},
        {PanelLabelRole, "panelLabel"},
        {StatusColorRole, "statusColor"},
        {StatusBgColorRole, "statusBgColor"},
        {PanelColorRole, "panelColor"},
        {StatusIconRole, "statusIcon"},
        {InProgressRole, "inProgress"},
        {ProgressRole, "progress"},
        {ErrorMessageRole, "errorMessage"},
    };
}
