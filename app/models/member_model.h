#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// What a member may see and do in a group, from most to least.
enum class MemberAccessLevel
{
    owner, ///< the group's owner; cannot be demoted or removed
    full,  ///< sees all photos and manages view-only members
    view,  ///< sees only the photos matched to their face
};

/// "owner", "full" or "view".
[[nodiscard]] QString memberAccessLevelText(MemberAccessLevel level);
/// "owner" and "full" give their level; any other text gives `view`.
[[nodiscard]] MemberAccessLevel memberAccessLevelFromText(const QString &text);

/// What a member may do besides seeing photos.
class MemberPermissions final
{
    Q_GADGET
    QML_VALUE_TYPE(memberPermissions)
    Q_PROPERTY(bool canAddPhoto READ canAddPhoto CONSTANT)

public:
    MemberPermissions() = default;

    /// Throws std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static MemberPermissions fromJson(const QJsonObject &json);
    /// The one key "can_add_photo".
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] bool canAddPhoto() const { return m_canAddPhoto; }

    bool operator==(const MemberPermissions &) const = default;

private:
    bool m_canAddPhoto = false;
};

/// One membership of a user in a group, with the user's display data.
class MemberModel final
{
    Q_GADGET
    QML_VALUE_TYPE(memberModel)
    Q_PROPERTY(QString memberId READ memberId CONSTANT)
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString accessLevel READ accessLevelText CONSTANT)
    Q_PROPERTY(MemberPermissions permissions READ permissions CONSTANT)
    Q_PROPERTY(QVariant selfieFaceId READ selfieFaceIdValue CONSTANT)
    Q_PROPERTY(QVariant selfieUrl READ selfieUrlValue CONSTANT)
    Q_PROPERTY(QVariant matchedPersonId READ matchedPersonIdValue CONSTANT)
    Q_PROPERTY(bool hasCompletedSelfie READ hasCompletedSelfie CONSTANT)
    Q_PROPERTY(QStringList selfiePersonIds READ selfiePersonIds CONSTANT)
    Q_PROPERTY(int selfieCount READ selfieCount CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QVariant joinedAt READ joinedAtValue CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QVariant updatedAt READ updatedAtValue CONSTANT)
    Q_PROPERTY(QVariant userName READ userNameValue CONSTANT)
    Q_PROPERTY(QVariant userEmail READ userEmailValue CONSTANT)
    Q_PROPERTY(QVariant userPhone READ userPhoneValue CONSTANT)
    Q_PROPERTY(QVariant userAvatarUrl READ userAvatarUrlValue CONSTANT)
    Q_PROPERTY(bool canSeeAllPhotos READ canSeeAllPhotos CONSTANT)
    Q_PROPERTY(QVariant displayName READ displayNameValue CONSTANT)

public:
    /// Fields to replace in `copyWith`; unset ones keep their value.
    struct Changes
    {
        std::optional<MemberAccessLevel> accessLevel = std::nullopt;
    };

    MemberModel() = default;

    /// Reads a member row. Permissions come from a "permissions" object, else from the row's
    /// "can_add_photo"; each display field from the row, else from the embedded "users"/"user"
    /// row. Throws std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static MemberModel fromJson(const QJsonObject &json);
    /// "member_id" to "user_avatar_url"; "created_at" and "updated_at" are not written.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] MemberModel copyWith(const Changes &changes) const;

    /// Owners and full members see every photo of the group, hidden and deleted ones included.
    [[nodiscard]] bool canSeeAllPhotos() const
    {
        return m_accessLevel == MemberAccessLevel::owner ||
               m_accessLevel == MemberAccessLevel::full;
    }
    /// The user's name, else their email; absent when neither is known.
    [[nodiscard]] std::optional<QString> displayName() const
    {
        return m_userName ? m_userName : m_userEmail;
    }

    /// The membership row's id, which every member action names.
    [[nodiscard]] const QString &memberId() const { return m_memberId; }
    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const QString &userId() const { return m_userId; }
    [[nodiscard]] MemberAccessLevel accessLevel() const { return m_accessLevel; }
    [[nodiscard]] const MemberPermissions &permissions() const { return m_permissions; }
    [[nodiscard]] const std::optional<QString> &selfieFaceId() const { return m_selfieFaceId; }
    [[nodiscard]] const std::optional<QString> &selfieUrl() const { return m_selfieUrl; }
    [[nodiscard]] const std::optional<QString> &matchedPersonId() const
    {
        return m_matchedPersonId;
    }
    [[nodiscard]] bool hasCompletedSelfie() const { return m_hasCompletedSelfie; }
    [[nodiscard]] const QStringList &selfiePersonIds() const { return m_selfiePersonIds; }
    [[nodiscard]] int selfieCount() const { return m_selfieCount; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    [[nodiscard]] const std::optional<QString> &joinedAt() const { return m_joinedAt; }
    [[nodiscard]] const std::optional<QString> &createdAt() const { return m_createdAt; }
    [[nodiscard]] const std::optional<QString> &updatedAt() const { return m_updatedAt; }
    [[nodiscard]] const std::optional<QString> &userName() const { return m_userName; }
    [[nodiscard]] const std::optional<QString> &userEmail() const { return m_userEmail; }
    [[nodiscard]] const std::optional<QString> &userPhone() const { return m_userPhone; }
    [[nodiscard]] const std::optional<QString> &userAvatarUrl() const { return m_userAvatarUrl; }

    bool operator==(const MemberModel &) const = default;

private:
    [[nodiscard]] QString accessLevelText() const { return memberAccessLevelText(m_accessLevel); }
    [[nodiscard]] QVariant selfieFaceIdValue() const;
    [[nodiscard]] QVariant selfieUrlValue() const;
    [[nodiscard]] QVariant matchedPersonIdValue() const;
    [[nodiscard]] QVariant joinedAtValue() const;
    [[nodiscard]] QVariant createdAtValue() const;
    [[nodiscard]] QVariant updatedAtValue() const;
    [[nodiscard]] QVariant userNameValue() const;
    [[nodiscard]] QVariant userEmailValue() const;
    [[nodiscard]] QVariant userPhoneValue() const;
    [[nodiscard]] QVariant userAvatarUrlValue() const;
    [[nodiscard]] QVariant displayNameValue() const;

    QString m_memberId;
    QString m_groupId;
    QString m_userId;
    MemberAccessLevel m_accessLevel = MemberAccessLevel::view;
    MemberPermissions m_permissions;
    std::optional<QString> m_selfieFaceId;
    std::optional<QString> m_selfieUrl;
    std::optional<QString> m_matchedPersonId;
    bool m_hasCompletedSelfie = false;
    QStringList m_selfiePersonIds;
    int m_selfieCount = 0;
    bool m_isActive = true;
    std::optional<QString> m_joinedAt;
    std::optional<QString> m_createdAt;
    std::optional<QString> m_updatedAt;
    std::optional<QString> m_userName;
    std::optional<QString> m_userEmail;
    std::optional<QString> m_userPhone;
    std::optional<QString> m_userAvatarUrl;
};
