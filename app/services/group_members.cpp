#include "services/group_members.h"

#include "models/row_reader.h"
#include "services/supabase_service.h"
#include "services/user_groups.h"
#include "utils/app_exception.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

GroupMembers &GroupMembers::instance()
{
    static auto *shared = new GroupMembers;
    return *shared;
}

bool GroupMembers::canRemove(const QString &callerAccess, const MemberModel &member,
                             const QString &selfUserId)
{
    if (member.accessLevel() == MemberAccessLevel::owner)
        return false;
    if (!selfUserId.isEmpty() && member.userId() == selfUserId)
        return false;
    if (callerAccess == u"owner"_s)
        return true;
    return callerAccess == u"full"_s && member.accessLevel() == MemberAccessLevel::view;
}

bool GroupMembers::canChangeAccessOf(const QString &callerAccess, const MemberModel &member)
{
    return callerAccess == u"owner"_s && member.accessLevel() != MemberAccessLevel::owner;
}

QCoro::Task<std::optional<GroupMembersPreview>>
GroupMembers::fetchPreview(QString groupId, supabase::CancelToken cancel)
{
    auto call = SupabaseService::instance().rpc(u"get_group_members_preview"_s,
                                                {{u"p_group_id"_s, groupId}}, std::move(cancel));
    const QJsonValue reply = co_await std::move(call);
    if (!reply.isObject())
        co_return std::nullopt;
    co_return GroupMembersPreview::fromJson(reply.toObject());
}

QCoro::Task<GroupMembers::Page> GroupMembers::fetchPage(QString groupId, QString query, int offset,
                                                        supabase::CancelToken cancel)
{
    const QString trimmed = query.trimmed();
    auto call = SupabaseService::instance().rpc(
        u"get_group_members_all"_s,
        {{u"p_group_id"_s, groupId},
         {u"p_search_query"_s, trimmed.isEmpty() ? QJsonValue() : QJsonValue(trimmed)},
         {u"p_limit"_s, kPageSize},
         {u"p_offset"_s, qMax(0, offset)}},
        std::move(cancel));
    const QJsonValue reply = co_await std::move(call);
    if (!reply.isObject())
        throw AppException(u"Unexpected response from server"_s);
    const RowReader row(reply.toObject(), "members page");
    Page page;
    page.members = recordsFromJson<MemberModel>(row.value(u"members"_s));
    page.totalCount = row.integer(u"total_count"_s, int(page.members.size()));
    page.viewCount = row.integer(u"view_count"_s, 0);
    page.hasMore = row.value(u"has_more"_s) == QJsonValue(true);
    co_return page;
}

QCoro::Task<> GroupMembers::changeAccess(QString groupId, QString memberId, MemberAccessLevel level)
{
    auto call = SupabaseService::instance().rpc(
        u"change_member_access_level"_s,
        {{u"p_member_id"_s, memberId}, {u"p_access_level"_s, memberAccessLevelText(level)}});
    co_await std::move(call);
    Q_EMIT membersChanged(groupId);
}

QCoro::Task<> GroupMembers::remove(QString groupId, QString memberId)
{
    auto call =
        SupabaseService::instance().rpc(u"remove_group_member"_s, {{u"p_member_id"_s, memberId}});
    co_await std::move(call);
    Q_EMIT membersChanged(groupId);
    // The dashboard's cards count members.
    UserGroups::instance().announceChange();
}
