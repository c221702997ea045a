/*
 * Runs the settings of one group: it shows the record, a preview of the members, the photo count
 * and the ad credits, and carries out changes to them. onInit() subscribes to changes and starts
 * fetchSettings(), which reads the group and the preview and then starts fetchExtras() for the
 * figures. The actions check the caller's rights first, hold a busy state while the service works
 * and report the outcome in a toast. Member changes share one busy id, and the member list is
 * refreshed by a reload when the service announces a change.
 */
#include "controllers/group_settings_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/ad_service.h"
#include "services/camera_service.h"
#include "services/group_avatar.h"
#include "services/group_members.h"
#include "services/supabase_service.h"
#include "services/user_groups.h"
#include "utils/app_toast.h"
#include "utils/counts.h"
#include "utils/error_mapper.h"
#include "utils/validators.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGroupSettings, "lumivast.groups.settings")

using namespace Qt::Literals::StringLiterals;

namespace {

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

/// What a row says about a level.
QString levelLabel(MemberAccessLevel level)
{
    // The view level leaves the switch for the final return, so a value outside the enum also
    // reads as "View Only".
    switch (level) {
    case MemberAccessLevel::owner:
        return u"Owner"_s;
    case MemberAccessLevel::full:
        return u"Full Access"_s;
    case MemberAccessLevel::view:
        break;
    }
    return u"View Only"_s;
}

} // namespace

GroupSettingsController::GroupSettingsController(QObject *parent)
    : QObject(parent)
{}

void GroupSettingsController::onInit(const QVariantMap &routeArguments)
{
    m_groupId = routeArguments.value(u"groupId"_s).toString();
    fetchSettings().detach();
    m_subscriptions = {
        // A member changed here or on the all-members screen: the preview and counts follow.
        connect(&GroupMembers::instance(), &GroupMembers::membersChanged, this,
                [this](const QString &groupId) {
                    if (groupId == m_groupId)
                        fetchSettings().detach();
                }),
        // A newer record of the group (a rename, a picture) shows without a reload.
        connect(&UserGroups::instance(), &UserGroups::groupChanged, this,
                [this](const QString &groupId) {
                    // Before the first load there is no record to refresh. Afterwards the held
                    // record is taken over without a request, so the preview and the counts stay
                    // as they were.
                    if (groupId != m_groupId || !m_group)
                        return;
                    if (const auto held = UserGroups::instance().group(groupId)) {
                        m_group = *held;
                        Q_EMIT changed();
                    }
                }),
    };
}

void GroupSettingsController::onClose()
{
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
}

QString GroupSettingsController::nameError(const QString &name)
{
    return Validators::validateGroupName(name).value_or(QString());
}

QString GroupSettingsController::avatarUrl() const
{
    return m_group ? m_group->avatarUrl().value_or(QString()) : QString();
}

bool GroupSettingsController::showAdsCard() const
{
    return isOwner() && AdService::instance().isInterstitialEnabled();
}

QString GroupSettingsController::callerAccess() const
{
    // Until a preview has been read the caller counts as a viewer, and the permission checks for
    // rows and actions work from that level.
    return m_preview ? m_preview->callerAccess() : u"view"_s;
}

int GroupSettingsController::memberCount() const
{
    // The preview's total comes first; the group record's own count serves only until a preview
    // exists.
    if (m_preview)
        return m_preview->totalCount();
    return m_group ? m_group->memberCount() : 0;
}

QString GroupSettingsController::memberBadge() const
{
    return Counts::of(memberCount(), u"member"_s);
}

QString GroupSettingsController::photoBadge() const
{
    return Counts::of(m_fileCount, u"photo"_s);
}

bool GroupSettingsController::hasMoreMembers() const
{
    // The preview may list only some members: a total of 12 with 5 listed gives true, 5 of 5 gives
    // false.
    return m_preview && memberCount() > m_preview->members().size();
}

QVariantList GroupSettingsController::memberRows() const
{
    QVariantList rows;
    if (!m_preview)
        return rows;
    const QString self = SupabaseService::instance().userId().value_or(QString());
    const QString caller = callerAccess();
    for (const MemberModel &member : m_preview->members()) {
        const QString name = member.displayName().value_or(QString());
        // Each row carries its own permissions, worked out with the same checks that the actions
        // repeat before they run. A name such as "anna" gives the initial "A", and an empty one
        // gives "?".
        rows.append(QVariantMap{
            {u"memberId"_s, member.memberId()},
            {u"name"_s, name},
            {u"initial"_s, name.isEmpty() ? u"?"_s : name.left(1).toUpper()},
            {u"phone"_s, member.userPhone().value_or(QString())},
            {u"accessLevel"_s, memberAccessLevelText(member.accessLevel())},
            {u"levelLabel"_s, levelLabel(member.accessLevel())},
            {u"canRemove"_s, GroupMembers::canRemove(caller, member, self)},
            {u"canChangeAccess"_s, GroupMembers::canChangeAccessOf(caller, member)},
        });
    }
    return rows;
}

// Searches the preview only, so a member beyond it cannot be changed from this screen. The result
// is a copy, which stays valid when a reload replaces the preview.
std::optional<MemberModel> GroupSettingsController::previewMember(const QString &memberId) const
{
    if (!m_preview)
        return std::nullopt;
    for (const MemberModel &member : m_preview->members()) {
        if (member.memberId() == memberId)
            return member;
    }
    return std::nullopt;
}

OwnedTask<> GroupSettingsController::fetchSettings()
{
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    // Both at once; each is awaited, so neither outlives a failure of the other.
    auto groupReading = UserGroups::instance().fetchGroup(m_groupId, Lifetime::cancelToken(this),
                                                          u"GROUP_SETTINGS "_s + m_groupId);
    auto previewReading =
        GroupMembers::instance().fetchPreview(m_groupId, Lifetime::cancelToken(this));
    // Only failures of the reads are caught: the guard's end of a closed screen passes through.
    std::exception_ptr failure;
    // A failure is stored rather than ending the method, so the second read is still awaited and
    // its result kept. If both fail, the first error is the one shown.
    try {
        m_group = co_await std::move(groupReading);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] load failed: "_s + failureText(error);
        failure = std::current_exception();
    }
    try {
        std::optional<GroupMembersPreview> preview = co_await std::move(previewReading);
        // An empty answer keeps the preview already on screen.
        if (preview)
            m_preview = std::move(preview);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] load failed: "_s + failureText(error);
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        m_error = ErrorMapper::friendly(failure);
    m_loading = false;
    Q_EMIT changed();
    // Sent once the group and the preview are done, whether they succeeded or not. The photo count
    // and credits are loaded separately and show with a later changed().
    Q_EMIT settled();
    fetchExtras().detach();
}

OwnedTask<> GroupSettingsController::fetchExtras()
{
    // Both requests are created before either is awaited, and each has its own try block, so a
    // failed count does not hide the credits.
    auto counting = UserGroups::instance().fetchPhotoCount(m_groupId);
    auto earning = UserGroups::instance().fetchAdEarnings(m_groupId, Lifetime::cancelToken(this));
    try {
        // An empty answer or a failure keeps the previous count, unlike the credits below, which
        // fall back to 0.
        if (const std::optional<int> count = co_await std::move(counting))
            m_fileCount = *count;
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] group stats failed: "_s + failureText(error);
    }
    try {
        // The order of the pair matters: the first number is the pending credits, the second those
        // already credited.
        const auto [pending, credited] = co_await std::move(earning);
        m_earnedCredits = pending;
        m_settledCredits = credited;
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] fetchEarnedCredits failed: "_s + failureText(error);
        m_earnedCredits = 0;
        m_settledCredits = 0;
    }
    Q_EMIT changed();
}

OwnedTask<> GroupSettingsController::setShowAds(bool value)
{
    if (!isOwner())
        co_return;
    try {
        auto writing = UserGroups::instance().setShowAds(m_groupId, value);
        co_await std::move(writing);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] toggleShowAds failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error));
        // A failed write ends here without a reload, so the group record on screen is unchanged.
        co_return;
    }
    // The new setting is not written into m_group directly; reading the group again brings it in,
    // and the method ends only when that read has.
    auto reloading = fetchSettings();
    co_await reloading;
}

OwnedTask<> GroupSettingsController::updateGroupName(QString name)
{
    // The name is checked as typed and trimmed only when sent. It is taken by value because the
    // coroutine still needs it after the caller has returned, and m_savingName turns away a second
    // save meanwhile.
    if (!nameError(name).isEmpty() || !isOwner() || m_savingName)
        co_return;
    m_savingName = true;
    Q_EMIT changed();
    try {
        auto renaming =
            UserGroups::instance().rename(m_groupId, name.trimmed(), Lifetime::cancelToken(this));
        const std::optional<GroupModel> group = co_await std::move(renaming);
        // An empty answer means the rename did not happen although nothing was thrown; the old
        // record stays and an error is shown.
        if (group) {
            m_group = *group;
            AppToast::success(u"Group name updated"_s);
        } else {
            AppToast::error(u"The group name could not be updated. Please try again."_s);
        }
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] updateGroupName failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error));
    }
    m_savingName = false;
    Q_EMIT changed();
}

OwnedTask<> GroupSettingsController::pickAvatar()
{
    if (!isOwner() || m_uploadingAvatar)
        co_return;
    auto dialog = CameraService::pickAvatar();
    const std::optional<QString> path = co_await std::move(dialog);
    // Without a path there is nothing to upload, so the method ends without a toast.
    if (!path)
        co_return;
    auto uploading = uploadAvatar(*path);
    co_await uploading;
}

OwnedTask<> GroupSettingsController::uploadAvatar(QString path)
{
    // Checked again although pickAvatar() has done so: the state can change while the dialog is
    // open, and this method can also be called directly with a path.
    if (!isOwner() || m_uploadingAvatar)
        co_return;
    m_uploadingAvatar = true;
    Q_EMIT changed();
    try {
        auto checking = GroupAvatar::check(path);
        const std::optional<QString> refusal = co_await std::move(checking);
        // A refusal is the text to show the user, and nothing is uploaded. It does not return
        // early, so the busy flag below is reset on this path too.
        if (refusal) {
            AppToast::error(*refusal);
        } else {
            auto uploading =
                UserGroups::instance().replaceAvatar(m_groupId, path, Lifetime::cancelToken(this));
            const std::optional<GroupModel> group = co_await std::move(uploading);
            if (group)
                m_group = *group;
            else
                AppToast::error(u"The group photo could not be updated. Please try again."_s);
        }
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] avatar upload failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error));
    }
    m_uploadingAvatar = false;
    Q_EMIT changed();
}

OwnedTask<> GroupSettingsController::deleteGroupNow()
{
    if (!isOwner() || m_deleting)
        co_return;
    m_deleting = true;
    Q_EMIT changed();
    // Declared outside the try block because the reply is examined after it.
    QJsonObject reply;
    try {
        auto call = UserGroups::instance().remove(m_groupId);
        reply = co_await std::move(call);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] delete group failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error), u"Something went wrong"_s);
        m_deleting = false;
        Q_EMIT changed();
        co_return;
    }
    m_deleting = false;
    Q_EMIT changed();
    // The service can also refuse without throwing. A status that is absent or not a boolean
    // counts as a refusal, and an empty message gets a general text.
    if (!reply.value(u"status"_s).toBool(false)) {
        const QString message = reply.value(u"message"_s).toString();
        AppToast::error(message.isEmpty() ? u"Failed to delete group"_s : message,
                        u"Something went wrong"_s);
        co_return;
    }
    // The owner announced the change, so the dashboard reloads. Leaving closes this screen, so
    // the toast belongs to the toast model, not to this controller.
    QTimer::singleShot(300, &AppToast::instance(), [] { AppToast::success(u"Group deleted"_s); });
    Navigator &navigator = Navigator::instance();
    // If the home page is already among the requested routes, the pages above it are popped and it
    // is kept; otherwise it replaces the whole stack.
    if (navigator.requestedRouteNames().contains(AppPages::kHome))
        navigator.popUntil(AppPages::kHome);
    else
        navigator.replaceAll(AppPages::kHome);
}

// Started without waiting, as the outcome reaches the user through toasts and the busy state.
void GroupSettingsController::promoteToFullAccess(const QString &memberId)
{
    setAccessLevel(memberId, MemberAccessLevel::full).detach();
}

void GroupSettingsController::demoteToViewOnly(const QString &memberId)
{
    setAccessLevel(memberId, MemberAccessLevel::view).detach();
}

OwnedTask<> GroupSettingsController::setAccessLevel(QString memberId, MemberAccessLevel level)
{
    // Stops for a member outside the preview, a level the caller may not change, or while another
    // change runs. removeMemberNow() uses the same m_updatingMemberId, so a removal and a level
    // change cannot overlap on this screen.
    const std::optional<MemberModel> member = previewMember(memberId);
    if (!member || !GroupMembers::canChangeAccessOf(callerAccess(), *member) ||
        !m_updatingMemberId.isEmpty())
        co_return;
    m_updatingMemberId = memberId;
    Q_EMIT changed();
    try {
        // The owner announces the change; this screen reloads on it.
        auto call = GroupMembers::instance().changeAccess(m_groupId, memberId, level);
        co_await std::move(call);
        // Reached only when the call did not throw, so the success text and the error text exclude
        // each other.
        AppToast::success(level == MemberAccessLevel::full ? u"Promoted to full access"_s
                                                           : u"Set to view-only"_s);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] change access failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error));
    }
    // Cleared after success and failure alike; a leftover id would make every later member change
    // return at once.
    m_updatingMemberId.clear();
    Q_EMIT changed();
}

OwnedTask<> GroupSettingsController::removeMemberNow(QString memberId)
{
    const std::optional<MemberModel> member = previewMember(memberId);
    const QString self = SupabaseService::instance().userId().value_or(QString());
    // The check for removal also takes the user's own id, which the check for a level change does
    // not need. Without a signed-in user that id is empty.
    if (!member || !GroupMembers::canRemove(callerAccess(), *member, self) ||
        !m_updatingMemberId.isEmpty())
        co_return;
    m_updatingMemberId = memberId;
    Q_EMIT changed();
    try {
        auto call = GroupMembers::instance().remove(m_groupId, memberId);
        co_await std::move(call);
        AppToast::success(u"Member removed"_s);
    } catch (const std::exception &error) {
        qCDebug(lcGroupSettings).noquote()
            << u"[GroupSettings] remove member failed: "_s + failureText(error);
        AppToast::error(ErrorMapper::friendly(error));
    }
    m_updatingMemberId.clear();
    Q_EMIT changed();
}

// Hands over the id and the name already loaded; the name is taken as it stands at the time of the
// call.
void GroupSettingsController::openAllMembers() const
{
    Navigator::instance().push(AppPages::kAllMembers,
                               {{u"groupId"_s, m_groupId}, {u"groupName"_s, groupName()}});
}
