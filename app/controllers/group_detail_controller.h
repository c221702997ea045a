/*
 * Declares a QML-facing controller whose read-only properties describe one group page. They share
 * a single change signal, so bindings are read again together whenever a load starts or ends or a
 * newer group record arrives. onInit() must come before retry(), which reuses the id stored there.
 */
#pragma once

#include "models/group_model.h"
#include "models/member_model.h"
#include "utils/owned_task.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

/// The group page's frame: the group with its members, for the title and the buttons.
class GroupDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool canUploadPhotos READ canUploadPhotos NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit GroupDetailController(QObject *parent = nullptr);

    /// Reads `groupId` (absent gives "") and loads the frame; follows newer reads of the group.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);
    // Ends the subscription made by onInit(); later changes of the group no longer reach this
    // object.
    Q_INVOKABLE void onClose();
    Q_INVOKABLE void retry() { fetchGroupDetail().detach(); }

    OwnedTask<> fetchGroupDetail();

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const std::optional<GroupModel> &group() const { return m_group; }
    [[nodiscard]] const QList<MemberModel> &members() const { return m_members; }
    [[nodiscard]] const std::optional<MemberModel> &currentMember() const
    {
        return m_currentMember;
    }
    [[nodiscard]] bool hasGroup() const { return m_group.has_value(); }
    // Empty until a group is loaded; hasGroup() tells that apart from a group with an empty name.
    [[nodiscard]] QString groupName() const { return m_group ? m_group->name() : QString(); }
    [[nodiscard]] QString inviteCode() const { return m_group ? m_group->inviteCode() : QString(); }
    /// The signed-in user owns the group.
    [[nodiscard]] bool isOwner() const;
    // Decided by the access level in the user's own member entry, whereas isOwner() looks at who
    // created the group.
    [[nodiscard]] bool canUploadPhotos() const;
    // Counts the loaded member list, so it is 0 before the first successful load.
    [[nodiscard]] int memberCount() const { return int(m_members.size()); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QString &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    QString m_groupId;
    std::optional<GroupModel> m_group;
    QList<MemberModel> m_members;
    std::optional<MemberModel> m_currentMember;
    bool m_isLoading = false;
    // Empty means no failure; each load clears it before reading.
    QString m_error;
    QMetaObject::Connection m_groupSubscription;
};
