/*
 * Runs a full-screen photo pager with two classes: a list model that keeps image URLs, thumbnail
 * URLs and photo records aligned by row, and a controller that holds the current index. A page
 * change asked for by the view preloads the neighbours and, near the end, asks the owner for more
 * photos. Hiding, deleting or restoring informs the service and the owner first, then takes the
 * page out in two steps: a signal lets the view animate, and a timer later removes the row.
 * m_isRemoving blocks paging and further actions in between, and m_backHandled marks the viewer as
 * closed for work still under way.
 */
#include "controllers/full_screen_viewer_controller.h"

#include "services/ad_service.h"
#include "services/group_photos.h"
#include "utils/app_toast.h"
#include "utils/helpers.h"
#include "utils/interstitial_ad_tracker.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcViewer, "lumivast.viewer")

using namespace Qt::Literals::StringLiterals;

ViewerPagesModel::ViewerPagesModel(QObject *parent)
    : QAbstractListModel(parent)
{}

// The image URLs alone decide the number of rows. The other two lists may be shorter, so readers
// check each list's own size before using a row.
void ViewerPagesModel::reset(QStringList imageUrls, QStringList thumbnailUrls,
                             QList<PhotoModel> photos)
{
    beginResetModel();
    m_imageUrls = std::move(imageUrls);
    m_thumbnailUrls = std::move(thumbnailUrls);
    m_photos = std::move(photos);
    endResetModel();
}

void ViewerPagesModel::append(const QList<PhotoModel> &photos)
{
    if (photos.isEmpty())
        return;
    // The last row is inclusive and both bounds must be worked out before the lists grow: with 10
    // pages and 3 new photos, rows 10 to 12 are announced.
    beginInsertRows({}, count(), count() + int(photos.size()) - 1);
    for (const PhotoModel &photo : photos) {
        m_photos.append(photo);
        m_imageUrls.append(photo.imageUrl());
        m_thumbnailUrls.append(photo.thumbOrImageUrl());
    }
    endInsertRows();
}

void ViewerPagesModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_imageUrls.removeAt(row);
    // The thumbnail and photo lists may end before this row, so each has its own check. Taking the
    // same row out of every list that has it keeps the later rows aligned.
    if (row < m_thumbnailUrls.size())
        m_thumbnailUrls.removeAt(row);
    if (row < m_photos.size())
        m_photos.removeAt(row);
    endRemoveRows();
}

void ViewerPagesModel::setPhoto(int row, const PhotoModel &photo)
{
    // Bounded by the photo records rather than by count(), because a page can exist with a URL and
    // no record.
    if (row < 0 || row >= m_photos.size())
        return;
    m_photos[row] = photo;
    Q_EMIT dataChanged(index(row), index(row));
}

QString ViewerPagesModel::placeholderUrlAt(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // value() gives an empty string past the end, so a short thumbnail list falls through to the
    // photo record. A thumbnail equal to the full image is passed over, since it would be no
    // quicker to show than the image itself.
    const QString thumb = m_thumbnailUrls.value(row);
    if (!thumb.isEmpty() && thumb != m_imageUrls.at(row))
        return thumb;
    if (row < m_photos.size()) {
        const PhotoModel &photo = m_photos.at(row);
        const QString photoThumb = photo.thumbUrl().value_or(QString());
        if (!photoThumb.isEmpty() && photoThumb != photo.imageUrl())
            return photoThumb;
    }
    return {};
}

QString ViewerPagesModel::stripUrlAt(int row) const
{
    // Unlike the placeholder, the strip accepts a picture equal to the full image, and it falls
    // back to the image URL when neither a thumbnail entry nor a record exists.
    if (row < m_thumbnailUrls.size())
        return m_thumbnailUrls.at(row);
    if (row < m_photos.size())
        return m_photos.at(row).thumbOrImageUrl();
    return m_imageUrls.value(row);
}

int ViewerPagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ViewerPagesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case ImageUrlRole:
        return m_imageUrls.at(index.row());
    case PlaceholderUrlRole:
        return placeholderUrlAt(index.row());
    case StripUrlRole:
        return stripUrlAt(index.row());
    case AspectRatioRole: {
        // Width over height from the record; 0 when the record does not say.
        if (index.row() >= m_photos.size())
            return 0.0;
        const PhotoModel &photo = m_photos.at(index.row());
        if (!photo.width() || !photo.height() || *photo.height() <= 0)
            return 0.0;
        // Both sides are converted before dividing, so 1920 by 1080 gives about 1.78 and not the
        // integer 1.
        return double(*photo.width()) / double(*photo.height());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ViewerPagesModel::roleNames() const
{
    return {{ImageUrlRole, "imageUrl"},
            {PlaceholderUrlRole, "placeholderUrl"},
            {StripUrlRole, "stripUrl"},
            {AspectRatioRole, "aspectRatio"}};
}

FullScreenViewerController::FullScreenViewerController(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    m_pages.reset(m_inputs.imageUrls, m_inputs.thumbnailUrls, m_inputs.photos);
    // An index of 9 with 4 pages opens page 3. The inner max keeps the upper bound at 0 for an
    // empty list, because std::clamp requires its low bound not to exceed the high one.
    m_currentIndex = std::clamp(m_inputs.initialIndex, 0, std::max(0, count() - 1));
    if (AdService::instance().shouldTrackViews(m_inputs.showAdsEnabled)) {
        m_adTracker = new InterstitialAdTracker(this);
        qCDebug(lcViewer) << "[Viewer] InterstitialAdTracker created";
    } else {
        qCDebug(lcViewer) << "[Viewer] InterstitialAdTracker NOT created, skipping ads";
    }
    m_removalTimer.setSingleShot(true);
    m_removalTimer.setInterval(kRemovalAnimationMs);
    connect(&m_removalTimer, &QTimer::timeout, this, &FullScreenViewerController::finishRemoval);
}

FullScreenViewerController::~FullScreenViewerController()
{
    // Covers a viewer destroyed without close(). The tracker is a child object, so it still exists
    // here and is deleted later by the QObject destructor.
    if (m_adTracker)
        m_adTracker->cancelTimer();
}

void FullScreenViewerController::start()
{
    if (m_adTracker)
        m_adTracker->onPageDisplayed();
    precacheNeighbours(m_currentIndex);
    maybeLoadMore(m_currentIndex).detach();
}

void FullScreenViewerController::setCurrentIndex(int index)
{
    // The index stays fixed during a removal because finishRemoval() sets it from the row saved at
    // the start. The range check also makes next() on the last page and previous() on the first do
    // nothing.
    if (m_isRemoving || index == m_currentIndex || index < 0 || index >= count())
        return;
    pageChanged(index);
}

void FullScreenViewerController::pageChanged(int index)
{
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
    Q_EMIT changed();
    maybeLoadMore(index).detach();
    precacheNeighbours(index);
    if (m_adTracker) {
        m_adTracker->onPageChanged();
        m_adTracker->onPageDisplayed();
    }
}

void FullScreenViewerController::stripItemShown(int index)
{
    maybeLoadMore(index).detach();
}

void FullScreenViewerController::precacheNeighbours(int index)
{
    // The order is the order of the requests: from page 4 it asks for 5, then 3, then 6.
    for (const int neighbour : {index + 1, index - 1, index + 2}) {
        if (neighbour < 0 || neighbour >= count())
            continue;
        const QString url = Helpers::getImageUrl(m_pages.imageUrls().at(neighbour));
        if (url.isEmpty())
            continue;
        const QString key = Helpers::getCacheKey(url);
        if (m_precached.contains(key))
            continue;
        // The key is recorded before the signal, so a handler that calls precacheFailed() straight
        // away still finds it to remove. Recording it afterwards would leave a failed key marked
        // as loaded.
        m_precached.insert(key);
        Q_EMIT precacheRequested(url, key);
    }
}

void FullScreenViewerController::precacheFailed(const QString &key)
{
    m_precached.remove(key);
}

OwnedTask<> FullScreenViewerController::maybeLoadMore(int index)
{
    // With 20 pages, index 15 is the first that asks for more; with five pages or fewer, even
    // index 0 does. m_isLoadingMore lets one request run at a time, though both paging and the
    // strip call this.
    if (m_isLoadingMore || m_noMore || index < count() - kLoadMoreThreshold || !m_inputs.onLoadMore)
        co_return;
    m_isLoadingMore = true;
    Q_EMIT changed();
    try {
        auto loading = m_inputs.onLoadMore();
        const QList<PhotoModel> all = co_await std::move(loading);
        // The viewer can close while the owner is loading, and then the pages are left as they
        // are.
        if (m_backHandled)
            co_return;
        // The owner answers its whole list, so photos already shown are filtered out by id: 20
        // known and 30 answered appends 10. An answer with nothing new sets m_noMore and ends the
        // requests for this viewer, while an exception leaves it unset so that a later page can
        // try again.
        QSet<QString> known;
        for (const PhotoModel &photo : m_pages.photos())
            known.insert(photo.photoId());
        QList<PhotoModel> fresh;
        for (const PhotoModel &photo : all) {
            if (!known.contains(photo.photoId()))
                fresh.append(photo);
        }
        if (fresh.isEmpty())
            m_noMore = true;
        else
            m_pages.append(fresh);
    } catch (const std::exception &error) {
        qCDebug(lcViewer).noquote()
            << u"[Viewer] onLoadMore failed: "_s + QString::fromUtf8(error.what());
    }
    m_isLoadingMore = false;
    Q_EMIT changed();
}

std::optional<PhotoModel> FullScreenViewerController::currentPhoto() const
{
    // Also empty for a page without a photo record. The flag getters then answer false and the
    // actions return without doing anything.
    if (!hasActions() || m_currentIndex >= m_pages.photos().size())
        return std::nullopt;
    return m_pages.photos().at(m_currentIndex);
}

QString FullScreenViewerController::counterText() const
{
    // The index is zero-based and the text one-based: index 0 of 12 reads "1 / 12", and an empty
    // list reads "0 / 0".
    return QString::number(count() == 0 ? 0 : m_currentIndex + 1) + u" / "_s +
           QString::number(count());
}

bool FullScreenViewerController::hasActions() const
{
    return !m_pages.photos().isEmpty() && !m_inputs.groupId.isEmpty();
}

bool FullScreenViewerController::canHidePhotos() const
{
    return !m_inputs.groupId.isEmpty() && m_inputs.canHidePhotos;
}

bool FullScreenViewerController::isFavourite() const
{
    const auto photo = currentPhoto();
    return photo && photo->isFavourite();
}

bool FullScreenViewerController::isHidden() const
{
    const auto photo = currentPhoto();
    return photo && photo->isHidden();
}

bool FullScreenViewerController::isDeleted() const
{
    const auto photo = currentPhoto();
    return photo && photo->isDeleted();
}

void FullScreenViewerController::setShowUi(bool show)
{
    if (show == m_showUi)
        return;
    m_showUi = show;
    Q_EMIT changed();
}

void FullScreenViewerController::switchFlag(GroupPhotos::Flag flag, const QString &photoId)
{
    // Not tied to the viewer: the switch completes, and the group's screens follow, after it
    // closes.
    [[maybe_unused]] auto switching =
        GroupPhotos::instance().switchFlag(flag, m_inputs.groupId, photoId);
}

void FullScreenViewerController::toggleFavourite()
{
    const auto photo = currentPhoto();
    if (!photo || m_isRemoving)
        return;
    // The model and the owner get the changed copy before the service is asked, so the new state
    // shows without waiting for the reply.
    const PhotoModel updated = photo->copyWith({.isFavourite = !photo->isFavourite()});
    m_pages.setPhoto(m_currentIndex, updated);
    if (m_inputs.onPhotoUpdated)
        m_inputs.onPhotoUpdated(updated);
    switchFlag(GroupPhotos::Flag::favourite, updated.photoId());
    Q_EMIT changed();
}

void FullScreenViewerController::toggleHidden()
{
    const auto photo = currentPhoto();
    if (!photo || m_isRemoving || !canHidePhotos())
        return;
    // photo is a copy taken before the switch, so the toast below judges the old state: a photo
    // that was hidden reports "Photo unhidden". In both directions the photo leaves this viewer.
    switchFlag(GroupPhotos::Flag::hidden, photo->photoId());
    if (m_inputs.onPhotoRemoved)
        m_inputs.onPhotoRemoved(photo->photoId());
    AppToast::success(photo->isHidden() ? u"Photo unhidden"_s : u"Photo hidden from the group"_s);
    removeCurrentPhotoAndAdvance();
}

void FullScreenViewerController::requestDelete()
{
    const auto photo = currentPhoto();
    if (!photo || m_isRemoving || !canHidePhotos())
        return;
    if (photo->isDeleted())
        deleteOrRestore();
    else
        Q_EMIT deleteConfirmationRequested();
}

void FullScreenViewerController::confirmDelete()
{
    deleteOrRestore();
}

void FullScreenViewerController::deleteOrRestore()
{
    // The checks of requestDelete() are repeated because confirmDelete() arrives as a separate
    // call and may come after the state has changed.
    const auto photo = currentPhoto();
    if (!photo || m_isRemoving || !canHidePhotos())
        return;
    switchFlag(GroupPhotos::Flag::deleted, photo->photoId());
    if (m_inputs.onPhotoRemoved)
        m_inputs.onPhotoRemoved(photo->photoId());
    AppToast::success(photo->isDeleted() ? u"Photo restored"_s : u"Photo moved to Deleted"_s);
    removeCurrentPhotoAndAdvance();
}

void FullScreenViewerController::removeCurrentPhotoAndAdvance()
{
    if (m_isRemoving || count() == 0)
        return;
    // The only page has no neighbour to animate to, so the viewer closes instead.
    if (count() == 1) {
        close();
        return;
    }
    m_isRemoving = true;
    // The row is saved now because the timer acts later. Of 5 pages, removing page 2 moves the
    // view to 3, and removing the last page, 4, moves it back to 3.
    m_removalIndex = m_currentIndex;
    m_removalHasNext = m_currentIndex < count() - 1;
    m_removalTarget = m_removalHasNext ? m_currentIndex + 1 : m_currentIndex - 1;
    Q_EMIT changed();
    Q_EMIT removalStarted(m_removalTarget);
    m_removalTimer.start();
}

void FullScreenViewerController::finishRemoval()
{
    // A viewer closed during the animation keeps its rows; only the flag is reset and the signals
    // sent. Otherwise, with page 2 of 5 removed, the old page 3 is now at index 2, and with page 4
    // removed the index becomes 3.
    if (!m_backHandled) {
        m_pages.removeAt(m_removalIndex);
        // After the removal the next photo sits where the removed one was.
        m_currentIndex = m_removalHasNext ? m_removalIndex : m_removalIndex - 1;
    }
    m_isRemoving = false;
    Q_EMIT currentIndexChanged();
    Q_EMIT changed();
    if (m_backHandled)
        return;
    precacheNeighbours(m_currentIndex);
    maybeLoadMore(m_currentIndex).detach();
}

void FullScreenViewerController::close()
{
    if (m_backHandled)
        return;
    // Set before anything else, so a second request to close returns at once and a pending load or
    // removal sees that the viewer is done.
    m_backHandled = true;
    if (m_adTracker) {
        m_adTracker->cancelTimer();
        // A given adGroupId wins even when it is empty, which then means no ad. Only an absent one
        // falls back to the group of the current photo.
        QString groupId = m_inputs.adGroupId.value_or(QString());
        if (!m_inputs.adGroupId && !m_pages.photos().isEmpty())
            groupId = m_pages.photos().value(m_currentIndex).groupId();
        if (!groupId.isEmpty()) {
            qCDebug(lcViewer) << "[Viewer] closing after" << m_adTracker->qualifiedViews()
                              << "qualified views";
            // Not awaited: the page closes at once; the ad, if any, follows.
            [[maybe_unused]] auto ad =
                AdService::instance().onViewerClosed(m_adTracker->qualifiedViews(), groupId);
        }
    }
    Q_EMIT closeRequested();
}

double FullScreenViewerController::stripOffsetFor(int index, double stripWidth, double maxOffset)
{
    // Puts the middle of the thumbnail at the middle of the strip. For index 10 and a width of 300
    // this is 6 + 294 - 150 + 14.7 = 164.7; index 0 gives -129.3, which the clamp raises to 0.
    const double target =
        kStripInset + index * kFilmItemExtent - stripWidth / 2.0 + kFilmItemExtent / 2.0;
    return std::clamp(target, 0.0, std::max(0.0, maxOffset));
}

int FullScreenViewerController::stripIndexAt(double offset, double stripWidth) const
{
    // Thumbnail i spans [inset + i·extent, inset + (i + 1)·extent]; the one under the strip's
    // centre is the one whose middle is nearest it, so a centred strip reads back its own page.
    const double centre =
        (offset + stripWidth / 2.0 - kStripInset - kFilmItemExtent / 2.0) / kFilmItemExtent;
    // The inverse of stripOffsetFor(): offset 164.7 with width 300 gives 294 / 29.4 = 10. Offsets
    // scrolled past either end are clamped to the first or last page, and an empty list gives 0.
    const int index = int(std::lround(centre));
    return std::clamp(index, 0, std::max(0, count() - 1));
}
