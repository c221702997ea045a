#pragma once

#include "models/group_model.h"
#include "models/upload_bucket_model.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <optional>

/// The photos collected for an upload, sorted into buckets: the group's main list, its existing
/// folders, and new local folders. A path is in at most one bucket. Both upload screens keep one.
class UploadBucketSet final : public QObject
{
    Q_OBJECT

public:
    explicit UploadBucketSet(QObject *parent = nullptr);

    /// Starts over with the all-photos bucket and one bucket per folder of the group, in order.
    void seed(const QList<GroupFolder> &folders);

    /// While frozen (an upload of these buckets is starting) the set refuses every change of
    /// its buckets and paths; only the active bucket may change and folder ids be recorded. A
    /// folder scan that ends meanwhile adds its photos once the set thaws.
    void setFrozen(bool frozen);
    [[nodiscard]] bool isFrozen() const { return m_frozen; }

    [[nodiscard]] const QList<UploadBucket> &buckets() const { return m_buckets; }
    [[nodiscard]] const QString &activeBucketId() const { return m_activeBucketId; }
    /// The active bucket, else the first one, else a fresh all-photos bucket.
    [[nodiscard]] UploadBucket activeBucket() const;
    /// A copy of the active bucket's paths.
    [[nodiscard]] QStringList visibleBucketPaths() const;
    [[nodiscard]] bool isRegistered(const QString &path) const { return m_owner.contains(path); }
    /// Paths in every bucket, in bucket order.
    [[nodiscard]] int pathCount() const { return int(m_owner.size()); }

    /// Puts `path` into the bucket `bucketId`, or into the first bucket when that one is gone.
    void registerPath(const QString &path, const QString &bucketId);
    /// Takes `path` out of its bucket.
    void unregisterPath(const QString &path);
    /// Adds the photos among `paths` that are not in any bucket yet; unless `announceSkips` is
    /// false, tells the user what was skipped (or that nothing was added).
    void addImagesToBucket(const QStringList &paths, const QString &bucketId,
                           bool announceSkips = true);
    /// Turns a disk folder into a new local bucket of its photos. Nothing for a folder added
    /// before, or one without photos (which the user is told about).
    OwnedTask<std::optional<QString>> addFolderAsBucket(QString folder);
    /// Dropped folders become buckets; dropped files join the all-photos bucket when folders came
    /// with them, else the active bucket.
    OwnedTask<> handleDroppedPaths(QStringList paths);
    /// A new, empty local bucket named `name` (trimmed, made unique), made active.
    void createLocalBucket(const QString &name);
    /// Removes a local bucket and its paths; other buckets stay.
    void removeBucket(const QString &id);
    /// False for an unknown id.
    bool setActiveBucket(const QString &id);
    /// Empties every bucket.
    void removeAllPaths();
    /// Empties every bucket, removes the local ones and makes the all-photos bucket active.
    void clearAllBuckets();
    /// Records the service's folder for a bucket created at upload time.
    void setFolderId(const QString &bucketId, const QString &folderId);
    /// Creates the service's folder of every new local bucket with photos, in bucket order, and
    /// records its id. Stops at the first that fails (the user is told why) and answers false;
    /// folders created before it stay on the service.
    OwnedTask<bool> createServerFolders(QString groupId);

    /// What the photo area says while the active bucket is empty: a title and a line below it.
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptyText() const;
    /// What the photo area says while files are dragged over it.
    [[nodiscard]] QString dropText() const;

    /// The buckets for screens: id, kind ("allPhotos", "dbFolder", "local"), name, photoCount
    /// and scanning.
    [[nodiscard]] QVariantList values() const;

    static inline const QString kFolderNotCreated =
        QStringLiteral("Could not create folder on server. Upload cancelled.");

    /// Local file paths of dropped URLs; other URLs are left out.
    [[nodiscard]] static QStringList localPaths(const QList<QUrl> &urls);

Q_SIGNALS:
    /// After every change.
    void changed();
    void pathRegistered(const QString &path);
    void pathUnregistered(const QString &path);
    void thawed();

private:
    [[nodiscard]] UploadBucket *find(const QString &id);
    [[nodiscard]] QString uniqueBucketName(const QString &name) const;
    [[nodiscard]] QString nextLocalId();

    QList<UploadBucket> m_buckets;
    QString m_activeBucketId = UploadBucket::kAllPhotosId;
    QHash<QString, QString> m_owner; ///< path -> bucket id; its keys are the registered paths
    QSet<QString> m_sourceFolders;
    int m_nextLocalNumber = 0;
    bool m_frozen = false;
};
