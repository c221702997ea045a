#pragma once

#include "models/member_model.h"
#include "utils/debounced_search.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

/// The all-members screen: a group's members in pages of 20 with a search, and the caller's
/// access changes and removals, shown at once and put back when the service refuses. The caller's
/// own level decides which actions a row offers, as on the settings screen. One per open screen.
class AllMembersController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList members READ memberRows NOTIFY changed)
    Q_PROPERTY(int viewCount READ viewCount NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    explicit AllMembersController(QObject *parent = nullptr);

    /// Reads `groupId` (`groupName` is not needed) and loads the first page and the caller's level.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);
    Q_INVOKABLE void onClose();
    Q_INVOKABLE void loadMore() { loadNextPage().detach(); }
    Q_INVOKABLE void refreshMembers() { refresh().detach(); }
    Q_INVOKABLE void clearSearch() { setSearchText({}); }
    Q_INVOKABLE void promoteToFullAccess(const QString &memberId);
    Q_INVOKABLE void demoteToViewOnly(const QString &memberId);
    Q_INVOKABLE void removeMember(const QString &memberId) { removeMemberNow(memberId).detach(); }

    OwnedTask<> refresh();
    OwnedTask<> loadNextPage();
    OwnedTask<> setAccessLevel(QString memberId, MemberAccessLevel level);
    OwnedTask<> removeMemberNow(QString memberId);

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const QString &searchText() const { return m_search.text(); }
    /// Typing searches once it pauses; emptying the box shows every member again at once.
    void setSearchText(const QString &text);
    [[nodiscard]] bool loading() const { return m_loading; }
    /// A search is waiting for the pause or for its reply.
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] bool loadingMore() const { return m_loadingMore; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] const QList<MemberModel> &members() const { return m_members; }
    [[nodiscard]] QVariantList memberRows() const;
    [[nodiscard]] int viewCount() const { return m_viewCount; }
    /// "3 view-only members not shown"; "" when there are none.
    [[nodiscard]] QString footerText() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] const QString &callerAccess() const { return m_callerAccess; }

Q_SIGNALS:
    void changed();
    /// A first page (or a search's page) arrived or failed.
    void settled();

private:
    OwnedTask<> loadFirstPage(QString query);
    OwnedTask<> loadCallerAccess();
    [[nodiscard]] qsizetype indexOf(const QString &memberId) const;

    QString m_groupId;
    DebouncedSearch m_search;
    QString m_query; ///< what the rows shown answer
    /// Bumped by every new first page: replies to an older one are dropped.
    int m_generation = 0;
    bool m_loading = false;
    bool m_searching = false;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    QString m_error;
    QList<MemberModel> m_members;
    int m_viewCount = 0;
    QString m_callerAccess = QStringLiteral("view");
};
