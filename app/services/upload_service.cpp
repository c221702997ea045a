#include "services/upload_service.h"

#include "services/network_reachability.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "services/upload_preparation.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcUpload, "lumivast.upload.engine")

using namespace Qt::Literals::StringLiterals;

namespace {

QList<UploadItemModel> sortedByCreation(QList<UploadItemModel> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.createdAt < b.createdAt; });
    return items;
}

/// The temporary files `items` still need.
QSet<QString> temporariesOf(const QList<std::shared_ptr<UploadItemModel>> &items)
{
    QSet<QString> files;
    for (const auto &item : items) {
        for (const auto &path : {item->compressedPath, item->thumbnailPath}) {
            if (path)
                files.insert(QFileInfo(*path).absoluteFilePath());
        }
    }
    return files;
}

} // namespace

void UploadService::clearPresign(UploadItemModel &item)
{
    item.originalPutUrl.reset();
    item.thumbPutUrl.reset();
    item.originalKey.reset();
    item.thumbKey.reset();
}

UploadService &UploadService::instance()
{
    static auto *service = new UploadService(NetworkReachability::createSystem());
    return *service;
}

UploadService *UploadService::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

UploadService::UploadService(std::unique_ptr<NetworkReachability> reachability, QObject *parent)
    : QObject(parent)
    , m_http(new supabase::HttpClient(
          {std::chrono::seconds(15), std::chrono::seconds(90), std::chrono::seconds(30)},
          "Lumivast-Upload/1.0", this))
    , m_reachability(std::move(reachability))
{
    m_wakeTimer.setSingleShot(true);
    connect(&m_wakeTimer, &QTimer::timeout, this, &UploadService::drainQueue);
    if (m_reachability) {
        connect(m_reachability.get(), &NetworkReachability::onlineChanged, this,
                &UploadService::onOnlineChanged);
        connect(m_reachability.get(), &NetworkReachability::resumedFromSleep, this,
                &UploadService::onResumedFromSleep);
    }
    connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
            [this](supabase::Auth::Event event) {
                if (event != supabase::Auth::Event::SignedOut)
                    return;
                [[maybe_unused]] auto sweeping = sweepTemporaries();
            });
}

UploadService::~UploadService() = default;

std::shared_ptr<UploadItemModel> UploadService::find(const QString &id) const
{
    // By id: the queues of a batch of thousands are walked often.
    return m_byId.value(id);
}

bool UploadService::isOnline() const
{
    return !m_reachability || m_reachability->isOnline();
}

void UploadService::notifyUI()
{
    // Before the views hear of it: they show the history the change may have completed.
    m_history.follow(m_items);
    Q_EMIT statusStream();
}

QCoro::Task<> UploadService::startUploads(QString groupId, QStringList paths,
                                          std::optional<QString> folderId,
                                          std::optional<QString> groupName,
                                          QHash<QString, QString> knownHashes)
{
    if (paths.isEmpty())
        co_return;
    m_cancel = supabase::CancelToken();
    if (groupName && groupName->isEmpty())
        groupName.reset();
    QStringList ids;
    for (const QString &path : paths) {
        auto item = std::make_shared<UploadItemModel>(
            QUuid::createUuid().toString(QUuid::WithoutBraces), path, groupId, folderId, u"image"_s,
            std::nullopt, UploadItemModel::Options{.groupName = groupName});
        if (const QString hash = knownHashes.value(path); !hash.isEmpty())
            item->fileHash = hash;
        item->waitingForNetwork = !isOnline();
        m_items.append(item);
        m_byId.insert(item->id, item);
        ids.append(item->id);
    }
    // Nothing starts before the queue that names it is on disk: a crash then finds every
    // photo that may have reached the service still listed. The items are listed meanwhile, so
    // that any other write of the queue holds them too, but not ready: a slot freed during the
    // write must not start them.
    QList<QJsonObject> stored;
    for (const auto &item : m_items) {
        if (item->status.isStored())
            stored.append(item->toJson());
    }
    notifyUI();
    try {
        auto saving = StorageService::saveUploadQueue(stored);
        co_await std::move(saving);
    } catch (...) {
        // All or nothing: a start the caller is told failed leaves no item behind to run, so
        // starting again cannot send a photo twice.
        const QSet<QString> dropped(ids.cbegin(), ids.cend());
        m_items.removeIf([&dropped](const auto &item) { return dropped.contains(item->id); });
        for (const QString &id : std::as_const(ids))
            m_byId.remove(id);
        persistQueue();
        notifyUI();
        throw;
    }
    for (const QString &id : std::as_const(ids)) {
        // Dismissed while the queue was written: the user no longer wants it.
        if (find(id))
            m_ready.append(id);
    }
    notifyUI(); // now uploading, also while the network keeps them waiting
    drainQueue();
}

QList<UploadItemModel> UploadService::getAllItems() const
{
    QList<UploadItemModel> items;
    items.reserve(m_items.size());
    for (const auto &item : m_items)
        items.append(*item);
    return sortedByCreation(std::move(items));
}

QList<UploadItemModel> UploadService::getItemsForGroup(const QString &groupId) const
{
    QList<UploadItemModel> items;
    for (const auto &item : m_items) {
        if (item->groupId == groupId)
            items.append(*item);
    }
    return sortedByCreation(std::move(items));
}

bool UploadService::allDone() const
{
    return !m_items.isEmpty() && std::all_of(m_items.begin(), m_items.end(), [](const auto &item) {
        return item->status.hasOutcome();
    });
}

bool UploadService::isUploading() const
{
    return m_active > 0 || !m_ready.isEmpty();
}

bool UploadService::isWaitingForNetwork() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const auto &item) { return item->waitingForNetwork; });
}

bool UploadService::isWaitingToRetry() const
{
    return std::any_of(m_delayed.cbegin(), m_delayed.cend(),
                       [this](const QString &id) { return find(id) != nullptr; });
}

int UploadService::restoredWaitingCount() const
{
    int count = 0;
    for (const QString &id : m_restored) {
        const auto item = find(id);
        if (item && item->status == UploadStatus::Pending && !m_ready.contains(id) &&
            !m_delayed.contains(id) && !m_activeTokens.contains(id))
            ++count;
    }
    return count;
}

void UploadService::persistQueue()
{
    QList<QJsonObject> stored;
    for (const auto &item : m_items) {
        if (item->status.isStored())
            stored.append(item->toJson());
    }
    // The write completes in the background; a failure is the store's to report.
    [[maybe_unused]] auto saving = StorageService::saveUploadQueue(stored);
}

void UploadService::storeItem(const QString &id)
{
    if (const auto item = find(id)) [[maybe_unused]]
        auto saving = StorageService::updateInUploadQueue(item->toJson());
}

void UploadService::unstoreItem(const QString &id)
{
    [[maybe_unused]] auto saving = StorageService::removeFromUploadQueue(id);
}

void UploadService::drainQueue()
{
    if (m_draining) {
        m_drainAgain = true;
        return;
    }
    [[maybe_unused]] auto draining = drainLoop();
}

QCoro::Task<> UploadService::drainLoop()
{
    m_draining = true;
    do {
        m_drainAgain = false;
        promoteReadyDelayed();
        while (m_active < kMaxActive && !m_ready.isEmpty() && isOnline()) {
            if (m_lastStart.isValid() && m_lastStart.elapsed() < kStartSpacingMs) {
                QTimer spacing;
                spacing.setSingleShot(true);
                spacing.start(std::chrono::milliseconds(kStartSpacingMs - m_lastStart.elapsed()));
                co_await spacing;
                if (m_active >= kMaxActive || m_ready.isEmpty() || !isOnline())
                    break;
            }
            const QString id = m_ready.takeFirst();
            ++m_active;
            m_lastStart.start();
            [[maybe_unused]] auto running = runItem(id);
        }
        if (!isOnline()) {
            bool flagged = false;
            for (const QString &id : std::as_const(m_ready)) {
                const auto item = find(id);
                if (item && !item->waitingForNetwork) {
                    item->waitingForNetwork = true;
                    flagged = true;
                }
            }
            if (flagged)
                notifyUI();
        }
        if (m_active == 0 && m_ready.isEmpty() && !m_delayed.isEmpty())
            scheduleDelayedWake();
        [[maybe_unused]] auto prefetching = prefetchPresignBatch();
    } while (m_drainAgain);
    m_draining = false;
}

void UploadService::promoteReadyDelayed()
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList stillDelayed;
    for (const QString &id : std::as_const(m_delayed)) {
        const auto item = find(id);
        if (!item)
            continue;
        if (item->nextAttemptAt && *item->nextAttemptAt > now) {
            stillDelayed.append(id);
            continue;
        }
        item->nextAttemptAt.reset();
        m_ready.append(id);
    }
    m_delayed = stillDelayed;
}

void UploadService::scheduleDelayedWake()
{
    m_wakeTimer.stop();
    std::optional<QDateTime> earliest;
    for (const QString &id : std::as_const(m_delayed)) {
        const auto item = find(id);
        if (item && item->nextAttemptAt && (!earliest || *item->nextAttemptAt < *earliest))
            earliest = item->nextAttemptAt;
    }
    if (!earliest)
        return;
    const qint64 waitMs = std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(*earliest));
    m_wakeTimer.start(std::chrono::milliseconds(waitMs));
}

void UploadService::onOnlineChanged(bool online)
{
    if (!online) {
        for (const auto &item : m_items) {
            if (m_ready.contains(item->id) || m_delayed.contains(item->id))
                item->waitingForNetwork = true;
        }
        notifyUI();
        return;
    }
    for (const auto &item : m_items)
        item->waitingForNetwork = false;
    notifyUI();
    drainQueue();
}

void UploadService::onResumedFromSleep()
{
    // A monotonic timer may not count the sleep: the wake time is measured again on the wall
    // clock that `nextAttemptAt` uses, so what fell due while asleep runs now and nothing earlier.
    scheduleDelayedWake();
    drainQueue();
}

void UploadService::retryItem(const QString &id)
{
    const auto item = find(id);
    if (!item || item->status != UploadStatus::UploadFailed)
        return;
    item->status = UploadStatus::Pending;
    item->progress = 0;
    item->retryCount += 1;
    // The user's retry is a fresh start: a passing hiccup should not fail it at once.
    item->autoRetryCount = 0;
    item->errorMessage.reset();
    clearPresign(*item);
    persistQueue();
    notifyUI();
    m_ready.append(id);
    drainQueue();
}

void UploadService::retryAllFailed()
{
    for (const auto &item : m_items) {
        if (item->status != UploadStatus::UploadFailed)
            continue;
        item->status = UploadStatus::Pending;
        item->progress = 0;
        item->retryCount += 1;
        item->autoRetryCount = 0;
        item->errorMessage.reset();
        clearPresign(*item);
        m_ready.append(item->id);
    }
    persistQueue();
    notifyUI();
    drainQueue();
}

void UploadService::clearFailed()
{
    QList<std::shared_ptr<UploadItemModel>> removed;
    m_items.removeIf([&](const auto &item) {
        if (item->status != UploadStatus::UploadFailed)
            return false;
        removed.append(item);
        m_byId.remove(item->id);
        return true;
    });
    persistQueue();
    notifyUI();
    for (const auto &item : removed)
        UploadPreparation::cleanupTempFiles(*item);
}

void UploadService::cancelAll()
{
    if (m_cancel)
        m_cancel->cancel();
    // Items of earlier batches may still run on their own tokens. Later runs (a retry, a
    // resume) get a fresh token.
    for (const auto &token : std::as_const(m_activeTokens))
        token.cancel();
    m_cancel.reset();
    m_ready.clear();
    m_delayed.clear();
    m_wakeTimer.stop();
    for (const auto &item : m_items) {
        if (item->status.isInGroup())
            continue;
        item->status = UploadStatus::Cancelled;
        item->progress = 0;
        item->nextAttemptAt.reset();
        item->waitingForNetwork = false;
        if (!m_activeTokens.contains(item->id))
            UploadPreparation::cleanupTempFiles(*item);
    }
    persistQueue();
    notifyUI();
}

void UploadService::dismissAll()
{
    const auto former = m_items;
    m_items.clear();
    m_byId.clear();
    m_ready.clear();
    m_restored.clear();
    [[maybe_unused]] auto saving = StorageService::saveUploadQueue({});
    for (const auto &item : former) {
        // A run still in flight sends its files and removes them when it ends.
        if (!m_activeTokens.contains(item->id))
            UploadPreparation::cleanupTempFiles(*item);
    }
    notifyUI();
}

void UploadService::resumeFromStorage()
{
    for (const auto &item : m_items) {
        if (item->status != UploadStatus::Pending && item->status != UploadStatus::UploadFailed)
            continue;
        // Already queued or running: a second entry would run the photo twice.
        if (m_ready.contains(item->id) || m_activeTokens.contains(item->id))
            continue;
        m_delayed.removeAll(item->id);
        m_restored.remove(item->id);
        item->nextAttemptAt.reset();
        item->status = UploadStatus::Pending;
        item->progress = 0;
        item->errorMessage.reset();
        m_ready.append(item->id);
    }
    notifyUI();
    drainQueue();
}

QCoro::Task<int> UploadService::sweepTemporaries() const
{
    return UploadPreparation::sweepLeftovers(temporariesOf(m_items));
}

bool UploadService::loadFromStorage()
{
    QList<std::shared_ptr<UploadItemModel>> loaded;
    try {
        for (const QJsonObject &json : StorageService::getUploadQueue())
            loaded.append(std::make_shared<UploadItemModel>(UploadItemModel::fromJson(json)));
    } catch (const std::invalid_argument &error) {
        qCDebug(lcUpload).noquote() << u"[Upload] Stored queue unreadable: "_s + error.what();
        loaded.clear();
    }
    // What a run the process did not survive left in the temporary folders goes; the files of
    // the items that come back stay until their run replaces them.
    [[maybe_unused]] auto sweeping = UploadPreparation::sweepLeftovers(temporariesOf(loaded));
    if (loaded.isEmpty())
        return false;
    for (const auto &item : loaded) {
        if (find(item->id))
            continue;
        // Stored while in flight: the process ended mid-run, so the run is over. The service
        // answers a registration that did happen as a duplicate when it runs again.
        if (item->status.isInFlight())
            item->status = UploadStatus::Pending;
        m_items.append(item);
        m_byId.insert(item->id, item);
        m_restored.insert(item->id);
    }
    notifyUI();
    return true;
}
