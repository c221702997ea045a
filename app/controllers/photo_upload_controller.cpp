#include "controllers/photo_upload_controller.h"

#include "models/user_plan_model.h"
#include "routes/navigator.h"
#include "services/camera_service.h"
#include "services/group_photos.h"
#include "utils/app_toast.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent>

#include <exception>

Q_LOGGING_CATEGORY(lcPhotoUpload, "lumivast.upload.photos")

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<QList<std::pair<QString, qint64>>> dedupOnWorker(QStringList paths, QSet<qint64> sizes)
{
    auto work = QtConcurrent::run(&PhotoUploadController::dedupBatch, paths, sizes);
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

QList<std::pair<QString, qint64>> PhotoUploadController::dedupBatch(const QStringList &paths,
                                                                    QSet<qint64> existingSizes)
{
    QList<std::pair<QString, qint64>> kept;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const qint64 size = info.size();
        if (existingSizes.contains(size))
            continue;
        existingSizes.insert(size);
        kept.append({path, size});
    }
    return kept;
}

OwnedTask<> PhotoUploadController::addImagePathsBatched(QStringList paths)
{
    for (qsizetype start = 0; start < paths.size(); start += kBatchSize) {
        auto work = dedupOnWorker(paths.mid(start, kBatchSize), m_seenSizes);
        const auto kept = co_await std::move(work);
        for (const auto &[path, size] : kept) {
            // Another add may have run while this chunk was read.
            if (m_seenSizes.contains(size) || m_draft.buckets().isRegistered(path))
                continue;
            m_seenSizes.insert(size);
            m_draft.buckets().registerPath(path, UploadBucket::kAllPhotosId);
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
    m_selectedPaths.clear();
    m_selected.clear();
    m_seenSizes.clear();
    m_draft.buckets().removeAllPaths();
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
    // A queue that could not be saved still runs: only a folder that was not created stops.
    auto starting = m_draft.startPerBucket(m_groupId, m_group.name());
    if (co_await std::move(starting) == UploadDraft::Start::FolderNotCreated) {
        setUploadStarted(false);
        co_return;
    }
    // An open group page reloads its sections, the new folders among them.
    GroupPhotos::instance().announcePhotos(m_groupId);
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
    const QFileInfo info(path);
    if (info.isFile())
        m_seenSizes.remove(info.size());
}
