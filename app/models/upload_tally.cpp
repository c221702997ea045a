#include "models/upload_tally.h"

UploadTally UploadTally::of(const QList<UploadItemModel> &items)
{
    UploadTally tally;
    tally.total = static_cast<int>(items.size());
    bool activeFound = false;
    for (const UploadItemModel &item : items) {
        switch (item.status.value()) {
        case UploadStatus::Pending:
            ++tally.pending;
            break;
        case UploadStatus::Compressing:
        case UploadStatus::UploadingThumb:
        case UploadStatus::UploadingOriginal:
        case UploadStatus::SavingDb:
            ++tally.uploading;
            break;
        case UploadStatus::Processing:
            ++tally.processing;
            break;
        case UploadStatus::Completed:
            ++tally.completed;
            break;
        case UploadStatus::Duplicate:
            ++tally.duplicates;
            break;
        case UploadStatus::UploadFailed:
            ++tally.failed;
            break;
        case UploadStatus::FaceFailed:
            ++tally.faceFailed;
            break;
        case UploadStatus::Cancelled:
            ++tally.cancelled;
            break;
        case UploadStatus::Unknown:
            break;
        }
        if (!activeFound && !item.status.isTerminal()) {
            activeFound = true;
            tally.activeGroupId = item.groupId;
        }
    }
    return tally;
}
