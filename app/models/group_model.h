#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// A group's switches, read from its "settings" object or from the group row itself.
class GroupSettings final
{
    Q_GADGET
    QML_VALUE_TYPE(groupSettings)
    Q_PROPERTY(bool isPhotosSectionEnabled READ isPhotosSectionEnabled CONSTANT)
    Q_PROPERTY(bool anyMemberCanAddPhoto READ anyMemberCanAddPhoto CONSTANT)

public:
    GroupSettings() = default;

    /// Throws std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static GroupSettings fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] bool isPhotosSectionEnabled() const { return m_isPhotosSectionEnabled; }
    /// Shown as the group's "Public" (true) or "Private" (false) badge.
    [[nodiscard]] bool anyMemberCanAddPhoto() const { return m_anyMemberCanAddPhoto; }

    bool operator==(const GroupSettings &) const = default;

private:
    bool m_isPhotosSectionEnabled = true;
    bool m_anyMemberCanAddPhoto = false;
};

/// A named folder inside a group.
class GroupFolder final
{
    Q_GADGET
    QML_VALUE_TYPE(groupFolder)
    Q_PROPERTY(QString folderId READ folderId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount CONSTANT)
    Q_PROPERTY(QVariant coverUrl READ coverUrlValue CONSTANT)
    Q_PROPERTY(bool isAllPhotos READ isAllPhotos CONSTANT)

public:
    /// The id of the folder that stands for every photo of a group; the service has no such row.
    static constexpr QLatin1StringView kAllPhotosId{"__all_photos__"};
    static constexpr QLatin1StringView kAllPhotosName{"All Photos"};

    GroupFolder() = default;

    /// The reserved "All Photos" folder: no date, no cover.
    [[nodiscard]] static GroupFolder allPhotos(int photoCount);

    /// Throws std::invalid_argument naming the key when a value has the wrong type.
    [[nodiscard]] static GroupFolder fromJson(const QJsonObject &json);
    /// "folder_id", "name", "created_at", "photo_count", "cover_url"; absent values as null.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] bool isAllPhotos() const { return m_folderId == kAllPhotosId; }

    [[nodiscard]] const QString &folderId() const { return m_folderId; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const std::optional<QString> &createdAt() const { return m_createdAt; }
    [[nodiscard]] int photoCount() const { return m_photoCount; }
    [[nodiscard]] const std::optional<QString> &coverUrl() const { return m_coverUrl; }

    bool operator==(const GroupFolder &) const = default;

private:
    [[nodiscard]] QVariant createdAtValue() const;
    [[nodiscard]] QVariant coverUrlValue() const;

    QString m_folderId;
    QString m_name;
    std::optional<QString> m_createdAt;
    int m_photoCount = 0;
    std::optional<QString> m_coverUrl;
};

/// One group ("event") as the service lists it.
class GroupModel final
{
    Q_GADGET
    QML_VALUE_TYPE(groupModel)
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)
    Q_PROPERTY(QString inviteCode READ inviteCode CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(GroupSettings settings READ settings CONSTANT)
    Q_PROPERTY(bool showAds READ showAds CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(int memberCount READ memberCount CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount CONSTANT)
    Q_PROPERTY(QVariantList folders READ folderValues CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QVariant updatedAt READ updatedAtValue CONSTANT)

public:
    GroupModel() = default;

    /// Reads a group row. Settings come from a "settings" object, else from the row's own keys;
    /// folders from "group_folders", else "folders". Throws std::invalid_argument naming the key
    /// when a value has the wrong type, so a bad row is never half-read.
    [[nodiscard]] static GroupModel fromJson(const QJsonObject &json);
    /// Settings nested under "settings", folders under "folders"; absent values as null.
    [[nodiscard]] QJsonObject toJson() const;
    /// A route argument holding a group: the record itself or its JSON map. None for anything
    /// else, or a map that does not read as a group.
    [[nodiscard]] static std::optional<GroupModel> fromArgument(const QVariant &value);

    [[nodiscard]] const QString &groupId() const { return m_groupId; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const std::optional<QString> &description() const { return m_description; }
    /// A media path or an absolute address.
    [[nodiscard]] const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    [[nodiscard]] const QString &inviteCode() const { return m_inviteCode; }
    /// The owner's user id.
    [[nodiscard]] const QString &createdBy() const { return m_createdBy; }
    [[nodiscard]] const GroupSettings &settings() const { return m_settings; }
    [[nodiscard]] bool showAds() const { return m_showAds; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    [[nodiscard]] int memberCount() const { return m_memberCount; }
    [[nodiscard]] int photoCount() const { return m_photoCount; }
    [[nodiscard]] const QList<GroupFolder> &folders() const { return m_folders; }
    [[nodiscard]] const std::optional<QString> &createdAt() const { return m_createdAt; }
    [[nodiscard]] const std::optional<QString> &updatedAt() const { return m_updatedAt; }

    bool operator==(const GroupModel &) const = default;

private:
    [[nodiscard]] QVariant descriptionValue() const;
    [[nodiscard]] QVariant avatarUrlValue() const;
    [[nodiscard]] QVariantList folderValues() const;
    [[nodiscard]] QVariant createdAtValue() const;
    [[nodiscard]] QVariant updatedAtValue() const;

    QString m_groupId;
    QString m_name;
    std::optional<QString> m_description;
    std::optional<QString> m_avatarUrl;
    QString m_inviteCode;
    QString m_createdBy;
    GroupSettings m_settings;
    bool m_showAds = false;
    bool m_isActive = true;
    int m_memberCount = 1;
    int m_photoCount = 0;
    QList<GroupFolder> m_folders;
    std::optional<QString> m_createdAt;
    std::optional<QString> m_updatedAt;
};
