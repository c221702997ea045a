/*
 * Reads and changes the user's groups at the service and keeps the last results in memory for
 * synchronous lookups. The reads and calls suspend on SupabaseService or GroupAvatar and store a
 * result only after the reply has arrived, so a failed request leaves the held data as it was. A
 * group page goes through loadGroupPage, which shares one load between callers, and readGroupPage,
 * which fills it. groupChanged reports a new record of one group, while groupsChanged tells lists
 * to reload. Sign-out empties everything held.
 */
#include "services/user_groups.h"

#include "services/group_avatar.h"
#include "services/supabase_service.h"
#include "utils/app_exception.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kGroups = u"groups"_s;

/// Held page data belongs to the user who read it: tests and account switches sign in anew without
/// a sign-out in between.
QString pageKey(const QString &groupId)
{
    // User "u1" and group "g7" give "u1/g7"; without a session the user part is empty and the key
    // is "/g7".
    return SupabaseService::instance().userId().value_or(QString()) + u'/' + groupId;
}

QList<GroupModel> groupsFrom(const QList<QJsonObject> &rows)
{
    QList<GroupModel> groups;
    groups.reserve(rows.size());
    for (const QJsonObject &row : rows)
        groups.append(GroupModel::fromJson(row));
    return groups;
}

} // namespace

// readGroupPage sets either member or memberError before it hands a page out, so the dereference
// needs no further check. A default-constructed page has neither and must not be asked.
MemberModel UserGroups::GroupPage::memberOrThrow() const
{
    if (memberError)
        std::rethrow_exception(memberError);
    return *member;
}

UserGroups &UserGroups::instance()
{
    // Never deleted, so no destructor runs at exit while other static objects are going away.
    static auto *shared = new UserGroups;
    return *shared;
}

UserGroups::UserGroups()
{
    // What one user's groups were must not show in the next session.
    connect(&SupabaseService::instance(), &SupabaseService::authStateChanged, this,
            [this](supabase::Auth::Event event) {
                if (event == supabase::Auth::Event::SignedOut)
                    clear();
            });
}

// Emits no signal. A page load still running finds its entry gone when it ends, so it answers its
// waiters but puts nothing back into the emptied caches.
void UserGroups::clear()
{
    m_groups.clear();
    m_groupById.clear();
    m_membershipByGroup.clear();
    m_pageLoads.clear();
}

QCoro::Task<QList<GroupModel>> UserGroups::fetchAll(QString label, supabase::CancelToken cancel)
{
    // Page size 0 switches the range off and the empty query switches the name filter off, so the
    // whole list comes back.
    auto reading = fetchPage({}, 0, 0, std::move(label), std::move(cancel));
    QList<GroupModel> groups = co_await std::move(reading);
    m_groups = groups;
    for (const GroupModel &group : std::as_const(m_groups))
        m_groupById.insert(group.groupId(), group);
    co_return groups;
}

QCoro::Task<QList<GroupModel>> UserGroups::fetchPage(QString query, int page, int pageSize,
                                                     QString label, supabase::CancelToken cancel)
{
    auto &gateway = SupabaseService::instance();
    auto request = gateway.from(kGroups);
    if (!query.isEmpty())
        request.ilike(u"name"_s, u'%' + query + u'%');
    request.order(u"updated_at"_s, false, false);
    // The range includes both ends, hence the minus one: page 2 of size 20 asks for rows 40 to 59.
    if (pageSize > 0)
        request.range(page * pageSize, page * pageSize + pageSize - 1);
    request.cancelWith(std::move(cancel));
    auto reading = gateway.execute(std::move(request), std::move(label));
    const QList<QJsonObject> rows = co_await std::move(reading);
    co_return groupsFrom(rows);
}

QCoro::Task<GroupModel> UserGroups::fetchGroup(QString groupId, supabase::CancelToken cancel,
                                               QString label)
{
    auto &gateway = SupabaseService::instance();
    auto request = gateway.from(kGroups, u"*, group_folders(*)"_s);
    request.eq(u"group_id"_s, groupId).cancelWith(std::move(cancel));
    auto reading = gateway.executeSingle(std::move(request),
                                         label.isEmpty() ? u"CLUSTER_GROUP "_s + groupId : label);
    const QJsonObject row = co_await std::move(reading);
    GroupModel group = GroupModel::fromJson(row);
    m_groupById.insert(groupId, group);
    Q_EMIT groupChanged(groupId);
    co_return group;
}

// A call without mayReuse starts a load that is on offer; the first call with mayReuse takes the
// offer, even while the load is still running. Say the frame's read ends at 0 ms: a body asking at
// 500 ms gets that result, a second body at 800 ms finds the offer gone and starts a new load. A
// running load is shared with every caller, whatever mayReuse says.
UserGroups::GroupPageLoad UserGroups::loadGroupPage(const QString &groupId, bool mayReuse)
{
    const QString key = pageKey(groupId);
    if (const auto found = m_pageLoads.find(key); found != m_pageLoads.end() && found->load) {
        const bool offered = mayReuse && found->onOffer;
        if (mayReuse)
            found->onOffer = false;
        if (!found->load->isDone() || (offered && found->load->ageMs() < kPageShareMs))
            return found->load;
    }
    auto load = std::make_shared<SharedResult<GroupPage>>();
    // The entry must be in place before the read starts, because readGroupPage compares its load
    // with this entry to decide whether it may update the caches.
    m_pageLoads.insert(key, {load, !mayReuse});
    // The task starts running at the call and goes on after its handle is dropped. It holds its
    // own reference to the load, so the result survives even if the caller lets go.
    [[maybe_unused]] auto reading = readGroupPage(groupId, load);
    return load;
}

QCoro::Task<> UserGroups::readGroupPage(QString groupId, GroupPageLoad load)
{
    auto &gateway = SupabaseService::instance();
    const std::optional<QString> userId = gateway.userId();
    if (!userId) {
        load->setError(std::make_exception_ptr(AppException(u"Not authenticated"_s)));
        co_return;
    }
    auto groupRequest = gateway.from(kGroups, u"*, members(*), group_folders(*)"_s);
    groupRequest.eq(u"group_id"_s, groupId).limit(1);
    auto memberRequest = gateway.from(u"members"_s);
    memberRequest.eq(u"group_id"_s, groupId).eq(u"user_id"_s, *userId).limit(1);
    // Both at once; each is asked for exactly once however many screens wait.
    auto groupReading =
        gateway.executeSingle(std::move(groupRequest), u"GROUP_DETAIL "_s + groupId);
    auto memberReading =
        gateway.executeSingle(std::move(memberRequest), u"CLUSTER_MEMBER "_s + groupId);

    GroupPage page;
    std::exception_ptr groupError;
    // Each failure is caught by itself, so the member read is still awaited when the group read
    // fails, and a missing membership does not spoil the group.
    try {
        const QJsonObject row = co_await std::move(groupReading);
        page.group = GroupModel::fromJson(row);
        for (const QJsonValue member : row.value(u"members"_s).toArray())
            page.members.append(MemberModel::fromJson(member.toObject()));
    } catch (...) {
        groupError = std::current_exception();
    }
    try {
        const QJsonObject row = co_await std::move(memberReading);
        page.member = MemberModel::fromJson(row);
    } catch (...) {
        page.memberError = std::current_exception();
    }
    // A newer load of the same group (a retry) owns what is held.
    const QString key = pageKey(groupId);
    // The key is built again after the waits: if another user has signed in, or the entry was
    // cleared or removed meanwhile, the loads differ and the caches stay untouched.
    const bool current = m_pageLoads.value(key).load == load;
    if (groupError) {
        load->setError(groupError);
        co_return;
    }
    if (current) {
        m_groupById.insert(groupId, page.group);
        // Without a membership in this answer the older one is dropped, so membership() does not
        // go on reporting a state the latest load could not confirm.
        if (page.member)
            m_membershipByGroup.insert(key, *page.member);
        else
            m_membershipByGroup.remove(key);
    }
    // The caches are filled first, so a waiter that resumes here already finds the new record
    // through group().
    load->setValue(page);
    if (current)
        Q_EMIT groupChanged(groupId);
}

QCoro::Task<UserGroups::Joined> UserGroups::join(QString code,
                                                 std::optional<supabase::CancelToken> cancel)
{
    auto call = SupabaseService::instance().rpc(u"join_group"_s, {{u"p_invite_code"_s, code}},
                                                std::move(cancel));
    const QJsonValue reply = co_await std::move(call);
    Joined joined;
    // The reply is either an object with id and name or the bare id. Going through QVariant also
    // turns a numeric id into text, so 42 becomes "42".
    if (reply.isObject()) {
        joined.groupId = reply.toObject().value(u"group_id"_s).toVariant().toString();
        joined.name = reply.toObject().value(u"name"_s).toString();
    } else {
        joined.groupId = reply.toVariant().toString();
    }
    announceChange();
    co_return joined;
}

QCoro::Task<std::optional<QString>> UserGroups::create(QString name, QString description,
                                                       bool showAds, supabase::CancelToken cancel)
{
    auto call = SupabaseService::instance().rpc(
        u"create_group"_s,
        {{u"p_name"_s, name}, {u"p_description"_s, description}, {u"p_show_ads"_s, showAds}},
        std::move(cancel));
    const QJsonValue reply = co_await std::move(call);
    const QJsonValue id = reply.toObject().value(u"group_id"_s);
    // A missing, non-string or empty id counts as no id, so a caller that gets a value can use it
    // for follow-up calls.
    if (!id.isString() || id.toString().isEmpty())
        co_return std::nullopt;
    co_return id.toString();
}

QCoro::Task<std::optional<GroupModel>> UserGroups::rename(QString groupId, QString name,
                                                          supabase::CancelToken cancel)
{
    auto posting = GroupAvatar::rename(groupId, name, std::move(cancel));
    const QJsonObject reply = co_await std::move(posting);
    co_return adoptUpdate(groupId, reply);
}

QCoro::Task<std::optional<GroupModel>> UserGroups::replaceAvatar(QString groupId, QString path,
                                                                 supabase::CancelToken cancel)
{
    auto posting = GroupAvatar::upload(groupId, path, std::move(cancel));
    const QJsonObject reply = co_await std::move(posting);
    co_return adoptUpdate(groupId, reply);
}

// Shared end of rename and replaceAvatar. A reply without a "data" object changes nothing and
// emits nothing, even though the request itself went through.
std::optional<GroupModel> UserGroups::adoptUpdate(const QString &groupId, const QJsonObject &reply)
{
    const QJsonValue data = reply.value(u"data"_s);
    if (!data.isObject())
        return std::nullopt;
    GroupModel group = GroupModel::fromJson(data.toObject());
    m_groupById.insert(groupId, group);
    // Replaced in place: the list keeps its order until the next fetchAll, and a group that is not
    // in it is not added.
    for (GroupModel &held : m_groups) {
        if (held.groupId() == groupId)
            held = group;
    }
    Q_EMIT groupChanged(groupId);
    announceChange();
    return group;
}

QCoro::Task<> UserGroups::setShowAds(QString groupId, bool showAds)
{
    auto &gateway = SupabaseService::instance();
    auto request = gateway.from(kGroups);
    QJsonObject values;
    values.insert(u"show_ads"_s, showAds);
    // The filter on group_id confines the update to one row. The held record keeps its old value;
    // the announcement is what makes the lists reload.
    request.update(values).eq(u"group_id"_s, groupId);
    auto writing = gateway.execute(std::move(request), u"GROUP_SHOW_ADS "_s + groupId);
    co_await std::move(writing);
    announceChange();
}

QCoro::Task<std::optional<int>> UserGroups::fetchPhotoCount(QString groupId)
{
    auto call = SupabaseService::instance().invokeFunction(u"group-storage-stats"_s,
                                                           OrderedParams{{u"groupId"_s, groupId}});
    const QJsonObject reply = co_await std::move(call);
    // Only a missing "data" object gives none; an object without a whole-number file_count gives
    // 0.
    const QJsonValue data = reply.value(u"data"_s);
    if (!data.isObject())
        co_return std::nullopt;
    co_return data.toObject().value(u"file_count"_s).toInt(0);
}

QCoro::Task<std::pair<int, int>> UserGroups::fetchAdEarnings(QString groupId,
                                                             supabase::CancelToken cancel)
{
    auto &gateway = SupabaseService::instance();
    auto request = gateway.from(u"group_ad_earnings"_s, u"earned_credits, settled_credits"_s);
    request.eq(u"group_id"_s, groupId).limit(1).cancelWith(std::move(cancel));
    auto reading = gateway.execute(std::move(request), u"GROUP_AD_EARNINGS "_s + groupId);
    const QList<QJsonObject> rows = co_await std::move(reading);
    // Read as a list and not with executeSingle, so a group without an earnings row is an ordinary
    // empty answer and not a failure.
    if (rows.isEmpty())
        co_return std::pair{0, 0};
    const QJsonObject &row = rows.first();
    co_return std::pair{row.value(u"earned_credits"_s).toInt(0),
                        row.value(u"settled_credits"_s).toInt(0)};
}

QCoro::Task<QJsonObject> UserGroups::remove(QString groupId)
{
    auto call = SupabaseService::instance().invokeFunction(u"group-delete"_s,
                                                           OrderedParams{{u"groupId"_s, groupId}});
    const QJsonObject reply = co_await std::move(call);
    // A missing or non-boolean status counts as refusal: the held data stays, nothing is
    // announced, and the caller reads the reason from the returned reply.
    if (reply.value(u"status"_s).toBool(false)) {
        m_groupById.remove(groupId);
        m_membershipByGroup.remove(pageKey(groupId));
        m_pageLoads.remove(pageKey(groupId));
        announceChange();
    }
    co_return reply;
}

std::optional<GroupModel> UserGroups::group(const QString &groupId) const
{
    const auto found = m_groupById.constFind(groupId);
    if (found == m_groupById.cend())
        return std::nullopt;
    return *found;
}

// Looked up under the current user's key, so a membership read by another account is not found,
// whereas group() goes by the group id alone.
std::optional<MemberModel> UserGroups::membership(const QString &groupId) const
{
    const auto found = m_membershipByGroup.constFind(pageKey(groupId));
    if (found == m_membershipByGroup.cend())
        return std::nullopt;
    return *found;
}
