#pragma once

#include "models/event_list_model.h"
#include "utils/debounced_search.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The event list: the groups the signed-in user can see, newest update first, ten at a time,
/// with its own paged name search.
class ActiveEventsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EventListModel *groups READ groups CONSTANT)
    Q_PROPERTY(EventListModel *searchResults READ searchResults CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(bool isLoadingMoreSearch READ isLoadingMoreSearch NOTIFY changed)
    Q_PROPERTY(QString searchError READ searchError NOTIFY changed)
    Q_PROPERTY(bool searchHasMore READ searchHasMore NOTIFY changed)
    Q_PROPERTY(bool isSearchActive READ isSearchActive NOTIFY changed)

public:
    static constexpr int kPageSize = 10;
    static constexpr int kSearchDebounceMs = DebouncedSearch::kDelayMs;

    explicit ActiveEventsController(QObject *parent = nullptr);

    Q_INVOKABLE void onInit();
    Q_INVOKABLE void onClose();

    OwnedTask<> fetchAllGroups();
    OwnedTask<> loadMore();
    OwnedTask<> loadMoreSearch();
    OwnedTask<> performSearch(QString query);
    OwnedTask<> pullRefresh();
    OwnedTask<> softRefresh();

    Q_INVOKABLE void retry() { fetchAllGroups().detach(); }
    Q_INVOKABLE void requestMore();
    Q_INVOKABLE void refresh() { pullRefresh().detach(); }
    Q_INVOKABLE void onSearchChanged(const QString &text);
    Q_INVOKABLE void clearSearch();
    /// Opens the group page; coming back reloads the dashboard and this list quietly.
    Q_INVOKABLE void openGroup(const QString &groupId);

    [[nodiscard]] EventListModel *groups() { return &m_groups; }
    [[nodiscard]] EventListModel *searchResults() { return &m_searchResults; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] int page() const { return m_page; }
    [[nodiscard]] const QString &searchQuery() const { return m_search.text(); }
    [[nodiscard]] bool isSearching() const { return m_isSearching; }
    [[nodiscard]] bool isLoadingMoreSearch() const { return m_isLoadingMoreSearch; }
    [[nodiscard]] const QString &searchError() const { return m_searchError; }
    [[nodiscard]] bool searchHasMore() const { return m_searchHasMore; }
    [[nodiscard]] int searchPage() const { return m_searchPage; }
    [[nodiscard]] bool isSearchActive() const { return m_search.isActive(); }

Q_SIGNALS:
    void changed();

private:
    void resetSearchState();

    EventListModel m_groups;
    EventListModel m_searchResults;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    QString m_error;
    bool m_hasMore = true;
    int m_page = 0;
    DebouncedSearch m_search;
    bool m_isSearching = false;
    bool m_isLoadingMoreSearch = false;
    QString m_searchError;
    bool m_searchHasMore = true;
    int m_searchPage = 0;
};
