#include "models/upload_history_list_model.h"

#include "services/upload_history.h"
#include "utils/helpers.h"
#include "utils/upload_status_style.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

void UploadHistoryListModel::reload()
{
    QList<UploadHistoryModel> records = UploadHistory::records();
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        return a.completedAt() > b.completedAt();
    });
    setRecords(std::move(records));
}

void UploadHistoryListModel::setRecords(QList<UploadHistoryModel> records)
{
    const bool countChanges = records.size() != m_records.size();
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int UploadHistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant UploadHistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UploadHistoryModel &record = m_records.at(index.row());
    switch (role) {
    case GroupIdRole:
        return record.groupId();
    case GroupNameRole:
        return record.groupName();
    case RelativeTimeRole:
        return Helpers::formatRelativeTime(record.completedAt());
    case SubtitleRole:
        return UploadStatusStyle::historySubtitle(record.completedCount(), record.duplicateCount(),
                                                  record.failedCount());
    case HasFailuresRole:
        return record.failedCount() > 0;
    case TooltipRole:
        return u"Open "_s + record.groupName();
    default:
        return {};
    }
}

QHash<int, QByteArray> UploadHistoryListModel::roleNames() const
{
    return {
        {GroupIdRole, "groupId"},           {GroupNameRole, "groupName"},
        {RelativeTimeRole, "relativeTime"}, {SubtitleRole, "subtitle"},
        {HasFailuresRole, "hasFailures"},   {TooltipRole, "tooltip"},
    };
}
