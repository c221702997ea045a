/*
 * Runs one group's upload panel on top of a draft that holds the buckets and credits. onInit has
 * to come first, as it sets the group id that the close check and the start rely on. Picks and
 * drops fill the buckets; requestUpload then reloads the credits and emits confirmRequested, and
 * startUpload hands the buckets over and emits closeRequested on success. Alongside this, the
 * engine's status signal drives canClose. The flags for picking, starting and uploading keep these
 * coroutines from overlapping with themselves, and the view learns of state changes through the
 * single changed signal.
 */
#include "controllers/desktop_upload_controller.h"

#include "services/camera_service.h"
#include "services/group_photos.h"
#include "services/upload_service.h"
#include "utils/app_toast.h"
#include "utils/counts.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcUploadPanel, "lumivast.upload.panel")

using namespace Qt::Literals::StringLiterals;

DesktopUploadController::DesktopUploadController(QObject *parent)
    : QObject(parent)
{
    connect(&m_draft, &UploadDraft::changed, this, &DesktopUploadController::changed);
}

void DesktopUploadController::onInit(const QVariantMap &arguments)
{
    // Without a readable group, m_group keeps its default value.
    if (const std::optional<GroupModel> group =
            GroupModel::fromArgument(arguments.value(u"group"_s)))
        m_group = *group;
    // An explicit id wins over the group's own: with "a" as argument and "b" in the group, the
    // panel works on "a".
    m_groupId = arguments.value(u"groupId"_s).toString();
    if (m_groupId.isEmpty())
        m_groupId = m_group.groupId();
    m_draft.buckets().seed(m_group.folders());
    // Must follow the id assignment, because watchUploads checks the group's items at once.
    watchUploads(UploadService::instance());
    loadLimits().detach();
}

void DesktopUploadController::onClose()
{
    disconnect(m_uploadSubscription);
    m_uploads = nullptr;
}

void DesktopUploadController::watchUploads(UploadService &engine)
{
    // Dropping the former connection first keeps a repeated call from delivering each status
    // twice. On the first call the connection is still empty and disconnecting it does nothing.
    disconnect(m_uploadSubscription);
    m_uploads = &engine;
    m_uploadSubscription = connect(&engine, &UploadService::statusStream, this,
                                   &DesktopUploadController::onUploadStatus);
    // The signal reports only later changes, so the present state is read here.
    onUploadStatus();
}

void DesktopUploadController::onUploadStatus()
{
    // With no engine to follow, the panel counts as closable. Status signals that leave the answer
    // unchanged end at the comparison below, so upload progress does not make the view re-read its
    // properties.
    const bool canClose = !m_uploads || !hasUnfinished(m_groupId, m_uploads->getAllItems());
    if (canClose == m_canClose)
        return;
    m_canClose = canClose;
    Q_EMIT changed();
}

bool DesktopUploadController::hasUnfinished(const QString &groupId,
                                            const QList<UploadItemModel> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [&groupId](const UploadItemModel &item) {
        // A cancelled item has ended too: after "Cancel All" the panel must be closable.
        return item.groupId == groupId && !item.status.isTerminal();
    });
}

OwnedTask<> DesktopUploadController::loadLimits()
{
    // Starts from the known credits, so a read that returns no plan keeps them. A plan with 40
    // left gives 40, and an exception gives kUnknownCredits; setCredits runs in all three cases.
    int credits = m_draft.creditsRemaining();
    try {
        auto reading = m_draft.readPlanSummary();
        if (const std::optional<UserPlanModel> plan = co_await std::move(reading))
            credits = plan->creditsRemaining();
    } catch (const std::exception &error) {
        // The service has the last word: an unreadable summary does not block the upload.
        qCDebug(lcUploadPanel).noquote() << u"[Upload] plan summary failed:"_s << error.what();
        credits = kUnknownCredits;
    }
    m_draft.setCredits(credits);
}

void DesktopUploadController::pickFolders()
{
    pickAndAddFolders().detach();
}

OwnedTask<> DesktopUploadController::pickAndAddFolders()
{
    // Shares m_isPicking with pickAndAddImages, so just one picker is open at a time.
    if (m_isPicking)
        co_return;
    m_isPicking = true;
    Q_EMIT changed();
    QStringList folders;
    bool failed = false;
    // A failure is only noted here, so that the code below can release m_isPicking before the
    // error is shown.
    try {
        auto picking = CameraService::pickMultipleFolders();
        folders = co_await std::move(picking);
    } catch (const std::exception &error) {
        qCDebug(lcUploadPanel).noquote() << u"[Upload] folder pick failed:"_s << error.what();
        failed = true;
    }
    QString lastCreated;
    // Folders are added one after another, and those that yield no bucket are skipped. If A and B
    // become buckets and C does not, B becomes active. m_isPicking stays set until the last one is
    // done.
    for (const QString &folder : std::as_const(folders)) {
        auto adding = m_draft.buckets().addFolderAsBucket(folder);
        if (const std::optional<QString> id = co_await std::move(adding))
            lastCreated = *id;
    }
    m_isPicking = false;
    Q_EMIT changed();
    // Closing is requested only when nothing was picked and the panel holds no photos. Folders
    // that produced no bucket leave it open.
    if (failed)
        AppToast::error(kPickFailed);
    else if (!lastCreated.isEmpty())
        m_draft.buckets().setActiveBucket(lastCreated);
    else if (folders.isEmpty() && photoCount() == 0)
        Q_EMIT closeRequested();
}

void DesktopUploadController::pickImages()
{
    pickAndAddImages().detach();
}

OwnedTask<> DesktopUploadController::pickAndAddImages()
{
    if (m_isPicking)
        co_return;
    m_isPicking = true;
    Q_EMIT changed();
    QStringList picked;
    bool failed = false;
    try {
        auto picking = CameraService::pickMultipleImages();
        picked = co_await std::move(picking);
    } catch (const std::exception &error) {
        qCDebug(lcUploadPanel).noquote() << u"[Upload] image pick failed:"_s << error.what();
        failed = true;
    }
    m_isPicking = false;
    Q_EMIT changed();
    // The active bucket is looked up after the picker returns, so photos go to the one active at
    // that moment, not when the dialog was opened.
    if (failed)
        AppToast::error(kPickFailed);
    else if (!picked.isEmpty())
        m_draft.buckets().addImagesToBucket(picked, m_draft.buckets().activeBucketId());
    else if (photoCount() == 0)
        Q_EMIT closeRequested();
}

void DesktopUploadController::handleDroppedUrls(const QList<QUrl> &urls)
{
    m_draft.buckets().handleDroppedPaths(UploadBucketSet::localPaths(urls)).detach();
}

void DesktopUploadController::createLocalBucket(const QString &name)
{
    m_draft.buckets().createLocalBucket(name);
}

void DesktopUploadController::removeBucket(const QString &id)
{
    m_draft.buckets().removeBucket(id);
}

void DesktopUploadController::setActiveBucket(const QString &id)
{
    m_draft.buckets().setActiveBucket(id);
}

void DesktopUploadController::removePath(const QString &path)
{
    m_draft.buckets().unregisterPath(path);
    Q_EMIT changed();
}

void DesktopUploadController::requestUpload()
{
    checkCreditsAndConfirm().detach();
}

OwnedTask<> DesktopUploadController::checkCreditsAndConfirm()
{
    // Nothing to send, or a start already made, ends the request silently before the credits are
    // read.
    if (photoCount() == 0 || m_isStarting || m_isUploading)
        co_return;
    auto loading = loadLimits();
    co_await std::move(loading);
    if (!m_draft.hasCredits()) {
        AppToast::error(kNoCredits);
        co_return;
    }
    // Count, credits and destination are read after the wait, so the dialog gets current values.
    // The photo count is not compared with the credits here.
    Q_EMIT confirmRequested(photoCount(), creditsRemaining(), destinationLabel());
}

void DesktopUploadController::startUpload()
{
    startUploadsPerBucket().detach();
}

OwnedTask<bool> DesktopUploadController::startUploadsPerBucket()
{
    if (m_isUploading)
        co_return false;
    // m_isStarting covers just the hand-over, while m_isUploading stays true after a successful
    // start. It then turns away further requests until cancelAllUploads resets it.
    m_isUploading = true;
    m_isStarting = true;
    Q_EMIT changed();
    auto starting = m_draft.startPerBucket(m_groupId, m_group.name());
    const UploadDraft::StartOutcome outcome = co_await std::move(starting);
    m_isStarting = false;
    // Checked apart from the result, since a start can stop partway: if 12 photos were queued
    // before saving the queue failed, both the success and the error message appear.
    if (outcome.startedPhotos > 0) {
        AppToast::success(Counts::of(outcome.startedPhotos, u"photo"_s) + u" queued for upload"_s,
                          u"Upload Started"_s);
    }
    if (outcome.result != UploadDraft::Start::Started) {
        // What did not start stays in the panel for another try.
        if (outcome.result == UploadDraft::Start::QueueNotSaved)
            AppToast::error(kStartFailed);
        m_isUploading = false;
        Q_EMIT changed();
        co_return false;
    }
    Q_EMIT changed();
    Q_EMIT closeRequested();
    co_return true;
}

void DesktopUploadController::cancelAllUploads()
{
    UploadService::instance().cancelAll();
    // Allows a new start from this panel. canClose is not touched here; it follows from the
    // engine's status signal.
    m_isUploading = false;
    Q_EMIT changed();
}

void DesktopUploadController::notifyClosed()
{
    // Folders may have been made for the upload; an open group page shows them.
    GroupPhotos::instance().announceFolders(m_groupId);
}

QString DesktopUploadController::destinationLabel(const QList<UploadBucket> &buckets)
{
    int withPhotos = 0;
    QString onlyName;
    bool allPhotosEmpty = true;
    for (const UploadBucket &bucket : buckets) {
        if (bucket.paths.isEmpty())
            continue;
        if (bucket.kind == UploadBucketKind::allPhotos) {
            allPhotosEmpty = false;
            continue;
        }
        // The all-photos bucket is never counted as a folder. Photos in "Ceremony" alone give
        // "Ceremony"; with photos in all-photos too, the label is the count for one folder, as the
        // name alone would hide the rest. onlyName is overwritten by each folder, but is read only
        // when there is exactly one.
        ++withPhotos;
        onlyName = bucket.name;
    }
    if (withPhotos == 0)
        return u"All photos"_s;
    if (withPhotos == 1 && allPhotosEmpty)
        return onlyName;
    return Counts::of(withPhotos, u"folder"_s);
}

QString DesktopUploadController::photoCountText() const
{
    return Counts::of(photoCount(), u"photo"_s);
}

QString DesktopUploadController::uploadButtonText() const
{
    return u"Upload "_s + Counts::of(photoCount(), u"Photo"_s);
}
