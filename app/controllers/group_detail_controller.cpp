#include "controllers/group_detail_controller.h"

#include "controllers/controller_registry.h"
#include "services/supabase_service.h"
#include "utils/error_mapper.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

GroupDetailController::GroupDetailController(QObject *parent)
    : QObject(parent)
{
    Controllers::add(this);
}

void GroupDetailController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    fetchGroupDetail().detach();
}

bool GroupDetailController::isOwner() const
{
    const auto userId = SupabaseService::instance().userId();
    return m_group && userId && !userId->isEmpty() && m_group->createdBy() == *userId;
}

bool GroupDetailController::canUploadPhotos() const
{
    return m_currentMember && m_currentMember->accessLevel() == MemberAccessLevel::owner;
}

OwnedTask<> GroupDetailController::fetchGroupDetail()
{
    m_isLoading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        auto &gateway = SupabaseService::instance();
        auto query = gateway.from(u"groups"_s, u"*, members(*), group_folders(*)"_s);
        query.eq(u"group_id"_s, m_groupId).limit(1).cancelWith(Lifetime::cancelToken(this));
        auto reading = gateway.executeSingle(std::move(query), u"GROUP_DETAIL "_s + m_groupId);
        const QJsonObject row = co_await std::move(reading);
        GroupModel group = GroupModel::fromJson(row);
        QList<MemberModel> members;
        if (row.value(u"members"_s).isArray()) {
            for (const QJsonValue member : row.value(u"members"_s).toArray())
                members.append(MemberModel::fromJson(member.toObject()));
        }
        m_group = std::move(group);
        m_members = std::move(members);
        m_currentMember.reset();
        const auto userId = gateway.userId();
        for (const MemberModel &member : std::as_const(m_members)) {
            if (userId && member.userId() == *userId) {
                m_currentMember = member;
                break;
            }
        }
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
    }
    m_isLoading = false;
    Q_EMIT changed();
}
