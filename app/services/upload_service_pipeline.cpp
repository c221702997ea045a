// The per-photo pipeline of UploadService: one run of an item, what a failure turns into, and
// the backend exchanges that touch the engine's state (presign with its batch cache,
// registration).
#include "services/upload_service.h"

#include "services/native_image_compressor.h"
#include "services/network_reachability.h"
#include "services/supabase_service.h"
#include "services/upload_preparation.h"
#include "services/upload_transfer.h"
#include "utils/app_exception.h"
#include "utils/error_mapper.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcUpload)
Q_LOGGING_CATEGORY(lcUploadTimer, "lumivast.upload.timer")

using namespace Qt::Literals::StringLiterals;

namespace {

// A cached presign older than this may expire before its PUT; the item asks afresh.
constexpr qint64 kPresignCacheMaxAgeMs = 5 * 60 * 1000;
// A copy waiting behind identical content looks again after this fixed pause, as often as it takes
// for the other copy to settle.
constexpr qint64 kSameContentWaitMs = 500;

// The group is part of the key because a presign belongs to one group: the same photo sent to
// groups g1 and g2 needs two entries, g1/hash and g2/hash.
QString cacheKey(const QString &groupId, const QString &hash)
{
    return groupId + QLatin1Char('/') + hash;
}

// Log lines name the file, not the folder: paths carry account names.
QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Thrown at a step boundary once the user cancelled; the failure handler reads the token.
void throwIfCancelled(const supabase::CancelToken &cancel)
{
    if (cancel.isCancelled())
        throw AppException(u"Upload cancelled"_s);
}

} // namespace

void UploadService::logStep(const Attempt &attempt, const QString &step) const
{
    qCDebug(lcUploadTimer).noquote()
        << u"[UploadTimer] %1 ms, %2"_s.arg(attempt.stopwatch.elapsed()).arg(step);
}

// One run of one queued item. The Attempt lives in this coroutine's frame, so the awaited steps
// can take it by reference. A failing step does not escape: handleFailure turns its error into a
// status. An id that no longer resolves skips the work but still gives its slot back.
QCoro::Task<> UploadService::runItem(QString id)
{
    Attempt attempt{find(id), m_cancel.value_or(supabase::CancelToken()), {}};
    if (attempt.item) {
        m_activeTokens.insert(id, attempt.cancel);
        try {
            co_await processItem(attempt);
        } catch (...) {
            handleFailure(attempt, std::current_exception());
        }
        m_activeTokens.remove(id);
    }
    // The slot is given back before drainQueue, which could otherwise still count this run as
    // active.
    m_active = std::max(0, m_active - 1);
    drainQueue();
    notifyUI();
}

// The order carries the data: the duplicate check and the presign need the hash, the presign
// yields the PUT addresses and object keys, the thumbnail is made from the compressed file, and
// registration names objects that must already be stored. An early return means the item already
// has its status: cancelled, duplicate or waiting behind another copy.
QCoro::Task<> UploadService::processItem(Attempt &attempt)
{
    // Each step is named before it is awaited: GCC 12 may end a temporary awaited in place
    // before the step resumes its caller.
    if (!beginRun(attempt))
        co_return;
    auto hashing = hashFile(attempt);
    co_await std::move(hashing);
    auto dating = readCaptureTime(attempt);
    co_await std::move(dating);
    if (settleSameContent(attempt))
        co_return;
    auto preparing = presignAndCompress(attempt);
    if (co_await std::move(preparing))
        co_return;
    auto thumbnail = sendThumbnail(attempt);
    co_await std::move(thumbnail);
    auto original = sendOriginal(attempt);
    co_await std::move(original);
    auto registering = registerAndFinish(attempt);
    co_await std::move(registering);
}

// Returns false if the token is already cancelled, with the item marked so and no file touched.
// Otherwise it clears what an earlier run left behind but keeps fileHash, so a retry does not hash
// again.
bool UploadService::beginRun(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    if (attempt.cancel.isCancelled()) {
        item.status = UploadStatus::Cancelled;
        item.progress = 0;
        notifyUI();
        return false;
    }
    attempt.stopwatch.start();
    item.waitingForNetwork = false;
    // An earlier run's files (a retry, or a run the process did not survive) are not reused.
    UploadPreparation::cleanupTempFiles(item);
    item.compressedPath.reset();
    item.thumbnailPath.reset();
    item.status = UploadStatus::Compressing;
    item.progress = 0.05;
    notifyUI();
    return true;
}

QCoro::Task<> UploadService::hashFile(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    if (!item.fileHash) {
        auto hashing = UploadTransfer::computeMd5(item.localPath);
        item.fileHash = co_await std::move(hashing);
    }
    throwIfCancelled(attempt.cancel);
    item.progress = 0.1;
    notifyUI();
    logStep(attempt, u"MD5 hash computed"_s);
    // Started but not awaited: a QCoro task begins on the call and runs on after its handle is
    // gone. Queued items can thus be presigned while this one compresses, and prefetchPresignBatch
    // catches request failures itself, as nobody here would see them.
    [[maybe_unused]] auto prefetching = prefetchPresignBatch();
}

QCoro::Task<> UploadService::readCaptureTime(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    if (!item.isImage())
        co_return;
    auto reading = UploadTransfer::readCaptureTime(item.localPath);
    item.takenAt = co_await std::move(reading);
    if (item.takenAt)
        logStep(attempt, u"EXIF date extracted: "_s + *item.takenAt);
}

// Returns true when the run must end here. Say A and B hold the same photo for one group and A is
// still in flight: B goes back to Pending for 500 ms and later runs again from beginRun. If A is
// in the group by then, B becomes a Duplicate with A's photo id; if A has dropped out, B finds no
// match and uploads the photo itself.
bool UploadService::settleSameContent(Attempt &attempt)
{
    // The same content already in the same group, or on its way there. While that other copy
    // runs, this one waits for its outcome: taking it for a duplicate now would report a photo
    // as added that may still fail, and without the photo id that only its end brings.
    UploadItemModel &item = *attempt.item;
    for (const auto &other : std::as_const(m_items)) {
        if (other->id == item.id || other->groupId != item.groupId ||
            other->fileHash != item.fileHash ||
            !(other->status.isInGroup() || other->status.isInFlight()))
            continue;
        if (other->status.isInGroup()) {
            item.status = UploadStatus::Duplicate;
            item.progress = 1;
            item.photoId = other->photoId;
            unstoreItem(item.id);
            notifyUI();
            return true;
        }
        // autoRetryCount is left alone, so waiting for another copy uses up no automatic retry.
        item.status = UploadStatus::Pending;
        item.progress = 0;
        item.nextAttemptAt = QDateTime::currentDateTime().addMSecs(kSameContentWaitMs);
        m_delayed.append(item.id);
        qCDebug(lcUpload).noquote()
            << u"[Upload] Same photo already uploading, waiting for it: "_s +
                   fileNameOf(item.localPath);
        notifyUI();
        return true;
    }
    return false;
}

// Returns true when the backend already has the photo; the item is then settled and the compressed
// file removed. A failure of either half is thrown from here.
QCoro::Task<bool> UploadService::presignAndCompress(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    throwIfCancelled(attempt.cancel);
    item.status = UploadStatus::Compressing;
    item.progress = 0.15;
    notifyUI();
    // Both run at once; a failure of either is raised only once both have ended, so no
    // worker outlives the run that owns its output.
    auto presigning = presignAndCheckDuplicate(attempt);
    // Both tasks are under way once these two calls return, since QCoro starts a task on the call;
    // the co_awaits below only collect the results.
    auto compressing = UploadPreparation::compressImage(item.localPath);
    std::exception_ptr failure;
    bool duplicate = false;
    std::optional<PreparedUpload> prepared;
    try {
        duplicate = co_await std::move(presigning);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        prepared = co_await std::move(compressing);
        // Recorded at once, even if the presign has failed, so that the cleanup in handleFailure
        // can find the file.
        item.compressedPath = prepared->localPath;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    logStep(attempt, u"Presign + compress (parallel)"_s);
    if (duplicate) {
        logStep(attempt, u"DUPLICATE, skipped"_s);
        UploadPreparation::cleanupTempFiles(item);
        co_return true;
    }
    throwIfCancelled(attempt.cancel);
    item.fileSize = prepared->size;
    item.width = prepared->width;
    item.height = prepared->height;
    item.mediaQuality = prepared->tierName;
    logStep(attempt,
            u"Image compressed (%1 bytes, %2)"_s.arg(prepared->size).arg(prepared->tierName));
    item.progress = 0.3;
    notifyUI();
    co_return false;
}

// Needs compressedPath and the presigned addresses, so it can only follow presignAndCompress. The
// thumbnail is made from the compressed file, not from the source.
QCoro::Task<> UploadService::sendThumbnail(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    auto thumbnailing = UploadPreparation::generateThumbnail(*item.compressedPath);
    item.thumbnailPath = co_await std::move(thumbnailing);
    logStep(attempt, u"Thumbnail generated"_s);

    throwIfCancelled(attempt.cancel);
    item.status = UploadStatus::UploadingThumb;
    item.progress = 0.35;
    notifyUI();
    auto thumbPut = UploadTransfer::uploadToB2(*m_http, item.thumbPutUrl.value_or(QString()),
                                               *item.thumbnailPath, attempt.cancel);
    co_await std::move(thumbPut);
}

QCoro::Task<> UploadService::sendOriginal(Attempt &attempt)
{
    UploadItemModel &item = *attempt.item;
    throwIfCancelled(attempt.cancel);
    item.status = UploadStatus::UploadingOriginal;
    item.progress = 0.4;
    notifyUI();
    const auto keep = attempt.item;
    auto originalPut = UploadTransfer::uploadToB2(
        *m_http, item.originalPutUrl.value_or(QString()), *item.compressedPath, attempt.cancel,
        [this, keep](double fraction) {
            // A report that arrives after the status moved on would pull the bar back. The upload
            // covers 0.4 to 0.9 of the bar: half sent gives 0.4 + 0.5 * 0.5 = 0.65, and even a
            // full send stays below the 0.92 of the registration.
            if (keep->status != UploadStatus::UploadingOriginal)
                return;
            keep->progress = 0.4 + 0.5 * std::clamp(fraction, 0.0, 1.0);
            notifyUI();
        });
    co_await std::move(originalPut);
    logStep(attempt, u"Thumb + original uploaded (sequential)"_s);
    UploadPreparation::cleanupTempFiles(item);
}

QCoro::Task<> UploadService::registerAndFinish(Attempt &attempt)
{
    // Past this point the objects are stored: registering is what makes the photo exist, and a
    // cancel now would leave it half there, so registration runs to its end.
    UploadItemModel &item = *attempt.item;
    item.status = UploadStatus::SavingDb;
    item.progress = 0.92;
    notifyUI();
    auto registering = registerPhoto(attempt);
    const QJsonObject answer = UploadTransfer::unwrap(co_await std::move(registering));
    item.status =
        answer.value(u"duplicate"_s).toBool() ? UploadStatus::Duplicate : UploadStatus::Completed;
    item.progress = 1;
    item.photoId = UploadTransfer::photoIdOf(answer);
    logStep(attempt, u"photo-create saved to DB, DONE"_s);
    UploadPreparation::cleanupTempFiles(item);
    unstoreItem(item.id);
    notifyUI();
}

// Sorts a failure into one of four outcomes, tested in this order: cancelled, waiting for the
// network, queued for an automatic retry, failed. Pending and failed items are stored, cancelled
// ones unstored. The temporary files are cleaned up in every case.
void UploadService::handleFailure(Attempt &attempt, const std::exception_ptr &error)
{
    UploadItemModel &item = *attempt.item;
    const QString name = fileNameOf(item.localPath);
    // The token is asked as well because throwIfCancelled raises a plain AppException, and a
    // request cut short by the cancel may surface as some other error.
    if (UploadTransfer::isCancellation(error) || attempt.cancel.isCancelled()) {
        item.status = UploadStatus::Cancelled;
        item.progress = 0;
        qCDebug(lcUpload).noquote() << u"[Upload] Cancelled: "_s + name;
        unstoreItem(item.id);
        notifyUI();
        UploadPreparation::cleanupTempFiles(item);
        return;
    }
    if (UploadTransfer::isTransientError(error)) {
        UploadPreparation::cleanupTempFiles(item);
        if (!isOnline()) {
            // Not the item's fault: it waits at the head of the queue for the network and keeps
            // its automatic retries.
            item.status = UploadStatus::Pending;
            item.progress = 0;
            item.waitingForNetwork = true;
            clearPresign(item);
            m_ready.prepend(item.id);
            qCDebug(lcUpload).noquote() << u"[Upload] Waiting for network: "_s + name;
            storeItem(item.id);
            notifyUI();
            return;
        }
        // A transient error with its retries used up falls through to the final failure below, as
        // does an error that is not transient.
        if (item.autoRetryCount < kMaxAutoRetries) {
            queueRetry(item, error);
            storeItem(item.id);
            notifyUI();
            return;
        }
    }
    item.status = UploadStatus::UploadFailed;
    try {
        std::rethrow_exception(error);
    } catch (const UnsupportedFormatException &unsupported) {
        item.errorMessage = unsupported.message();
    } catch (...) {
        item.errorMessage = ErrorMapper::friendly(error);
    }
    qCDebug(lcUpload).noquote() << u"❌ Upload pipeline FAILED for "_s + name + u"\n  error: "_s +
                                       UploadTransfer::textOf(error);
    storeItem(item.id);
    notifyUI();
    UploadPreparation::cleanupTempFiles(item);
}

void UploadService::queueRetry(UploadItemModel &item, const std::exception_ptr &error)
{
    // The count before the increment picks the backoff window, so the first retry draws from the
    // shortest one (n = 0) while the log line already says retry 1.
    const int n = item.autoRetryCount;
    item.autoRetryCount += 1;
    // The service said how long to stay away; a shorter random wait would only be refused.
    const qint64 delay = UploadTransfer::backoffDelayMs(
        n, QRandomGenerator::global()->generateDouble(), UploadTransfer::retryAfterOf(error));
    item.nextAttemptAt = QDateTime::currentDateTime().addMSecs(delay);
    item.status = UploadStatus::Pending;
    item.progress = 0;
    clearPresign(item);
    m_delayed.append(item.id);
    qCDebug(lcUpload).noquote() << u"⟳ Queued retry %1/%2 in %3ms | %4"_s.arg(item.autoRetryCount)
                                       .arg(kMaxAutoRetries)
                                       .arg(delay)
                                       .arg(fileNameOf(item.localPath));
}

// Returns true for a photo the group already has; otherwise fills in the object keys for
// registerPhoto and the addresses for the two PUTs. hashFile must have run, as fileHash is
// dereferenced without a test. Prefetched and fresh answers are read by the same code below.
QCoro::Task<bool> UploadService::presignAndCheckDuplicate(Attempt &attempt)
{
    const auto item = attempt.item;
    QJsonObject answer;
    const auto cached = m_presignCache.constFind(cacheKey(item->groupId, *item->fileHash));
    if (cached != m_presignCache.cend() && cached->age.elapsed() < kPresignCacheMaxAgeMs)
        answer = cached->answer;
    // Taken out whether used or too old: a cached answer serves one attempt, so a retry does not
    // meet the same addresses again. The answer was copied above because the removal invalidates
    // the iterator.
    m_presignCache.remove(cacheKey(item->groupId, *item->fileHash));
    if (answer.isEmpty()) {
        const OrderedParams body{{u"groupId"_s, item->groupId}, {u"hash"_s, *item->fileHash}};
        auto presigning = UploadTransfer::retryOnRateLimit(
            [body](std::optional<supabase::CancelToken> cancel) {
                return SupabaseService::instance().invokeFunction(u"photo-presign"_s, body,
                                                                  std::move(cancel));
            },
            attempt.cancel);
        answer = UploadTransfer::unwrap(co_await std::move(presigning));
    }
    if (answer.value(u"duplicate"_s).toBool()) {
        item->status = UploadStatus::Duplicate;
        item->progress = 1;
        item->photoId = UploadTransfer::photoIdOf(answer);
        unstoreItem(item->id);
        notifyUI();
        co_return true;
    }
    const auto pair = UploadTransfer::pairOf(answer);
    if (!pair)
        throw AppException(u"Presign response missing pair/pairs data"_s);
    item->originalKey = pair->originalKey;
    item->thumbKey = pair->thumbKey;
    item->originalPutUrl = pair->originalPutUrl;
    item->thumbPutUrl = pair->thumbPutUrl;
    co_return false;
}

// Presigns up to kPresignBatchSize queued items in one call and leaves the answers in
// m_presignCache for presignAndCheckDuplicate. Only items that already have a hash qualify, such
// as those put back to wait for the network. It is a shortcut, not a requirement: without an entry
// the item asks for itself.
QCoro::Task<> UploadService::prefetchPresignBatch()
{
    if (m_prefetchInFlight || m_ready.isEmpty())
        co_return;
    // Set with no co_await since the test above, so two calls cannot both get past it. Each later
    // exit has to clear it, or prefetching would stop for good.
    m_prefetchInFlight = true;
    // One group per call: the service signs keys inside the group it is asked about.
    QString groupId;
    QJsonArray entries;
    for (const QString &id : std::as_const(m_ready)) {
        const auto item = find(id);
        if (!item || !item->fileHash || item->fileHash->isEmpty() ||
            m_presignCache.contains(cacheKey(item->groupId, *item->fileHash)))
            continue;
        // The first eligible item picks the group. With A (g1), B (g2) and C (g1) ready, the batch
        // holds A and C; B is left for a later call.
        if (groupId.isEmpty())
            groupId = item->groupId;
        if (item->groupId != groupId)
            continue;
        entries.append(
            QJsonObject{{u"hash"_s, *item->fileHash}, {u"media_type"_s, item->mediaType}});
        if (entries.size() >= kPresignBatchSize)
            break;
    }
    if (entries.isEmpty()) {
        m_prefetchInFlight = false;
        co_return;
    }
    try {
        const OrderedParams body{{u"groupId"_s, groupId}, {u"items"_s, entries}};
        auto fetching = UploadTransfer::retryOnRateLimit(
            [body](std::optional<supabase::CancelToken> cancel) {
                return SupabaseService::instance().invokeFunction(u"photo-presign-batch"_s, body,
                                                                  std::move(cancel));
            },
            m_cancel);
        const QJsonObject answer = co_await std::move(fetching);
        const QJsonArray results = answer.value(u"data"_s).toObject().value(u"results"_s).toArray();
        for (const QJsonValue &result : results) {
            const QJsonObject object = result.toObject();
            if (!object.value(u"hash"_s).isString())
                continue;
            CachedPresign entry{object, {}};
            entry.age.start();
            m_presignCache.insert(cacheKey(groupId, object.value(u"hash"_s).toString()), entry);
        }
    } catch (...) {
        qCDebug(lcUpload).noquote() << u"[Upload] Batch presign prefetch failed: "_s +
                                           UploadTransfer::textOf(std::current_exception());
    }
    m_prefetchInFlight = false;
}

QCoro::Task<QJsonObject> UploadService::registerPhoto(Attempt &attempt)
{
    const auto item = attempt.item;
    OrderedParams body{{u"groupId"_s, item->groupId},
                       {u"image_key"_s, item->originalKey.value_or(QString())},
                       {u"thumb_key"_s, item->thumbKey.value_or(QString())},
                       {u"file_size"_s, item->fileSize.value_or(0)},
                       {u"file_hash"_s, item->fileHash.value_or(QString())},
                       {u"width"_s, item->width.value_or(0)},
                       {u"height"_s, item->height.value_or(0)},
                       {u"media_quality"_s, item->mediaQuality}};
    if (item->folderId)
        body.append({u"folder_id"_s, *item->folderId});
    if (item->takenAt)
        body.append({u"taken_at"_s, *item->takenAt});
    // No cancel token is passed, unlike in the presign calls, so a cancel does not interrupt the
    // registration. There is no retry around it either: an error goes to handleFailure, and a
    // retry repeats the whole pipeline.
    auto invoking = SupabaseService::instance().invokeFunction(u"photo-create"_s, body);
    co_return co_await std::move(invoking);
}
