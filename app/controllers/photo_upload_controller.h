#pragma once

#include "controllers/upload_draft.h"
#include "models/group_model.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

/// The photo upload screen: collects photos into its draft's buckets, checks the user's remaining
/// credits and starts the draft into the group.
class PhotoUploadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString dropText READ dropText NOTIFY changed)
    Q_PROPERTY(QVariantList buckets READ bucketValues NOTIFY changed)
    Q_PROPERTY(QString activeBucketId READ activeBucketId NOTIFY changed)
    Q_PROPERTY(QStringList visibleBucketPaths READ visibleBucketPaths NOTIFY changed)
    Q_PROPERTY(QStringList selectedPaths READ selectedPaths NOTIFY changed)
    Q_PROPERTY(bool isPicking READ isPicking NOTIFY changed)
    Q_PROPERTY(bool limitsLoaded READ limitsLoaded NOTIFY changed)
    Q_PROPERTY(bool uploadStarted READ uploadStarted NOTIFY changed)
    Q_PROPERTY(int creditsRemaining READ creditsRemaining NOTIFY changed)

public:
    static inline const QString kPlanLimitReached =
        QStringLiteral("Your plan's upload limit has been reached. Upgrade your plan to continue "
                       "uploading.");
    static inline const QString kStartFailed = QStringLiteral("Failed to start upload");
    /// Files are read for their sizes this many at a time between screen updates.
    static constexpr int kBatchSize = 20;

    explicit PhotoUploadController(QObject *parent = nullptr);

    /// Reads "groupId", "group" (a GroupModel or its JSON map), "initialImagePaths" (else
    /// "initialPaths") and "autoPickOnInit", seeds the buckets with the group's folders and adds
    /// the initial photos.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments = {});
    Q_INVOKABLE void onClose();

    /// Picks photos into the active bucket, unless the plan's credits are used up.
    Q_INVOKABLE void pickImagesAndAdd();
    /// Picks a folder and makes its new bucket active.
    Q_INVOKABLE void pickFolderAndAdd();
    Q_INVOKABLE void removeImage(int index);
    Q_INVOKABLE void removeImageByPath(const QString &path);
    Q_INVOKABLE void removeAllImages();
    /// Checks the credits and asks the screen to show the upload summary
    /// (`uploadSummaryRequested`).
    Q_INVOKABLE void confirmUpload();
    /// After the user confirmed the summary: creates the new folders on the service, hands every
    /// bucket's photos to the upload engine and leaves the screen. A folder that cannot be
    /// created cancels the whole start before anything is enqueued.
    Q_INVOKABLE void startAllUploads();

    /// What a DropArea delivers: local file and folder URLs (others are ignored).
    Q_INVOKABLE void handleDroppedUrls(const QList<QUrl> &urls);
    Q_INVOKABLE void handleDroppedPaths(const QStringList &paths);
    Q_INVOKABLE void createLocalBucket(const QString &name);
    Q_INVOKABLE void removeBucket(const QString &id);
    Q_INVOKABLE void setActiveBucket(const QString &id);
    Q_INVOKABLE void clearAllBuckets();

    /// Reads the plan summary; false when it could not be read.
    OwnedTask<bool> fetchLimits();
    /// Adds `paths` to the all-photos bucket, leaving out unreadable files and any file whose
    /// byte size was seen before.
    OwnedTask<> addImagePathsBatched(QStringList paths);
    OwnedTask<> pickAndAddImages();
    OwnedTask<> pickAndAddFolder();
    OwnedTask<> checkCreditsAndConfirm();
    OwnedTask<> startUploadsPerBucket();

    /// A file already selected, under its byte size; its MD5 once a file of the same size
    /// needed it.
    struct SeenFile
    {
        QString path;
        QString md5;
    };
    using SeenSizes = QHash<qint64, QList<SeenFile>>;
    struct PickedFile
    {
        QString path;
        qint64 size = 0;
        QString md5; ///< read only when another file had the same size
    };
    struct Dedup
    {
        QList<PickedFile> kept;
        /// MD5s read on the way for files of `seen`, by path.
        QHash<QString, QString> digests;
    };
    /// For `paths`, in order: each readable file that is not a copy of one in `seen` or of an
    /// earlier path. Sizes decide first; only files of equal size are compared by MD5, so two
    /// different photos of one size are both kept. Runs on a background worker.
    [[nodiscard]] static Dedup dedupBatch(const QStringList &paths, SeenSizes seen);

    [[nodiscard]] UploadBucketSet &bucketSet() { return m_draft.buckets(); }
    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const GroupModel &group() const { return m_group; }
    [[nodiscard]] QString groupName() const { return m_group.name(); }
    [[nodiscard]] QString emptyTitle() const { return m_draft.buckets().emptyTitle(); }
    [[nodiscard]] QString emptyText() const { return m_draft.buckets().emptyText(); }
    [[nodiscard]] QString dropText() const { return m_draft.buckets().dropText(); }
    [[nodiscard]] QVariantList bucketValues() const;
    [[nodiscard]] const QString &activeBucketId() const
    {
        return m_draft.buckets().activeBucketId();
    }
    [[nodiscard]] QStringList visibleBucketPaths() const
    {
        return m_draft.buckets().visibleBucketPaths();
    }
    [[nodiscard]] const QStringList &selectedPaths() const { return m_selectedPaths; }
    /// Byte sizes of the photos selected by the batched add.
    [[nodiscard]] QSet<qint64> seenSizes() const;
    /// MD5s read while picking, by path: the upload reuses them.
    [[nodiscard]] const QHash<QString, QString> &knownHashes() const { return m_knownHashes; }
    [[nodiscard]] bool isPicking() const { return m_isPicking; }
    [[nodiscard]] bool limitsLoaded() const { return m_draft.limitsLoaded(); }
    [[nodiscard]] bool uploadStarted() const { return m_uploadStarted; }
    [[nodiscard]] int creditsRemaining() const { return m_draft.creditsRemaining(); }

Q_SIGNALS:
    void changed();
    /// The screen shows the "Upload Summary" dialog for `photoCount` photos.
    void uploadSummaryRequested(int photoCount, int creditsRemaining);

private:
    OwnedTask<> addInitialPaths(QStringList paths, bool autoPick);
    OwnedTask<> pickInitialImages();
    void onPathRegistered(const QString &path);
    void onPathUnregistered(const QString &path);
    void forgetSizeOf(const QString &path);
    void setUploadStarted(bool started);

    UploadDraft m_draft;
    QString m_groupId;
    GroupModel m_group;
    QStringList m_selectedPaths;
    QSet<QString> m_selected;
    SeenSizes m_seenSizes;
    QHash<QString, qint64> m_sizeOf;
    QHash<QString, QString> m_knownHashes;
    bool m_isPicking = false;
    bool m_uploadStarted = false;
};
