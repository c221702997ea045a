#pragma once

#include "models/group_members_preview.h"
#include "models/member_model.h"

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// The members of a group: the preview the settings screen shows, pages of the full list with a
/// search, access changes and removals. The one place that calls the member procedures; it says
/// when a group's members change so every screen showing them reloads. Reads throw on unchanged:
/// each caller states its policy. UI thread only.
class GroupMembers final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    /// One page of the full member list.
    struct Page
    {
        QList<MemberModel> members;
        int totalCount = 0; ///< members matching the search
        int viewCount = 0;  ///< view-only members of the whole group
        bool hasMore = false;
    };

    [[nodiscard]] static GroupMembers &instance();

    /// Who may remove `member`: never the owner nor oneself; the owner anyone else; a full member
    /// only view-only members. `callerAccess` is "owner", "full" or "view".
    [[nodiscard]] static bool canRemove(const QString &callerAccess, const MemberModel &member,
                                        const QString &selfUserId);
    /// Only the owner changes access levels, and never their own.
    [[nodiscard]] static bool canChangeAccessOf(const QString &callerAccess,
                                                const MemberModel &member);

    /// The first members (the service sends at most five) with the counts and the caller's own
    /// level; none when the reply is not a map.
    [[nodiscard]] QCoro::Task<std::optional<GroupMembersPreview>>
    fetchPreview(QString groupId, supabase::CancelToken cancel);
    /// `kPageSize` members from `offset` (members loaded so far, so a removal in between skips
    /// nobody) whose name, or for managers phone or email, holds `query` (empty: all).
    [[nodiscard]] QCoro::Task<Page> fetchPage(QString groupId, QString query, int offset,
                                              supabase::CancelToken cancel);

    /// Sets a member's level ("full" or "view"); announces the change. Throws the refusal.
    [[nodiscard]] QCoro::Task<> changeAccess(QString groupId, QString memberId,
                                             MemberAccessLevel level);
    /// Removes a member; announces the change. Throws the refusal.
    [[nodiscard]] QCoro::Task<> remove(QString groupId, QString memberId);

Q_SIGNALS:
    /// The members of `groupId` changed at the service (a level or a removal).
    void membersChanged(const QString &groupId);

private:
    GroupMembers() = default;
};
