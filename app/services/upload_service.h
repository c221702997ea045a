#pragma once

#include "models/upload_item_model.h"
#include "services/upload_history.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

class NetworkReachability;

/// The upload engine: takes picked files for a group, keeps one `UploadItemModel` per photo,
/// runs at most three at a time through hash, presign, compression, the two PUTs and
/// registration, retries transient failures with randomised backoff, and keeps the unfinished
/// queue in the local store so that it survives a restart.
///
/// Screens never change items: they read them (`getAllItems`, `getItemsForGroup`) each time
/// `statusStream` fires and call the operations below. While the system reports no network,
/// work waits (`isWaitingForNetwork`, items flagged `waitingForNetwork`) without spending
/// automatic retries and goes on by itself when the network returns. UI thread only.
class UploadService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY statusStream)
    Q_PROPERTY(bool allDone READ allDone NOTIFY statusStream)
    Q_PROPERTY(bool isWaitingForNetwork READ isWaitingForNetwork NOTIFY statusStream)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY statusStream)

public:
    static constexpr int kMaxActive = 3;
    static constexpr int kStartSpacingMs = 200;
    static constexpr int kMaxAutoRetries = 5;
    static constexpr int kPresignBatchSize = 30;

    /// The process-wide engine, on the system's reachability.
    [[nodiscard]] static UploadService &instance();
    static UploadService *create(QQmlEngine *, QJSEngine *);

    /// A separate engine (tests); `reachability` null means always online.
    explicit UploadService(std::unique_ptr<NetworkReachability> reachability,
                           QObject *parent = nullptr);
    ~UploadService() override;

    /// Enqueues one new item per path and starts them once the queue holding them is on disk
    /// (a crash before that loses the pick, never half of it). The task completes then; callers
    /// may drop it. No effect for an empty list. All or nothing: when the write failed it throws
    /// StorageException and no item of this call is left. The group's name, when given, goes
    /// with the items into the stored queue and the history; `knownHashes` (path → MD5 already
    /// computed while picking) spares reading those files again.
    QCoro::Task<> startUploads(QString groupId, QStringList paths,
                               std::optional<QString> folderId = std::nullopt,
                               std::optional<QString> groupName = std::nullopt,
                               QHash<QString, QString> knownHashes = {});

    /// A copy of every item, oldest first.
    [[nodiscard]] QList<UploadItemModel> getAllItems() const;
    /// The group's items, oldest first.
    [[nodiscard]] QList<UploadItemModel> getItemsForGroup(const QString &groupId) const;
    /// At least one item, and every item's run reached its outcome
    /// (`UploadStatus::hasOutcome`: a cancelled item has none).
    [[nodiscard]] bool allDone() const;
    /// Items run or wait in the ready queue.
    [[nodiscard]] bool isUploading() const;
    /// Work is held because the system reports no network.
    [[nodiscard]] bool isWaitingForNetwork() const;
    /// Items wait for their automatic retry; nothing else may be running.
    [[nodiscard]] bool isWaitingToRetry() const;
    /// Items an earlier run left in the stored queue that wait for `resumeFromStorage`.
    [[nodiscard]] int restoredWaitingCount() const;
    [[nodiscard]] int itemCount() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int activeCount() const { return m_active; }
    /// The recent upload history, which this engine writes as its batches end.
    [[nodiscard]] UploadHistory &history() { return m_history; }

    /// Puts a failed item back into the ready queue.
    Q_INVOKABLE void retryItem(const QString &id);
    Q_INVOKABLE void retryAllFailed();
    /// Forgets the failed items and their temporary files.
    Q_INVOKABLE void clearFailed();
    /// Cancels every unfinished item; transfers in flight end at once.
    Q_INVOKABLE void cancelAll();
    /// Forgets every item; items in flight run to their end unlisted.
    Q_INVOKABLE void dismissAll();
    /// Puts the stored items (waiting or failed) into the ready queue.
    Q_INVOKABLE void resumeFromStorage();
    /// Reads the stored queue (start-up); true when it held items. They wait for
    /// `resumeFromStorage`. Items stored while in flight come back waiting.
    bool loadFromStorage();
    /// Removes the temporary files of every run the engine no longer lists; the listed items
    /// keep theirs. Done at sign-out, where the queue stays and nothing else of the photos does.
    /// Answers how many files went.
    QCoro::Task<int> sweepTemporaries() const;

Q_SIGNALS:
    /// One payload-free event per change of an item, the queues or the counts; listeners
    /// re-read the items.
    void statusStream();

private:
    /// One run of the pipeline for one item.
    struct Attempt
    {
        std::shared_ptr<UploadItemModel> item;
        supabase::CancelToken cancel;
        QElapsedTimer stopwatch;
    };

    [[nodiscard]] std::shared_ptr<UploadItemModel> find(const QString &id) const;
    [[nodiscard]] bool isOnline() const;
    void notifyUI();
    void persistQueue();
    void storeItem(const QString &id);
    void unstoreItem(const QString &id);
    void drainQueue();
    QCoro::Task<> drainLoop();
    void promoteReadyDelayed();
    void scheduleDelayedWake();
    void onOnlineChanged(bool online);
    void onResumedFromSleep();

    QCoro::Task<> runItem(QString id);
    /// The pipeline of one item, step by step; a step that throws ends the run
    /// (`handleFailure`).
    QCoro::Task<> processItem(Attempt &attempt);
    /// Marks the run started; false when the user cancelled before it began.
    bool beginRun(Attempt &attempt);
    QCoro::Task<> hashFile(Attempt &attempt);
    QCoro::Task<> readCaptureTime(Attempt &attempt);
    /// True when another copy of the same content decided this item's fate: it is a duplicate
    /// of one in the group, or waits for one on its way there.
    bool settleSameContent(Attempt &attempt);
    /// Presigns and compresses at once; true when the service already holds the content.
    QCoro::Task<bool> presignAndCompress(Attempt &attempt);
    QCoro::Task<> sendThumbnail(Attempt &attempt);
    QCoro::Task<> sendOriginal(Attempt &attempt);
    QCoro::Task<> registerAndFinish(Attempt &attempt);
    void handleFailure(Attempt &attempt, const std::exception_ptr &error);
    void queueRetry(UploadItemModel &item, const std::exception_ptr &error);
    QCoro::Task<bool> presignAndCheckDuplicate(Attempt &attempt);
    QCoro::Task<> prefetchPresignBatch();
    QCoro::Task<QJsonObject> registerPhoto(Attempt &attempt);
    void logStep(const Attempt &attempt, const QString &step) const;
    /// Presigned targets expire and are bound to one run: a new run asks again.
    static void clearPresign(UploadItemModel &item);

    struct CachedPresign
    {
        QJsonObject answer;
        QElapsedTimer age;
    };

    // Shared so that an item dismissed while in flight runs on to its end unlisted.
    QList<std::shared_ptr<UploadItemModel>> m_items;
    QHash<QString, std::shared_ptr<UploadItemModel>> m_byId; ///< the same items, by id
    QStringList m_ready;
    QStringList m_delayed;
    QSet<QString> m_restored; ///< loaded from the stored queue, not resumed since
    int m_active = 0;
    QElapsedTimer m_lastStart; ///< invalid until the first start
    std::optional<supabase::CancelToken> m_cancel;
    QHash<QString, CachedPresign> m_presignCache;         ///< by group id + "/" + file hash
    QHash<QString, supabase::CancelToken> m_activeTokens; ///< by item id, while in flight
    bool m_prefetchInFlight = false;
    bool m_draining = false;
    bool m_drainAgain = false;
    QTimer m_wakeTimer;
    supabase::HttpClient *m_http;
    std::unique_ptr<NetworkReachability> m_reachability;
    UploadHistory m_history;
};
