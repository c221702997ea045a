#pragma once

#include "models/photo_list_model.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

class FullScreenViewerController;

/// What the section list and the folder list share: pages of forty photos, near-end loading, the
/// grid's place kept across column changes, and the viewer opened on the list.
class PagedPhotoListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A section or folder list")
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(PhotoListModel *photos READ photos CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// The first photo the grid shows; the grid returns to it after a column change.
    Q_PROPERTY(int scrollIndex READ scrollIndex WRITE setScrollIndex NOTIFY scrollIndexChanged)
    Q_PROPERTY(FullScreenViewerController *viewer READ viewer NOTIFY viewerChanged)

public:
    static constexpr int kPageSize = 40;
    /// Cells from the end at which the next page is asked for.
    static constexpr int kNearEnd = 5;

    explicit PagedPhotoListController(QObject *parent = nullptr);

    /// Reads the route arguments and loads the first page.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);
    Q_INVOKABLE void onClose();
    Q_INVOKABLE void refresh() { reload().detach(); }
    /// The grid built the cell of photo `index`: near the end, the next page follows the frame.
    Q_INVOKABLE void cellShown(int index);
    /// Opens the viewer at photo `index` (viewerChanged).
    Q_INVOKABLE void openFullScreen(int index);
    /// The view has closed the viewer: it is released.
    Q_INVOKABLE void releaseViewer();

    OwnedTask<> reload();
    OwnedTask<> loadMore();
    /// The viewer's "load more": the next page when there may be one, then the whole list.
    OwnedTask<QList<PhotoModel>> loadMoreForViewer();

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] PhotoListModel *photos() { return &m_photos; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] int scrollIndex() const { return m_scrollIndex; }
    void setScrollIndex(int index);
    [[nodiscard]] FullScreenViewerController *viewer() const;

Q_SIGNALS:
    void changed();
    void scrollIndexChanged();
    void viewerChanged();

protected:
    virtual void readArguments(const QVariantMap &routeArguments) = 0;
    /// One page at `offset`, photos as the list shows them.
    virtual QCoro::Task<QList<PhotoModel>> fetchPage(int offset, supabase::CancelToken cancel) = 0;
    /// The error shown instead of loading, when the arguments cannot name a list.
    [[nodiscard]] virtual QString missingListError() const { return {}; }
    /// "[SectionView]" or "[Folder]".
    [[nodiscard]] virtual QString logTag() const = 0;
    /// Runs after every completed first-page load.
    virtual void afterInitialLoad() {}
    /// Runs after every page that came in, first or further, with the list holding it.
    virtual void pageArrived() {}
    QString m_groupId;

private:
    PhotoListModel m_photos;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    QString m_error;
    int m_scrollIndex = 0;
    bool m_loadMoreScheduled = false;
    QPointer<FullScreenViewerController> m_viewer;
};
