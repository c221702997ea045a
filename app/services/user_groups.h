#pragma once

#include "models/group_model.h"
#include "models/member_model.h"
#include "utils/shared_result.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

/// The groups of the signed-in user: the list, a search or a page of it, one group with its
/// members, joining, creating and deleting. The one place that reads the `groups` table; it holds
/// the last list and the last group page of each group, and says when they change. Failures are
/// thrown on unchanged: each caller states its policy. UI thread only.
class UserGroups final : public QObject
{
    Q_OBJECT

public:
    /// What the group page shows in its frame and body, read once for both.
    struct GroupPage
    {
        GroupModel group;
        QList<MemberModel> members;
        /// The caller's own membership, read by itself: its failure (no row for a non-member)
        /// fails only what needs it.
        std::optional<MemberModel> member;
        std::exception_ptr memberError;

        /// The caller's membership; rethrows the failure that kept it from being read.
        [[nodiscard]] MemberModel memberOrThrow() const;
    };
    using GroupPageLoad = std::shared_ptr<SharedResult<GroupPage>>;

    /// How long a fresh read stays on offer to the page body that opens with it.
    static constexpr int kPageShareMs = 2000;

    struct Joined
    {
        QString groupId;
        QString name; ///< "" when the service did not name it
    };

    [[nodiscard]] static UserGroups &instance();

    /// Every group the caller sees, newest update first and never-updated last; kept as
    /// `groups()`.
    [[nodiscard]] QCoro::Task<QList<GroupModel>> fetchAll(QString label,
                                                          supabase::CancelToken cancel);
    /// The groups whose name is like `query` (empty: all; "%" and "_" stay wildcards), in the
    /// same order; only page `page` of `pageSize` when `pageSize` is positive.
    [[nodiscard]] QCoro::Task<QList<GroupModel>>
    fetchPage(QString query, int page, int pageSize, QString label, supabase::CancelToken cancel);
    /// One group row with its folders, under "CLUSTER_GROUP <id>" unless `label` says otherwise;
    /// replaces the held one.
    [[nodiscard]] QCoro::Task<GroupModel> fetchGroup(QString groupId, supabase::CancelToken cancel,
                                                     QString label = {});

    /// The group with its members and the caller's membership. A load already running for the
    /// group is shared. With `mayReuse`, a fresh read (one asked for without `mayReuse`, as the
    /// page's frame does) that finished within kPageShareMs is taken too, once: that is the page
    /// body opening right after its frame. Await the answer: `co_await *load`.
    [[nodiscard]] GroupPageLoad loadGroupPage(const QString &groupId, bool mayReuse);

    /// Joins with an invite code; announces the change. Throws the service's refusal.
    [[nodiscard]] QCoro::Task<Joined> join(QString code,
                                           std::optional<supabase::CancelToken> cancel);
    /// Creates a group; answers its id, none when the answer carries no id. The caller announces
    /// the change once the group is complete (its picture).
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    create(QString name, QString description, bool showAds, supabase::CancelToken cancel);
    /// Asks the service to delete the group; answers its reply and announces the change when the
    /// reply says it succeeded.
    [[nodiscard]] QCoro::Task<QJsonObject> remove(QString groupId);

    /// Renames the group (the owner only; the service checks the name again). Answers the updated
    /// record, none when the reply carries none; a record is held and announced.
    [[nodiscard]] QCoro::Task<std::optional<GroupModel>> rename(QString groupId, QString name,
                                                                supabase::CancelToken cancel);
    /// Posts `path` as the group's picture; answers and announces as `rename`. The caller checks
    /// the file first (GroupAvatar::check).
    [[nodiscard]] QCoro::Task<std::optional<GroupModel>>
    replaceAvatar(QString groupId, QString path, supabase::CancelToken cancel);
    /// Switches ads in the group on or off; announces the change.
    [[nodiscard]] QCoro::Task<> setShowAds(QString groupId, bool showAds);

    /// Photos of the group that are not deleted; none when the reply does not say.
    [[nodiscard]] QCoro::Task<std::optional<int>> fetchPhotoCount(QString groupId);
    /// The group's ad earnings not yet settled and already settled, in photos; zeros without a
    /// row (only the owner reads them).
    [[nodiscard]] QCoro::Task<std::pair<int, int>> fetchAdEarnings(QString groupId,
                                                                   supabase::CancelToken cancel);

    /// Says that the user's groups changed at the service (a join, a new group, new photos).
    void announceChange() { Q_EMIT groupsChanged(); }

    /// The last full list read.
    [[nodiscard]] const QList<GroupModel> &groups() const { return m_groups; }
    /// The held record of a group: from its last page load or the last list.
    [[nodiscard]] std::optional<GroupModel> group(const QString &groupId) const;
    /// The caller's own membership in a group, from its last page load.
    [[nodiscard]] std::optional<MemberModel> membership(const QString &groupId) const;

Q_SIGNALS:
    /// The user's groups changed at the service; whoever shows them reloads.
    void groupsChanged();
    /// The held record or members of one group were replaced by a newer read.
    void groupChanged(const QString &groupId);

private:
    UserGroups();
    QCoro::Task<> readGroupPage(QString groupId, GroupPageLoad load);
    std::optional<GroupModel> adoptUpdate(const QString &groupId, const QJsonObject &reply);
    void clear();

    QList<GroupModel> m_groups;
    QHash<QString, GroupModel> m_groupById;
    QHash<QString, MemberModel> m_membershipByGroup;
    struct PageLoadEntry
    {
        GroupPageLoad load;
        bool onOffer = false; ///< a fresh read not yet taken by a page body
    };
    QHash<QString, PageLoadEntry> m_pageLoads; ///< by user and group
};
