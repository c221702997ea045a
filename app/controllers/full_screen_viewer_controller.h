#pragma once

#include "models/photo_model.h"
#include "services/group_photos.h"
#include "utils/owned_task.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class InterstitialAdTracker;

/// The viewer's pages: per page the full image and the small picture shown while it loads.
class ViewerPagesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the viewer")

public:
    enum Role
    {
        ImageUrlRole = Qt::UserRole + 1,
        PlaceholderUrlRole,
        StripUrlRole,
        AspectRatioRole,
    };

    explicit ViewerPagesModel(QObject *parent = nullptr);

    void reset(QStringList imageUrls, QStringList thumbnailUrls, QList<PhotoModel> photos);
    void append(const QList<PhotoModel> &photos);
    void removeAt(int row);

    [[nodiscard]] int count() const { return int(m_imageUrls.size()); }
    [[nodiscard]] const QStringList &imageUrls() const { return m_imageUrls; }
    [[nodiscard]] const QList<PhotoModel> &photos() const { return m_photos; }
    void setPhoto(int row, const PhotoModel &photo);

    /// The small picture of page `row` that differs from its full image; empty when none.
    [[nodiscard]] QString placeholderUrlAt(int row) const;
    /// The strip's picture of page `row`.
    [[nodiscard]] QString stripUrlAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_imageUrls;
    QStringList m_thumbnailUrls;
    QList<PhotoModel> m_photos;
};

/// The full-screen viewer: one photo at a time from a list handed over by its owner, paging,
/// preloading of the neighbours, loading more through the owner, and, inside a group, the
/// favourite, hide and delete actions, which change the owner's list at once and the service
/// without waiting. The view animates; this owns every decision.
class FullScreenViewerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by a photo list")
    Q_PROPERTY(ViewerPagesModel *pages READ pages CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(bool hasActions READ hasActions NOTIFY changed)
    Q_PROPERTY(bool canHidePhotos READ canHidePhotos NOTIFY changed)
    Q_PROPERTY(bool showFilmstrip READ showFilmstrip NOTIFY changed)
    Q_PROPERTY(bool showBottomArea READ showBottomArea NOTIFY changed)
    Q_PROPERTY(bool isFavourite READ isFavourite NOTIFY changed)
    Q_PROPERTY(bool isHidden READ isHidden NOTIFY changed)
    Q_PROPERTY(bool isDeleted READ isDeleted NOTIFY changed)
    Q_PROPERTY(bool showUi READ showUi WRITE setShowUi NOTIFY changed)
    Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool noMore READ noMore NOTIFY changed)
    Q_PROPERTY(int removalAnimationMs READ removalAnimationMs CONSTANT)
    Q_PROPERTY(double stripInset READ stripInset CONSTANT)
    Q_PROPERTY(double filmItemExtent READ filmItemExtent CONSTANT)

public:
    static constexpr int kRemovalAnimationMs = 260;
    /// Pages from the end at which the owner is asked for more.
    static constexpr int kLoadMoreThreshold = 5;
    /// Strip geometry in design units: inset at each end, and one thumbnail with its margins.
    static constexpr double kStripInset = 6.0;
    static constexpr double kFilmItemExtent = 29.4;

    struct Inputs
    {
        QStringList imageUrls;
        QStringList thumbnailUrls;
        int initialIndex = 0;
        QList<PhotoModel> photos;
        /// The group of the photos, whose flags the actions switch; "" offers no actions.
        QString groupId;
        /// The caller may hide and delete the group's photos.
        bool canHidePhotos = false;
        bool showAdsEnabled = false;
        std::optional<QString> adGroupId;
        std::function<void(const QString &photoId)> onPhotoRemoved;
        std::function<void(const PhotoModel &photo)> onPhotoUpdated;
        /// Loads the owner's next page and answers its whole list.
        std::function<OwnedTask<QList<PhotoModel>>()> onLoadMore;
    };

    explicit FullScreenViewerController(Inputs inputs, QObject *parent = nullptr);
    ~FullScreenViewerController() override;

    /// After the first frame: counts the first page, preloads and checks for more photos.
    Q_INVOKABLE void start();
    /// A page change by swipe, strip, key or removal; ignored while a photo is taken out.
    Q_INVOKABLE void setCurrentIndex(int index);
    Q_INVOKABLE void next() { setCurrentIndex(m_currentIndex + 1); }
    Q_INVOKABLE void previous() { setCurrentIndex(m_currentIndex - 1); }
    Q_INVOKABLE void first() { setCurrentIndex(0); }
    Q_INVOKABLE void last() { setCurrentIndex(count() - 1); }
    /// The strip built the thumbnail of page `index`: near the end, ask for more.
    Q_INVOKABLE void stripItemShown(int index);

    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void toggleHidden();
    /// "Delete" asks first (deleteConfirmationRequested); "Restore" does not.
    Q_INVOKABLE void requestDelete();
    /// The user confirmed "Delete photo?".
    Q_INVOKABLE void confirmDelete();
    /// Closes once, whatever asks (close button, Escape, a downward swipe).
    Q_INVOKABLE void close();
    /// A preload of `key` failed; a later visit tries again.
    Q_INVOKABLE void precacheFailed(const QString &key);

    /// The strip's offset that centres page `index`, within [0, maxOffset].
    Q_INVOKABLE static double stripOffsetFor(int index, double stripWidth, double maxOffset);
    /// The page whose thumbnail sits at the strip's centre, within [0, count - 1].
    Q_INVOKABLE int stripIndexAt(double offset, double stripWidth) const;

    [[nodiscard]] ViewerPagesModel *pages() { return &m_pages; }
    [[nodiscard]] int removalAnimationMs() const { return kRemovalAnimationMs; }
    [[nodiscard]] double stripInset() const { return kStripInset; }
    [[nodiscard]] double filmItemExtent() const { return kFilmItemExtent; }
    [[nodiscard]] int count() const { return m_pages.count(); }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] bool hasActions() const;
    [[nodiscard]] bool canHidePhotos() const;
    [[nodiscard]] bool showFilmstrip() const { return count() > 1; }
    [[nodiscard]] bool showBottomArea() const { return showFilmstrip() || hasActions(); }
    [[nodiscard]] bool isFavourite() const;
    [[nodiscard]] bool isHidden() const;
    [[nodiscard]] bool isDeleted() const;
    [[nodiscard]] bool showUi() const { return m_showUi; }
    void setShowUi(bool show);
    [[nodiscard]] bool isRemoving() const { return m_isRemoving; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] bool noMore() const { return m_noMore; }
    [[nodiscard]] bool isClosed() const { return m_backHandled; }
    [[nodiscard]] const QSet<QString> &precached() const { return m_precached; }
    [[nodiscard]] std::optional<PhotoModel> currentPhoto() const;
    [[nodiscard]] InterstitialAdTracker *adTracker() const { return m_adTracker; }

    OwnedTask<> maybeLoadMore(int index);

Q_SIGNALS:
    void changed();
    void currentIndexChanged();
    /// The view loads `url` into the image cache under `key` ahead of time.
    void precacheRequested(const QString &url, const QString &key);
    void deleteConfirmationRequested();
    /// A toast-free signal for the view: animate the pages to `index` while the photo goes.
    void removalStarted(int index);
    /// The viewer is done; the view closes its page.
    void closeRequested();

private:
    void switchFlag(GroupPhotos::Flag flag, const QString &photoId);
    void precacheNeighbours(int index);
    void deleteOrRestore();
    void removeCurrentPhotoAndAdvance();
    void finishRemoval();
    void pageChanged(int index);

    ViewerPagesModel m_pages;
    Inputs m_inputs;
    int m_currentIndex = 0;
    bool m_showUi = true;
    bool m_isRemoving = false;
    bool m_backHandled = false;
    bool m_isLoadingMore = false;
    bool m_noMore = false;
    QSet<QString> m_precached;
    InterstitialAdTracker *m_adTracker = nullptr;
    QTimer m_removalTimer;
    int m_removalIndex = -1;
    int m_removalTarget = -1;
    bool m_removalHasNext = false;
};
