#include "controllers/all_members_controller.h"

#include "services/group_members.h"
#include "services/supabase_service.h"
#include "utils/app_toast.h"
#include "utils/error_mapper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAllMembers, "lumivast.groups.members")

using namespace Qt::Literals::StringLiterals;

namespace {

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

AllMembersController::AllMembersController(QObject *parent)
    : QObject(parent)
    , m_search(this, [this](const QString &query) { loadFirstPage(query).detach(); })
{}

void AllMembersController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    loadCallerAccess().detach();
    refresh().detach();
}

void AllMembersController::onClose()
{
    m_search.stop();
}

void AllMembersController::setSearchText(const QString &text)
{
    if (text == m_search.text())
        return;
    const QString before = m_search.query();
    m_search.setText(text);
    const QString query = m_search.query();
    if (query == before && query == m_query) {
        // Only spaces changed: nothing to search.
        m_search.stop();
        Q_EMIT changed();
        return;
    }
    if (query.isEmpty()) {
        // The box was emptied: every member again, without waiting.
        m_search.stop();
        loadFirstPage({}).detach();
        return;
    }
    m_searching = true;
    Q_EMIT changed();
}

OwnedTask<> AllMembersController::loadCallerAccess()
{
    try {
        auto reading =
            GroupMembers::instance().fetchPreview(m_groupId, Lifetime::cancelToken(this));
        const auto preview = co_await std::move(reading);
        if (preview) {
            m_callerAccess = preview->callerAccess();
            Q_EMIT changed();
        }
    } catch (const std::exception &error) {
        // Without it the rows offer no actions; the list itself still loads.
        qCDebug(lcAllMembers).noquote()
            << u"[AllMembers] caller access failed: "_s + failureText(error);
    }
}

OwnedTask<> AllMembersController::refresh()
{
    auto loading = loadFirstPage(m_search.query());
    co_await loading;
}

OwnedTask<> AllMembersController::loadFirstPage(QString query)
{
    const int generation = ++m_generation;
    m_query = query;
    m_members.clear();
    m_hasMore = true;
    m_loading = query.isEmpty();
    m_searching = !query.isEmpty();
    m_loadingMore = false;
    m_error.clear();
    Q_EMIT changed();
    try {
        auto reading =
            GroupMembers::instance().fetchPage(m_groupId, query, 0, Lifetime::cancelToken(this));
        const GroupMembers::Page page = co_await std::move(reading);
        if (generation != m_generation)
            co_return;
        m_members = page.members;
        m_viewCount = page.viewCount;
        m_hasMore = page.hasMore;
    } catch (const std::exception &error) {
        if (generation != m_generation)
            co_return;
        qCDebug(lcAllMembers).noquote() << u"[AllMembers] load failed: "_s + failureText(error);
        m_error = ErrorMapper::friendly(error);
        m_hasMore = false;
    }
    m_loading = false;
    m_searching = false;
    Q_EMIT changed();
    Q_EMIT settled();
}

OwnedTask<> AllMembersController::loadNextPage()
{
    if (m_loadingMore || !m_hasMore || m_loading || m_searching)
        co_return;
    const int generation = m_generation;
    m_loadingMore = true;
    Q_EMIT changed();
    try {
        // From the members loaded, so a removal since the last page skips nobody.
        auto reading = GroupMembers::instance().fetchPage(m_groupId, m_query, int(m_members.size()),
                                                          Lifetime::cancelToken(this));
        const GroupMembers::Page page = co_await std::move(reading);
        if (generation != m_generation)
            co_return;
        for (const MemberModel &member : page.members) {
            if (indexOf(member.memberId()) < 0)
                m_members.append(member);
        }
        m_viewCount = page.viewCount;
        m_hasMore = page.hasMore;
    } catch (const std::exception &error) {
        if (generation != m_generation)
            co_return;
        // The rows stay; reaching the end again retries.
        qCDebug(lcAllMembers).noquote()
            << u"[AllMembers] load more failed: "_s + failureText(error);
    }
    m_loadingMore = false;
    Q_EMIT changed();
}

qsizetype AllMembersController::indexOf(const QString &memberId) const
{
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).memberId() == memberId)
            return i;
    }
    return -1;
}

void AllMembersController::promoteToFullAccess(const QString &memberId)
{
    setAccessLevel(memberId, MemberAccessLevel::full).detach();
}

void AllMembersController::demoteToViewOnly(const QString &memberId)
{
    setAccessLevel(memberId, MemberAccessLevel::view).detach();
}

OwnedTask<> AllMembersController::setAccessLevel(QString memberId, MemberAccessLevel level)
{
    const qsizetype index = indexOf(memberId);
    if (index < 0)
        co_return;
    const MemberModel before = m_members.at(index);
    if (!GroupMembers::canChangeAccessOf(m_callerAccess, before) || before.accessLevel() == level)
        co_return;
    m_members[index] = before.copyWith({.accessLevel = level});
    Q_EMIT changed();
    try {
        auto call = GroupMembers::instance().changeAccess(m_groupId, memberId, level);
        co_await std::move(call);
        AppToast::success(level == MemberAccessLevel::full ? u"Full access granted"_s
                                                           : u"Set to view only"_s);
    } catch (const std::exception &error) {
        qCDebug(lcAllMembers).noquote()
            << u"[AllMembers] change access failed: "_s + failureText(error);
        const qsizetype now = indexOf(memberId);
        if (now >= 0)
            m_members[now] = before;
        Q_EMIT changed();
        AppToast::error(u"Failed to update access"_s);
    }
}

OwnedTask<> AllMembersController::removeMemberNow(QString memberId)
{
    const qsizetype index = indexOf(memberId);
    if (index < 0)
        co_return;
    const MemberModel member = m_members.at(index);
    const QString self = SupabaseService::instance().userId().value_or(QString());
    if (!GroupMembers::canRemove(m_callerAccess, member, self))
        co_return;
    const bool viewOnly = member.accessLevel() == MemberAccessLevel::view;
    m_members.removeAt(index);
    if (viewOnly)
        m_viewCount = qMax(0, m_viewCount - 1);
    Q_EMIT changed();
    try {
        auto call = GroupMembers::instance().remove(m_groupId, memberId);
        co_await std::move(call);
        AppToast::success(u"Member removed"_s);
    } catch (const std::exception &error) {
        qCDebug(lcAllMembers).noquote()
            << u"[AllMembers] remove member failed: "_s + failureText(error);
        m_members.insert(qMin(index, m_members.size()), member);
        if (viewOnly)
            ++m_viewCount;
        Q_EMIT changed();
        AppToast::error(u"Failed to remove member"_s);
    }
}

QVariantList AllMembersController::memberRows() const
{
    QVariantList rows;
    rows.reserve(m_members.size());
    const QString self = SupabaseService::instance().userId().value_or(QString());
    for (const MemberModel &member : m_members) {
        const QString name = member.userName().value_or(QString());
        const QString email = member.userEmail().value_or(QString());
        const QString title = !name.isEmpty() ? name : email;
        rows.append(QVariantMap{
            {u"memberId"_s, member.memberId()},
            {u"title"_s, title},
            {u"name"_s, name},
            {u"initial"_s, name.isEmpty() ? u"?"_s : name.left(1).toUpper()},
            {u"email"_s, email},
            {u"phone"_s, member.userPhone().value_or(QString())},
            {u"avatarUrl"_s, member.userAvatarUrl().value_or(QString())},
            {u"accessLevel"_s, memberAccessLevelText(member.accessLevel())},
            {u"canRemove"_s, GroupMembers::canRemove(m_callerAccess, member, self)},
            {u"canChangeAccess"_s, GroupMembers::canChangeAccessOf(m_callerAccess, member)},
        });
    }
    return rows;
}

QString AllMembersController::footerText() const
{
    if (m_viewCount <= 0)
        return {};
    return QString::number(m_viewCount) +
           (m_viewCount == 1 ? u" view-only member"_s : u" view-only members"_s) + u" not shown"_s;
}

QString AllMembersController::emptyText() const
{
    return m_search.query().isEmpty() ? u"No members yet"_s : u"No members found"_s;
}
