#include "controllers/photo_upload_controller.h"

#include "models/user_plan_model.h"
#include "routes/navigator.h"
#include "services/camera_service.h"
#include "services/group_photos.h"
#include "services/upload_transfer.h"
#include "utils/app_toast.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcPhotoUpload, "lumivast.upload.photos")

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<PhotoUploadController::Dedup> dedupOnWorker(QStringList paths,
                                                        PhotoUploadController::SeenSizes seen)
{
    auto work = QtConcurrent::run(&PhotoUploadController::dedupBatch, paths, seen);
    co_return co_await std::move(work);
}

} // namespace

PhotoUploadController::PhotoUploadController(QObject *parent)
    : QObject(parent)
{
    connect(&m_draft, &UploadDraft::changed, this, &PhotoUploadController::changed);
    connect(&m_draft.buckets(), &UploadBucketSet::pathRegistered, this,
            &PhotoUploadController::onPathRegistered);
    connect(&m_draft.buckets(), &UploadBucketSet::pathUnregistered, this,
            &PhotoUploadController::onPathUnregistered);
}

void PhotoUploadController::onInit(const QVariantMap &routeArguments)
{
    if (const std::optional<GroupModel> group =
            GroupModel::fromArgument(routeArguments.value(u"group"_s)))
        m_group = *group;
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    if (m_groupId.isEmpty())
        m_groupId = m_group.groupId();
    m_draft.buckets().seed(m_group.folders());
    fetchLimits().detach();

    const QString initialKey = routeArguments.contains(u"initialImagePaths"_s)
                                   ? u"initialImagePaths"_s
                                   : u"initialPaths"_s;
    const QStringList initialPaths = routeArguments.value(initialKey).toStringList();
    const bool autoPick = routeArguments.value(u"autoPickOnInit"_s).toBool();
    addInitialPaths(initialPaths, autoPick).detach();
}

OwnedTask<> PhotoUploadController::addInitialPaths(QStringList paths, bool autoPick)
{
    auto adding = addImagePathsBatched(std::move(paths));
    co_await adding;
    if (autoPick && m_selectedPaths.isEmpty()) {
        auto picking = pickInitialImages();
        co_await picking;
    }
}

void PhotoUploadController::onClose() {}

OwnedTask<> PhotoUploadController::pickInitialImages()
{
    m_isPicking = true;
    Q_EMIT changed();
    auto picking = CameraService::pickMultipleImages();
    const QStringList picked = co_await std::move(picking);
    m_isPicking = false;
    Q_EMIT changed();
    if (picked.isEmpty()) {
        Navigator::instance().pop();
        co_return;
    }
    auto adding = addImagePathsBatched(picked);
    co_await adding;
}

OwnedTask<bool> PhotoUploadController::fetchLimits()
{
    try {
        auto reading = m_draft.readPlanSummary();
        const std::optional<UserPlanModel> plan = co_await std::move(reading);
        if (!plan)
            co_return false;
        m_draft.setCredits(plan->creditsRemaining());
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcPhotoUpload).noquote() << u"[Upload] plan summary failed:"_s << error.what();
        co_return false;
    }
}

PhotoUploadController::Dedup PhotoUploadController::dedupBatch(const QStringList &paths,
                                                               SeenSizes seen)
{
    Dedup result;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const qint64 size = info.size();
        QList<SeenFile> &sameSize = seen[size];
        if (sameSize.isEmpty()) {
            sameSize.append({path, {}});
            result.kept.append({path, size, {}});
            continue;
        }
        // Equal sizes are common among camera photos: only equal content makes a copy.
        const std::optional<QString> md5 = UploadTransfer::md5OfFile(path);
        if (!md5)
            continue;
        bool copy = false;
        for (SeenFile &earlier : sameSize) {
            if (earlier.md5.isEmpty()) {
                earlier.md5 = UploadTransfer::md5OfFile(earlier.path).value_or(QString());
                if (!earlier.md5.isEmpty())
                    result.digests.insert(earlier.path, earlier.md5);
            }
            if (earlier.md5 == *md5) {
                copy = true;
                break;
            }
        }
        if (copy)
            continue;
        sameSize.append({path, *md5});
        result.kept.append({path, size, *md5});
    }
    return result;
}

OwnedTask<> PhotoUploadController::addImagePathsBatched(QStringList paths)
{
    const auto holds = [](const QList<SeenFile> &files, const QString &path) {
        return std::any_of(files.cbegin(), files.cend(),
                           [&path](const SeenFile &file) { return file.path == path; });
    };
    for (qsizetype start = 0; start < paths.size(); start += kBatchSize) {
        QStringList chunk = paths.mid(start, kBatchSize);
        while (!chunk.isEmpty()) {
            const SeenSizes before = m_seenSizes;
            auto work = dedupOnWorker(chunk, before);
            const Dedup found = co_await std::move(work);
            chunk.clear();
            for (const PickedFile &file : found.kept) {
                if (m_draft.buckets().isRegistered(file.path) || m_draft.buckets().isFrozen())
                    continue;
                // Another add may have taken a file of this size while the chunk was read:
                // this one is compared again.
                const QList<SeenFile> now = m_seenSizes.value(file.size);
                const QList<SeenFile> then = before.value(file.size);
                const bool raced = std::any_of(now.cbegin(), now.cend(), [&](const SeenFile &seen) {
                    return !holds(then, seen.path) && !found.digests.contains(seen.path) &&
                           std::none_of(
                               found.kept.cbegin(), found.kept.cend(),
                               [&seen](const PickedFile &kept) { return kept.path == seen.path; });
                });
                if (raced) {
                    chunk.append(file.path);
                    continue;
                }
                m_draft.buckets().registerPath(file.path, UploadBucket::kAllPhotosId);
                m_seenSizes[file.size].append({file.path, file.md5});
                m_sizeOf.insert(file.path, file.size);
                if (!file.md5.isEmpty())
                    m_knownHashes.insert(file.path, file.md5);
            }
            // Digests read for files of this or an earlier chunk.
            for (const auto &[path, md5] : found.digests.asKeyValueRange()) {
                const auto size = m_sizeOf.constFind(path);
                if (size == m_sizeOf.cend())
                    continue; // removed meanwhile, or not taken
                for (SeenFile &seen : m_seenSizes[*size]) {
                    if (seen.path == path)
                        seen.md5 = md5;
                }
                m_knownHashes.insert(path, md5);
            }
        }
        Q_EMIT changed();
    }
}

void PhotoUploadController::pickImagesAndAdd()
{
    pickAndAddImages().detach();
}

OwnedTask<> PhotoUploadController::pickAndAddImages()
{
    if (m_draft.limitsLoaded() && !m_draft.hasCredits()) {
        AppToast::error(kPlanLimitReached);
        co_return;
    }
    auto picking = CameraService::pickMultipleImages();
    const QStringList picked = co_await std::move(picking);
    if (!picked.isEmpty())
        m_draft.buckets().addImagesToBucket(picked, m_draft.buckets().activeBucketId());
}

void PhotoUploadController::pickFolderAndAdd()
{
    pickAndAddFolder().detach();
}

OwnedTask<> PhotoUploadController::pickAndAddFolder()
{
    auto picking = CameraService::pickSingleFolder();
    const std::optional<QString> folder = co_await std::move(picking);
    if (!folder)
        co_return;
    auto adding = m_draft.buckets().addFolderAsBucket(*folder);
    if (const std::optional<QString> id = co_await std::move(adding))
        m_draft.buckets().setActiveBucket(*id);
}

void PhotoUploadController::removeImage(int index)
{
    if (index < 0 || index >= m_selectedPaths.size())
        return;
    const QString path = m_selectedPaths.at(index);
    // Unregistering drops it from the selection and its size from the seen sizes.
    m_draft.buckets().unregisterPath(path);
    Q_EMIT changed();
}

void PhotoUploadController::removeImageByPath(const QString &path)
{
    const qsizetype index = m_selectedPaths.indexOf(path);
    if (index < 0) {
        m_draft.buckets().unregisterPath(path);
        Q_EMIT changed();
        return;
    }
    removeImage(int(index));
}

void PhotoUploadController::removeAllImages()
{
    if (m_draft.buckets().isFrozen())
        return;
    m_selectedPaths.clear();
    m_selected.clear();
    m_seenSizes.clear();
    m_sizeOf.clear();
    m_knownHashes.clear();
    m_draft.buckets().removeAllPaths();
}

QSet<qint64> PhotoUploadController::seenSizes() const
{
    QSet<qint64> sizes;
    for (auto it = m_seenSizes.cbegin(); it != m_seenSizes.cend(); ++it)
        sizes.insert(it.key());
    return sizes;
}

void PhotoUploadController::confirmUpload()
{
    checkCreditsAndConfirm().detach();
}

OwnedTask<> PhotoUploadController::checkCreditsAndConfirm()
{
    if (m_selectedPaths.isEmpty())
        co_return;
    auto loading = fetchLimits();
    if (!co_await std::move(loading)) {
        AppToast::error(u"Something went wrong"_s, u"Error"_s);
        co_return;
    }
    if (m_draft.hasCredits())
        Q_EMIT uploadSummaryRequested(int(m_selectedPaths.size()), creditsRemaining());
    else
        AppToast::error(kPlanLimitReached);
}

void PhotoUploadController::startAllUploads()
{
    startUploadsPerBucket().detach();
}

OwnedTask<> PhotoUploadController::startUploadsPerBucket()
{
    if (m_uploadStarted)
        co_return;
    setUploadStarted(true);
    auto starting = m_draft.startPerBucket(m_groupId, m_group.name(), m_knownHashes);
    const UploadDraft::StartOutcome outcome = co_await std::move(starting);
    if (outcome.startedPhotos > 0) {
        // An open group page reloads its sections, the new folders among them.
        GroupPhotos::instance().announcePhotos(m_groupId);
    }
    if (outcome.result != UploadDraft::Start::Started) {
        // What did not start stays on the screen for another try.
        if (outcome.result == UploadDraft::Start::QueueNotSaved)
            AppToast::error(kStartFailed);
        setUploadStarted(false);
        co_return;
    }
    Navigator::instance().pop();
}

void PhotoUploadController::setUploadStarted(bool started)
{
    m_uploadStarted = started;
    Q_EMIT changed();
}

void PhotoUploadController::handleDroppedUrls(const QList<QUrl> &urls)
{
    handleDroppedPaths(UploadBucketSet::localPaths(urls));
}

void PhotoUploadController::handleDroppedPaths(const QStringList &paths)
{
    m_draft.buckets().handleDroppedPaths(paths).detach();
}

void PhotoUploadController::createLocalBucket(const QString &name)
{
    m_draft.buckets().createLocalBucket(name);
}

void PhotoUploadController::removeBucket(const QString &id)
{
    m_draft.buckets().removeBucket(id);
}

void PhotoUploadController::setActiveBucket(const QString &id)
{
    m_draft.buckets().setActiveBucket(id);
}

void PhotoUploadController::clearAllBuckets()
{
    removeAllImages();
    m_draft.buckets().clearAllBuckets();
}

QVariantList PhotoUploadController::bucketValues() const
{
    return m_draft.buckets().values();
}

void PhotoUploadController::onPathRegistered(const QString &path)
{
    if (m_selected.contains(path))
        return;
    m_selected.insert(path);
    m_selectedPaths.append(path);
}

void PhotoUploadController::onPathUnregistered(const QString &path)
{
    if (!m_selected.remove(path))
        return;
    m_selectedPaths.removeOne(path);
    forgetSizeOf(path);
}

void PhotoUploadController::forgetSizeOf(const QString &path)
{
    m_knownHashes.remove(path);
    const auto size = m_sizeOf.constFind(path);
    if (size == m_sizeOf.cend())
        return;
    const auto sameSize = m_seenSizes.find(*size);
    if (sameSize != m_seenSizes.end()) {
        sameSize->removeIf([&path](const SeenFile &seen) { return seen.path == path; });
        if (sameSize->isEmpty())
            m_seenSizes.erase(sameSize);
    }
    m_sizeOf.erase(size);
}
