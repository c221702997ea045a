#include "controllers/upload_bucket_set.h"

#include "services/camera_service.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"
#include "utils/counts.h"
#include "utils/error_mapper.h"
#include "utils/helpers.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QVariantMap>

#include <exception>

Q_LOGGING_CATEGORY(lcBuckets, "lumivast.upload.buckets")

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNothingDropped = u"No photos found in dropped items."_s;

QString kindName(UploadBucketKind kind)
{
    switch (kind) {
    case UploadBucketKind::allPhotos:
        return u"allPhotos"_s;
    case UploadBucketKind::dbFolder:
        return u"dbFolder"_s;
    case UploadBucketKind::local:
        break;
    }
    return u"local"_s;
}

} // namespace

UploadBucketSet::UploadBucketSet(QObject *parent)
    : QObject(parent)
{
    seed({});
}

void UploadBucketSet::seed(const QList<GroupFolder> &folders)
{
    m_buckets = {UploadBucket::allPhotos()};
    for (const GroupFolder &folder : folders) {
        if (folder.isAllPhotos())
            continue;
        m_buckets.append(UploadBucket{folder.folderId(),
                                      UploadBucketKind::dbFolder,
                                      folder.name(),
                                      folder.folderId(),
                                      {},
                                      false,
                                      std::nullopt});
    }
    m_activeBucketId = UploadBucket::kAllPhotosId;
    m_owner.clear();
    m_sourceFolders.clear();
    m_nextLocalNumber = 0;
    Q_EMIT changed();
}

void UploadBucketSet::setFrozen(bool frozen)
{
    if (frozen == m_frozen)
        return;
    m_frozen = frozen;
    Q_EMIT changed();
    if (!frozen)
        Q_EMIT thawed();
}

UploadBucket UploadBucketSet::activeBucket() const
{
    for (const UploadBucket &bucket : m_buckets)
        if (bucket.id == m_activeBucketId)
            return bucket;
    return m_buckets.isEmpty() ? UploadBucket::allPhotos() : m_buckets.first();
}

QStringList UploadBucketSet::visibleBucketPaths() const
{
    return activeBucket().paths;
}

void UploadBucketSet::registerPath(const QString &path, const QString &bucketId)
{
    if (m_frozen || m_owner.contains(path))
        return;
    UploadBucket *bucket = find(bucketId);
    if (!bucket && !m_buckets.isEmpty())
        bucket = &m_buckets.first();
    if (!bucket)
        return;
    // The owner map keeps a path in one bucket: no need to search the bucket's list, which a
    // folder of thousands would make slow.
    bucket->paths.append(path);
    m_owner.insert(path, bucket->id);
    Q_EMIT pathRegistered(path);
}

void UploadBucketSet::unregisterPath(const QString &path)
{
    if (m_frozen)
        return;
    const auto owner = m_owner.constFind(path);
    if (owner == m_owner.cend())
        return;
    if (UploadBucket *bucket = find(*owner))
        bucket->paths.removeOne(path);
    m_owner.erase(owner);
    Q_EMIT pathUnregistered(path);
}

void UploadBucketSet::addImagesToBucket(const QStringList &paths, const QString &bucketId,
                                        bool announceSkips)
{
    if (m_frozen)
        return;
    qsizetype added = 0;
    qsizetype alreadyAdded = 0;
    qsizetype notImages = 0;
    for (const QString &path : paths) {
        if (!CameraService::hasImageExtension(Helpers::basename(path)))
            ++notImages;
        else if (isRegistered(path))
            ++alreadyAdded;
        else {
            registerPath(path, bucketId);
            ++added;
        }
    }
    if (added > 0)
        Q_EMIT changed();
    if (!announceSkips)
        return;
    if (alreadyAdded > 0)
        AppToast::info(Counts::of(alreadyAdded, u"image"_s) + u" already added, skipped"_s);
    else if (notImages > 0)
        AppToast::info(Counts::of(notImages, u"file"_s) + u" skipped (not images)"_s);
    else if (added == 0)
        AppToast::info(kNothingDropped);
}

OwnedTask<std::optional<QString>> UploadBucketSet::addFolderAsBucket(QString folder)
{
    if (m_frozen || m_sourceFolders.contains(folder))
        co_return std::nullopt;
    m_sourceFolders.insert(folder);
    const QString name = uniqueBucketName(Helpers::basename(folder));
    const QString id = nextLocalId();
    UploadBucket bucket = UploadBucket::local(id, name, folder);
    bucket.scanning = true;
    m_buckets.append(bucket);
    Q_EMIT changed();

    QStringList images;
    try {
        auto scan = CameraService::scanFolderForImages(folder);
        images = co_await std::move(scan);
    } catch (const std::exception &error) {
        qCDebug(lcBuckets).noquote() << u"[Upload] folder scan failed:"_s << error.what();
    }
    // A start that began during the scan took the buckets as they were; these photos wait for
    // the next one.
    while (m_frozen) {
        auto thawing = qCoro(this, &UploadBucketSet::thawed);
        co_await std::move(thawing);
    }
    UploadBucket *scanned = find(id);
    if (!scanned)
        co_return std::nullopt; // removed while the folder was scanned
    scanned->scanning = false;
    if (!images.isEmpty()) {
        addImagesToBucket(images, id, false);
        co_return id;
    }
    removeBucket(id);
    m_sourceFolders.remove(folder);
    AppToast::info(u"\"%1\" is empty, no images found"_s.arg(name));
    Q_EMIT changed();
    co_return std::nullopt;
}

OwnedTask<> UploadBucketSet::handleDroppedPaths(QStringList paths)
{
    if (m_frozen)
        co_return;
    QStringList folders;
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            folders.append(path);
        else if (info.isFile())
            files.append(path);
    }
    if (folders.isEmpty() && files.isEmpty()) {
        AppToast::info(kNothingDropped);
        co_return;
    }
    QStringList created;
    for (const QString &folder : folders) {
        auto adding = addFolderAsBucket(folder);
        if (const std::optional<QString> id = co_await std::move(adding))
            created.append(*id);
    }
    if (!files.isEmpty())
        addImagesToBucket(files, folders.isEmpty() ? m_activeBucketId : UploadBucket::kAllPhotosId);
    else if (!created.isEmpty())
        setActiveBucket(created.last());
}

void UploadBucketSet::createLocalBucket(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (m_frozen || trimmed.isEmpty())
        return;
    UploadBucket bucket = UploadBucket::local(nextLocalId(), uniqueBucketName(trimmed));
    m_activeBucketId = bucket.id;
    m_buckets.append(std::move(bucket));
    Q_EMIT changed();
}

void UploadBucketSet::removeBucket(const QString &id)
{
    if (m_frozen)
        return;
    const auto bucket = std::find_if(m_buckets.begin(), m_buckets.end(),
                                     [&id](const UploadBucket &each) { return each.id == id; });
    if (bucket == m_buckets.end() || bucket->kind != UploadBucketKind::local)
        return;
    const UploadBucket removed = *bucket;
    m_buckets.erase(bucket);
    for (const QString &path : removed.paths) {
        m_owner.remove(path);
        Q_EMIT pathUnregistered(path);
    }
    if (removed.sourceFolderPath)
        m_sourceFolders.remove(*removed.sourceFolderPath);
    if (m_activeBucketId == id)
        m_activeBucketId = UploadBucket::kAllPhotosId;
    Q_EMIT changed();
}

bool UploadBucketSet::setActiveBucket(const QString &id)
{
    if (!find(id))
        return false;
    m_activeBucketId = id;
    Q_EMIT changed();
    return true;
}

void UploadBucketSet::removeAllPaths()
{
    if (m_frozen)
        return;
    for (UploadBucket &bucket : m_buckets)
        bucket.paths.clear();
    const QStringList paths = m_owner.keys();
    m_owner.clear();
    for (const QString &path : paths)
        Q_EMIT pathUnregistered(path);
    Q_EMIT changed();
}

void UploadBucketSet::clearAllBuckets()
{
    if (m_frozen)
        return;
    removeAllPaths();
    m_buckets.removeIf(
        [](const UploadBucket &bucket) { return bucket.kind == UploadBucketKind::local; });
    m_sourceFolders.clear();
    m_activeBucketId = UploadBucket::kAllPhotosId;
    Q_EMIT changed();
}

void UploadBucketSet::setFolderId(const QString &bucketId, const QString &folderId)
{
    if (UploadBucket *bucket = find(bucketId)) {
        bucket->folderId = folderId;
        Q_EMIT changed();
    }
}

OwnedTask<bool> UploadBucketSet::createServerFolders(QString groupId)
{
    // A copy: each answer changes the bucket list.
    const QList<UploadBucket> buckets = m_buckets;
    for (const UploadBucket &bucket : buckets) {
        // A bucket whose folder an earlier, failed start made keeps it: no second folder.
        if (bucket.kind != UploadBucketKind::local || bucket.paths.isEmpty() || bucket.folderId)
            continue;
        QString folderId;
        try {
            auto creating = SupabaseService::instance().rpc(
                u"create_folder"_s, {{u"p_group_id"_s, groupId}, {u"p_name"_s, bucket.name}});
            const QJsonValue answer = co_await std::move(creating);
            const QJsonValue id = answer.toObject().value(u"folder_id"_s);
            folderId = id.isString() ? id.toString() : id.toVariant().toString();
        } catch (const std::exception &error) {
            AppToast::error(ErrorMapper::friendly(error), u"Something went wrong"_s);
            co_return false;
        }
        if (folderId.isEmpty()) {
            AppToast::error(kFolderNotCreated);
            co_return false;
        }
        setFolderId(bucket.id, folderId);
    }
    co_return true;
}

QString UploadBucketSet::emptyTitle() const
{
    return activeBucket().kind == UploadBucketKind::allPhotos ? u"Drag folders or photos here"_s
                                                              : u"No photos in this folder yet"_s;
}

QString UploadBucketSet::emptyText() const
{
    return activeBucket().kind == UploadBucketKind::allPhotos
               ? u"Or use the buttons to pick from your computer."_s
               : u"Drop images here to add them to this folder."_s;
}

QString UploadBucketSet::dropText() const
{
    const UploadBucket active = activeBucket();
    if (active.kind == UploadBucketKind::allPhotos)
        return u"Drop to add to All Photos"_s;
    return u"Drop to add to \"%1\""_s.arg(active.name);
}

QVariantList UploadBucketSet::values() const
{
    QVariantList values;
    values.reserve(m_buckets.size());
    for (const UploadBucket &bucket : m_buckets) {
        values.append(QVariantMap{
            {u"id"_s, bucket.id},
            {u"kind"_s, kindName(bucket.kind)},
            {u"name"_s, bucket.name},
            {u"photoCount"_s, int(bucket.paths.size())},
            {u"scanning"_s, bucket.scanning},
        });
    }
    return values;
}

QStringList UploadBucketSet::localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

UploadBucket *UploadBucketSet::find(const QString &id)
{
    for (UploadBucket &bucket : m_buckets)
        if (bucket.id == id)
            return &bucket;
    return nullptr;
}

QString UploadBucketSet::uniqueBucketName(const QString &name) const
{
    QStringList names;
    names.reserve(m_buckets.size());
    for (const UploadBucket &bucket : m_buckets)
        names.append(bucket.name);
    return Helpers::uniqueName(name, names);
}

QString UploadBucketSet::nextLocalId()
{
    return u"local_%1"_s.arg(m_nextLocalNumber++);
}
