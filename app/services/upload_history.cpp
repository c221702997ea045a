/*
 * Turns the changing list of upload items into stored history records. Each follow() call drops
 * batches with no listed item left, assigns new items to a batch and passes every batch that has
 * newly ended to record(). That method builds one record per group through recordsOf() and appends
 * them or replaces the batch's earlier ones. Batches live only in memory, while the history itself
 * is read from StorageService before each change and written back whole.
 */
#include "services/upload_history.h"

#include "models/upload_tally.h"
#include "services/storage_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QList<UploadHistoryModel> UploadHistory::records()
{
    QList<UploadHistoryModel> records;
    for (const auto &json : StorageService::getUploadHistory())
        records.append(UploadHistoryModel::fromJson(json));
    return records;
}

QCoro::Task<> UploadHistory::append(const QList<UploadHistoryModel> &records)
{
    QList<QJsonObject> all = StorageService::getUploadHistory();
    for (const auto &record : records)
        all.append(record.toJson());
    // Handed to the store before the signal, so a listener that calls records() at once sees the
    // new entries.
    auto writing = store(all);
    Q_EMIT changed();
    return writing;
}

void UploadHistory::clear()
{
    // The batches are left alone: one that is still running is recorded when it ends, even after a
    // clear.
    [[maybe_unused]] auto write = StorageService::clearUploadHistory();
    Q_EMIT changed();
}

// Replaces the whole stored value, so callers pass the complete history and not just the
// additions.
QCoro::Task<> UploadHistory::store(const QList<QJsonObject> &all)
{
    QJsonArray array;
    for (const auto &json : all)
        array.append(json);
    return StorageService::setString(
        StorageService::kUploadHistory,
        QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

void UploadHistory::follow(const QList<std::shared_ptr<UploadItemModel>> &items)
{
    QSet<QString> listed;
    for (const auto &item : items)
        listed.insert(item->id);
    // A batch whose items were all dismissed or cleared has nothing left to record.
    m_batches.removeIf([&listed](const Batch &batch) { return !batch.ids.intersects(listed); });

    // Collected after the removal above, so the ids of a dropped batch count as new if they are
    // listed again.
    QSet<QString> known;
    for (const Batch &batch : std::as_const(m_batches))
        known.unite(batch.ids);
    QSet<QString> added;
    for (const auto &item : items) {
        if (!known.contains(item->id))
            added.insert(item->id);
    }
    if (!added.isEmpty()) {
        // New items join the batch under way; once it has ended they start the next one.
        const bool underWay =
            !m_batches.isEmpty() &&
            std::any_of(items.cbegin(), items.cend(), [this](const auto &item) {
                return m_batches.last().ids.contains(item->id) && !item->status.isTerminal();
            });
        if (!underWay)
            m_batches.append(Batch());
        m_batches.last().ids.unite(added);
    }

    for (Batch &batch : m_batches) {
        // Each batch still has a listed item at this point, so this cannot be true merely because
        // nothing matched.
        const bool ended = std::none_of(items.cbegin(), items.cend(), [&batch](const auto &item) {
            return batch.ids.contains(item->id) && !item->status.isTerminal();
        });
        if (!ended) {
            // Stays false during the first run and turns true when an already recorded batch has
            // an unfinished item again.
            batch.rerun = batch.recorded;
            continue;
        }
        // Calls keep coming after a batch has ended; this stops it from being recorded again each
        // time.
        if (batch.recorded && !batch.rerun)
            continue;
        // Dismissed items are no longer listed, so they are missing from the counts.
        QList<UploadItemModel> members;
        for (const auto &item : items) {
            if (batch.ids.contains(item->id))
                members.append(*item);
        }
        record(batch, members);
    }
}

void UploadHistory::record(Batch &batch, const QList<UploadItemModel> &items)
{
    QList<QJsonObject> fresh;
    for (const auto &record : recordsOf(items, QDateTime::currentDateTime()))
        fresh.append(record.toJson());
    QList<QJsonObject> all = StorageService::getUploadHistory();
    if (batch.recorded) {
        // Retried failures ended again: the batch's records take the new counts where they
        // stand. Records the user cleared meanwhile stay cleared.
        qsizetype at = -1;
        // Going backwards keeps the unvisited indexes valid after a removal and leaves the lowest
        // match in at. With x, a1, b1, y stored and a1, b1 written earlier, at ends as 1 and the
        // result is x, a2, b2, y.
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (batch.written.contains(all.at(i))) {
                all.removeAt(i);
                at = i;
            }
        }
        // Reset before the early return, so a batch whose records were cleared is not tried again
        // on every call.
        batch.rerun = false;
        if (at < 0)
            return;
        for (qsizetype i = 0; i < fresh.size(); ++i)
            all.insert(at + i, fresh.at(i));
    } else {
        all.append(fresh);
    }
    batch.recorded = true;
    // Matching is by full content, so the next retry needs the records exactly as they were stored
    // now.
    batch.written = fresh;
    // The store holds it in memory at once; a failed write only loses the entry on disk.
    [[maybe_unused]] auto write = store(all);
    Q_EMIT changed();
}

QList<UploadHistoryModel> UploadHistory::recordsOf(const QList<UploadItemModel> &items,
                                                   const QDateTime &now)
{
    // QHash has no dependable order, so first appearances are listed separately: items of groups
    // g2, g1, g2 give records for g2, then g1.
    QStringList order;
    QHash<QString, QList<UploadItemModel>> byGroup;
    QHash<QString, QString> names;
    for (const auto &item : items) {
        if (!byGroup.contains(item.groupId))
            order.append(item.groupId);
        byGroup[item.groupId].append(item);
        // The first non-empty name in a group wins; a group without one is recorded as "Unknown".
        if (item.groupName && !item.groupName->isEmpty() && !names.contains(item.groupId))
            names.insert(item.groupId, *item.groupName);
    }
    QList<UploadHistoryModel> records;
    for (const QString &groupId : std::as_const(order)) {
        const UploadTally tally = UploadTally::of(byGroup.value(groupId));
        records.append(UploadHistoryModel(groupId, names.value(groupId, u"Unknown"_s),
                                          tally.completed, tally.duplicates, tally.failed,
                                          tally.total, now));
    }
    return records;
}
