#pragma once

#include "models/upload_history_model.h"
#include "models/upload_item_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>

/// The recent upload history in the local store: one record per group of every batch the upload
/// engine finished, kept for seven days. The engine that owns it is its only writer; views read
/// it and follow `changed`.
///
/// A batch is what the engine takes on while busy: the items added from the moment it has no
/// unfinished item until every one of them has ended. It is recorded when it ends, once. When
/// the user retries its failures and they end again, its records are rewritten with the new
/// counts instead of being added again; a later batch never records an earlier one.
class UploadHistory final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The stored records of the last seven days, in stored order.
    [[nodiscard]] static QList<UploadHistoryModel> records();
    /// Adds records to the stored history. The store holds them at once; the task ends when they
    /// are on disk.
    QCoro::Task<> append(const QList<UploadHistoryModel> &records);
    /// Forgets the stored history.
    void clear();
    /// Follows the engine's items after each of its changes (called by the engine).
    void follow(const QList<std::shared_ptr<UploadItemModel>> &items);

    /// One record per group of `items`, in the order the groups first appear, completed `now`.
    [[nodiscard]] static QList<UploadHistoryModel> recordsOf(const QList<UploadItemModel> &items,
                                                             const QDateTime &now);

Q_SIGNALS:
    void changed();

private:
    struct Batch
    {
        QSet<QString> ids;
        QList<QJsonObject> written; ///< as stored, to find them again
        bool recorded = false;
        bool rerun = false; ///< an item ran again after the batch was recorded
    };

    void record(Batch &batch, const QList<UploadItemModel> &items);
    QCoro::Task<> store(const QList<QJsonObject> &all);

    QList<Batch> m_batches;
};
