#include "controllers/paged_photo_list_controller.h"

#include "controllers/full_screen_viewer_controller.h"
#include "services/user_groups.h"
#include "utils/error_mapper.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPhotoList, "lumivast.photolist")

using namespace Qt::Literals::StringLiterals;

PagedPhotoListController::PagedPhotoListController(QObject *parent)
    : QObject(parent)
{}

void PagedPhotoListController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    readArguments(routeArguments);
    reload().detach();
}

void PagedPhotoListController::onClose()
{
    releaseViewer();
}

void PagedPhotoListController::setScrollIndex(int index)
{
    if (index == m_scrollIndex)
        return;
    m_scrollIndex = index;
    Q_EMIT scrollIndexChanged();
}

OwnedTask<> PagedPhotoListController::reload()
{
    if (const QString missing = missingListError(); !missing.isEmpty()) {
        m_error = missing;
        Q_EMIT changed();
        co_return;
    }
    m_isLoading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        auto reading = fetchPage(0, Lifetime::cancelToken(this));
        QList<PhotoModel> page = co_await std::move(reading);
        m_hasMore = page.size() >= kPageSize;
        m_photos.setPhotos(std::move(page));
        pageArrived();
    } catch (const std::exception &error) {
        qCDebug(lcPhotoList).noquote()
            << logTag() + u" initial load failed: "_s + QString::fromUtf8(error.what());
        m_error = ErrorMapper::friendly(error);
    }
    m_isLoading = false;
    Q_EMIT changed();
    afterInitialLoad();
}

OwnedTask<> PagedPhotoListController::loadMore()
{
    if (m_isLoadingMore || !m_hasMore)
        co_return;
    m_isLoadingMore = true;
    Q_EMIT changed();
    try {
        auto reading = fetchPage(m_photos.count(), Lifetime::cancelToken(this));
        const QList<PhotoModel> page = co_await std::move(reading);
        m_photos.append(page);
        m_hasMore = page.size() >= kPageSize;
        pageArrived();
    } catch (const std::exception &error) {
        // Silent: hasMore stays, so the next near-end cell asks for the same offset again.
        qCDebug(lcPhotoList).noquote()
            << logTag() + u" loadMore failed: "_s + QString::fromUtf8(error.what());
    }
    m_isLoadingMore = false;
    Q_EMIT changed();
}

void PagedPhotoListController::cellShown(int index)
{
    if (index < m_photos.count() - kNearEnd || !m_hasMore || m_isLoadingMore || m_loadMoreScheduled)
        return;
    m_loadMoreScheduled = true;
    // After the frame that builds the cell, not inside it.
    QTimer::singleShot(0, this, [this] {
        m_loadMoreScheduled = false;
        loadMore().detach();
    });
}

OwnedTask<QList<PhotoModel>> PagedPhotoListController::loadMoreForViewer()
{
    if (m_hasMore && !m_isLoadingMore) {
        auto loading = loadMore();
        co_await loading;
    }
    co_return m_photos.photos();
}

void PagedPhotoListController::openFullScreen(int index)
{
    FullScreenViewerController::Inputs inputs;
    for (const PhotoModel &photo : m_photos.photos()) {
        inputs.imageUrls.append(photo.imageUrl());
        inputs.thumbnailUrls.append(photo.thumbOrImageUrl());
    }
    inputs.initialIndex = index;
    inputs.photos = m_photos.photos();
    // The actions need the caller's membership, which the group page has read.
    const auto &groups = UserGroups::instance();
    if (const std::optional<MemberModel> member = groups.membership(m_groupId)) {
        inputs.groupId = m_groupId;
        inputs.canHidePhotos = member->canSeeAllPhotos();
        const std::optional<GroupModel> group = groups.group(m_groupId);
        inputs.showAdsEnabled = group && group->showAds();
        inputs.adGroupId = m_groupId;
    }
    inputs.onPhotoRemoved = [this](const QString &photoId) { m_photos.removeId(photoId); };
    inputs.onPhotoUpdated = [this](const PhotoModel &photo) { m_photos.replace(photo); };
    inputs.onLoadMore = [this] { return loadMoreForViewer(); };
    releaseViewer();
    m_viewer = new FullScreenViewerController(std::move(inputs), this);
    Q_EMIT viewerChanged();
}

FullScreenViewerController *PagedPhotoListController::viewer() const
{
    return m_viewer;
}

void PagedPhotoListController::releaseViewer()
{
    if (!m_viewer)
        return;
    m_viewer->deleteLater();
    m_viewer = nullptr;
    Q_EMIT viewerChanged();
}
