/*
 * Loads one group with its members and finds the signed-in user among them. onInit() stores the
 * group id, starts the load and subscribes to later changes of the group; the load fills the state
 * from which ownership and upload rights are read.
 */
#include "controllers/group_detail_controller.h"

#include "services/supabase_service.h"
#include "services/user_groups.h"
#include "utils/error_mapper.h"

using namespace Qt::Literals::StringLiterals;

GroupDetailController::GroupDetailController(QObject *parent)
    : QObject(parent)
{}

void GroupDetailController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    fetchGroupDetail().detach();
    // A newer read of the group elsewhere (the page body after uploads, a rename) shows here too.
    m_groupSubscription = connect(&UserGroups::instance(), &UserGroups::groupChanged, this,
                                  [this](const QString &groupId) {
                                      // Changes before the first successful load are skipped, as
                                      // that load brings the group itself. Only the group record
                                      // is replaced here; the member list waits for the next load.
                                      if (groupId != m_groupId || !m_group)
                                          return;
                                      if (const auto held = UserGroups::instance().group(groupId)) {
                                          m_group = *held;
                                          Q_EMIT changed();
                                      }
                                  });
}

void GroupDetailController::onClose()
{
    disconnect(m_groupSubscription);
}

bool GroupDetailController::isOwner() const
{
    const auto userId = SupabaseService::instance().userId();
    // Ownership compares the group's creator with the signed-in user, so it is false until the
    // group is loaded and while no user id is known.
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
        // Always a fresh read; the page body shares it.
        const UserGroups::GroupPageLoad load =
            UserGroups::instance().loadGroupPage(m_groupId, false);
        const UserGroups::GroupPage page = co_await *load;
        m_group = page.group;
        m_members = page.members;
        // Cleared first, so a reload that no longer lists the user leaves no old membership behind
        // and canUploadPhotos() turns false.
        m_currentMember.reset();
        const auto userId = SupabaseService::instance().userId();
        for (const MemberModel &member : std::as_const(m_members)) {
            if (userId && member.userId() == *userId) {
                m_currentMember = member;
                break;
            }
        }
    } catch (const std::exception &error) {
        // The group and members of an earlier load stay in place beside the error text.
        m_error = ErrorMapper::friendly(error);
    }
    m_isLoading = false;
    Q_EMIT changed();
}
