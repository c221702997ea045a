#pragma once

#include "models/group_members_preview.h"
#include "models/group_model.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

/// The group settings screen: the group's summary and a preview of its members for everyone;
/// rename, picture, ads, member access and deletion for the owner. Follows the groups and members
/// owners, so a change made anywhere shows here. One per open screen.
class GroupSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY changed)
    Q_PROPERTY(bool showAds READ showAds NOTIFY changed)
    Q_PROPERTY(bool showAdsCard READ showAdsCard NOTIFY changed)
    Q_PROPERTY(QString callerAccess READ callerAccess NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool isFullAccess READ isFullAccess NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    Q_PROPERTY(QString memberBadge READ memberBadge NOTIFY changed)
    Q_PROPERTY(QString photoBadge READ photoBadge NOTIFY changed)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY changed)
    Q_PROPERTY(int earnedCredits READ earnedCredits NOTIFY changed)
    Q_PROPERTY(int settledCredits READ settledCredits NOTIFY changed)
    Q_PROPERTY(QVariantList members READ memberRows NOTIFY changed)
    Q_PROPERTY(bool hasMoreMembers READ hasMoreMembers NOTIFY changed)
    Q_PROPERTY(QString updatingMemberId READ updatingMemberId NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    Q_PROPERTY(bool uploadingAvatar READ uploadingAvatar NOTIFY changed)
    Q_PROPERTY(bool savingName READ savingName NOTIFY changed)

public:
    explicit GroupSettingsController(QObject *parent = nullptr);

    /// Reads `groupId` (absent gives ""), loads, and follows the owners.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);
    Q_INVOKABLE void onClose();
    Q_INVOKABLE void retry() { fetchSettings().detach(); }

    /// The rename dialog's check: the message to show, "" when the name may be sent.
    Q_INVOKABLE static QString nameError(const QString &name);
    Q_INVOKABLE void toggleShowAds(bool value) { setShowAds(value).detach(); }
    Q_INVOKABLE void renameGroup(const QString &name) { updateGroupName(name).detach(); }
    Q_INVOKABLE void pickAndUploadGroupAvatar() { pickAvatar().detach(); }
    Q_INVOKABLE void deleteGroup() { deleteGroupNow().detach(); }
    Q_INVOKABLE void promoteToFullAccess(const QString &memberId);
    Q_INVOKABLE void demoteToViewOnly(const QString &memberId);
    Q_INVOKABLE void removeMember(const QString &memberId) { removeMemberNow(memberId).detach(); }
    Q_INVOKABLE void openAllMembers() const;

    OwnedTask<> fetchSettings();
    OwnedTask<> setShowAds(bool value);
    OwnedTask<> updateGroupName(QString name);
    /// Checks `path` and posts it as the group's picture (what a pick does with its answer).
    OwnedTask<> uploadAvatar(QString path);
    OwnedTask<> deleteGroupNow();
    OwnedTask<> setAccessLevel(QString memberId, MemberAccessLevel level);
    OwnedTask<> removeMemberNow(QString memberId);

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] bool hasGroup() const { return m_group.has_value(); }
    [[nodiscard]] QString groupName() const { return m_group ? m_group->name() : QString(); }
    [[nodiscard]] QString avatarUrl() const;
    [[nodiscard]] QString inviteCode() const { return m_group ? m_group->inviteCode() : QString(); }
    [[nodiscard]] bool showAds() const { return m_group && m_group->showAds(); }
    [[nodiscard]] bool showAdsCard() const;
    /// "owner", "full" or "view"; "view" until the preview says otherwise.
    [[nodiscard]] QString callerAccess() const;
    [[nodiscard]] bool isOwner() const { return callerAccess() == u"owner"; }
    [[nodiscard]] bool isFullAccess() const { return callerAccess() == u"full"; }
    /// Members of the group: the preview's total, else the group's count. The preview itself
    /// holds at most five.
    [[nodiscard]] int memberCount() const;
    [[nodiscard]] QString memberBadge() const;
    [[nodiscard]] QString photoBadge() const;
    [[nodiscard]] int fileCount() const { return m_fileCount; }
    [[nodiscard]] int earnedCredits() const { return m_earnedCredits; }
    [[nodiscard]] int settledCredits() const { return m_settledCredits; }
    [[nodiscard]] const std::optional<GroupMembersPreview> &preview() const { return m_preview; }
    [[nodiscard]] QVariantList memberRows() const;
    [[nodiscard]] bool hasMoreMembers() const;
    [[nodiscard]] const QString &updatingMemberId() const { return m_updatingMemberId; }
    [[nodiscard]] bool deleting() const { return m_deleting; }
    [[nodiscard]] bool uploadingAvatar() const { return m_uploadingAvatar; }
    [[nodiscard]] bool savingName() const { return m_savingName; }

Q_SIGNALS:
    void changed();
    /// A load finished, with or without an error.
    void settled();

private:
    OwnedTask<> pickAvatar();
    OwnedTask<> fetchExtras();
    [[nodiscard]] std::optional<MemberModel> previewMember(const QString &memberId) const;

    QString m_groupId;
    std::optional<GroupModel> m_group;
    std::optional<GroupMembersPreview> m_preview;
    int m_fileCount = 0;
    int m_earnedCredits = 0;
    int m_settledCredits = 0;
    bool m_loading = false;
    bool m_deleting = false;
    bool m_uploadingAvatar = false;
    bool m_savingName = false;
    QString m_updatingMemberId;
    QString m_error;
    QList<QMetaObject::Connection> m_subscriptions;
};
