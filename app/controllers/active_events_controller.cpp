#include "controllers/active_events_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "routes/route_return.h"
#include "services/user_groups.h"
#include "utils/error_mapper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEvents, "lumivast.events")

using namespace Qt::Literals::StringLiterals;

namespace {

/// One page of the groups the caller sees, or of those whose name is like `query` when it is not
/// empty. The service decides visibility; "%" and "_" in the query act as wildcards.
QCoro::Task<QList<GroupModel>> readPage(int page, const QString &query,
                                        supabase::CancelToken cancel)
{
    QString label;
    if (query.isEmpty())
        label = page == 0 ? u"ACTIVE_EVENTS_GROUPS"_s : u"ACTIVE_EVENTS_GROUPS_MORE"_s;
    else
        label = (page == 0 ? u"ACTIVE_EVENTS_SEARCH \""_s : u"ACTIVE_EVENTS_SEARCH_MORE \""_s) +
                query + u'"';
    return UserGroups::instance().fetchPage(query, page, ActiveEventsController::kPageSize,
                                            std::move(label), std::move(cancel));
}

} // namespace

ActiveEventsController::ActiveEventsController(QObject *parent)
    : QObject(parent)
    , m_search(this, [this](const QString &query) { performSearch(query).detach(); })
{}

void ActiveEventsController::onInit()
{
    fetchAllGroups().detach();
}

void ActiveEventsController::onClose()
{
    m_search.stop();
}

OwnedTask<> ActiveEventsController::fetchAllGroups()
{
    m_isLoading = true;
    m_error.clear();
    m_page = 0;
    m_hasMore = true;
    Q_EMIT changed();
    try {
        auto reading = readPage(0, {}, Lifetime::cancelToken(this));
        const QList<GroupModel> groups = co_await std::move(reading);
        m_hasMore = groups.size() >= kPageSize;
        m_groups.setGroups(groups);
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
    }
    m_isLoading = false;
    Q_EMIT changed();
}

void ActiveEventsController::requestMore()
{
    if (isSearchActive())
        loadMoreSearch().detach();
    else
        loadMore().detach();
}

OwnedTask<> ActiveEventsController::loadMore()
{
    if (m_isLoadingMore || !m_hasMore || isSearchActive())
        co_return;
    m_isLoadingMore = true;
    Q_EMIT changed();
    const int previousPage = m_page;
    m_page = previousPage + 1;
    try {
        auto reading = readPage(m_page, {}, Lifetime::cancelToken(this));
        const QList<GroupModel> groups = co_await std::move(reading);
        m_groups.append(groups);
        m_hasMore = groups.size() >= kPageSize;
    } catch (const std::exception &error) {
        // Silent: the next scroll near the end asks for the same page again.
        qCDebug(lcEvents).noquote()
            << u"[Events] loadMore failed: "_s + QString::fromUtf8(error.what());
        m_page = previousPage;
    }
    m_isLoadingMore = false;
    Q_EMIT changed();
}

void ActiveEventsController::onSearchChanged(const QString &text)
{
    m_search.setText(text);
    if (!m_search.isActive()) {
        resetSearchState();
        Q_EMIT changed();
        return;
    }
    m_isSearching = true;
    Q_EMIT changed();
}

OwnedTask<> ActiveEventsController::performSearch(QString query)
{
    m_searchPage = 0;
    m_searchHasMore = true;
    m_searchError.clear();
    try {
        auto reading = readPage(0, query, Lifetime::cancelToken(this));
        const QList<GroupModel> groups = co_await std::move(reading);
        if (m_search.isCurrent(query)) {
            m_searchResults.setGroups(groups);
            m_searchHasMore = groups.size() >= kPageSize;
        }
    } catch (const std::exception &error) {
        if (m_search.isCurrent(query)) {
            m_searchError = ErrorMapper::friendly(error);
            m_searchResults.setGroups({});
        }
    }
    m_isSearching = false;
    Q_EMIT changed();
}

OwnedTask<> ActiveEventsController::loadMoreSearch()
{
    if (m_isLoadingMoreSearch || !m_searchHasMore || !isSearchActive())
        co_return;
    m_isLoadingMoreSearch = true;
    Q_EMIT changed();
    const QString query = m_search.query();
    const int previousPage = m_searchPage;
    m_searchPage = previousPage + 1;
    try {
        auto reading = readPage(m_searchPage, query, Lifetime::cancelToken(this));
        const QList<GroupModel> groups = co_await std::move(reading);
        // Rows for a query the user has since changed belong to no list.
        if (m_search.isCurrent(query)) {
            m_searchResults.append(groups);
            m_searchHasMore = groups.size() >= kPageSize;
        }
    } catch (const std::exception &error) {
        qCDebug(lcEvents).noquote()
            << u"[Events] loadMoreSearch failed: "_s + QString::fromUtf8(error.what());
        m_searchPage = previousPage;
    }
    m_isLoadingMoreSearch = false;
    Q_EMIT changed();
}

void ActiveEventsController::clearSearch()
{
    m_search.clear();
    resetSearchState();
    Q_EMIT changed();
}

void ActiveEventsController::resetSearchState()
{
    m_searchResults.setGroups({});
    m_isSearching = false;
    m_isLoadingMoreSearch = false;
    m_searchError.clear();
    m_searchHasMore = true;
    m_searchPage = 0;
}

OwnedTask<> ActiveEventsController::pullRefresh()
{
    if (isSearchActive()) {
        performSearch(m_search.query()).detach();
        co_return;
    }
    auto fetching = fetchAllGroups();
    co_await fetching;
}

OwnedTask<> ActiveEventsController::softRefresh()
{
    const QString query = m_search.query();
    try {
        auto reading = readPage(0, query, Lifetime::cancelToken(this));
        const QList<GroupModel> groups = co_await std::move(reading);
        if (query.isEmpty()) {
            m_groups.setGroups(groups);
            m_hasMore = groups.size() >= kPageSize;
        } else if (m_search.isCurrent(query)) {
            m_searchResults.setGroups(groups);
            m_searchHasMore = groups.size() >= kPageSize;
        }
    } catch (const std::exception &error) {
        qCDebug(lcEvents).noquote()
            << u"[Events] softRefresh failed: "_s + QString::fromUtf8(error.what());
    }
    Q_EMIT changed();
}

void ActiveEventsController::openGroup(const QString &groupId)
{
    Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
    // Back from the group, whoever shows the groups reloads quietly (the dashboard, when open)
    // before this list does: the group may have changed at the service meanwhile.
    RouteReturn::watch(this, [this] {
        UserGroups::instance().announceChange();
        softRefresh().detach();
    });
}
