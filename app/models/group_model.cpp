#include "models/group_model.h"

#include "models/row_reader.h"

#include <QVariantMap>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

GroupSettings readSettings(const QJsonObject &row)
{
    const QJsonValue nested = row.value(u"settings"_s);
    // A row without a settings object carries the two switches as its own columns.
    return GroupSettings::fromJson(nested.isObject() ? nested.toObject() : row);
}

QList<GroupFolder> readFolders(const RowReader &row)
{
    return recordsFromJson<GroupFolder>(row.has(u"group_folders"_s) ? row.value(u"group_folders"_s)
                                                                    : row.value(u"folders"_s));
}

} // namespace

GroupSettings GroupSettings::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "group settings");
    GroupSettings settings;
    settings.m_isPhotosSectionEnabled = row.boolean(u"is_photos_section_enabled"_s, true);
    settings.m_anyMemberCanAddPhoto = row.boolean(u"any_member_can_add_photo"_s, false);
    return settings;
}

QJsonObject GroupSettings::toJson() const
{
    QJsonObject json;
    json.insert(u"is_photos_section_enabled"_s, m_isPhotosSectionEnabled);
    json.insert(u"any_member_can_add_photo"_s, m_anyMemberCanAddPhoto);
    return json;
}

GroupFolder GroupFolder::allPhotos(int photoCount)
{
    GroupFolder folder;
    folder.m_folderId = kAllPhotosId;
    folder.m_name = kAllPhotosName;
    folder.m_photoCount = photoCount;
    return folder;
}

GroupFolder GroupFolder::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "group folder");
    GroupFolder folder;
    folder.m_folderId = row.text(u"folder_id"_s);
    folder.m_name = row.text(u"name"_s);
    folder.m_createdAt = row.optionalText(u"created_at"_s);
    folder.m_photoCount = row.optionalTruncatedInt(u"photo_count"_s).value_or(0);
    folder.m_coverUrl = row.optionalText(u"cover_url"_s);
    return folder;
}

QJsonObject GroupFolder::toJson() const
{
    QJsonObject json;
    json.insert(u"folder_id"_s, m_folderId);
    json.insert(u"name"_s, m_name);
    json.insert(u"created_at"_s, jsonOrNull(m_createdAt));
    json.insert(u"photo_count"_s, m_photoCount);
    json.insert(u"cover_url"_s, jsonOrNull(m_coverUrl));
    return json;
}

QVariant GroupFolder::createdAtValue() const
{
    return variantOrUndefined(m_createdAt);
}

QVariant GroupFolder::coverUrlValue() const
{
    return variantOrUndefined(m_coverUrl);
}

GroupModel GroupModel::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "group");
    GroupModel group;
    group.m_groupId = row.text(u"group_id"_s);
    group.m_name = row.text(u"name"_s);
    group.m_description = row.optionalText(u"description"_s);
    group.m_avatarUrl = row.optionalText(u"avatar_url"_s);
    group.m_inviteCode = row.text(u"invite_code"_s);
    group.m_createdBy = row.text(u"created_by"_s);
    group.m_settings = readSettings(json);
    group.m_showAds = row.boolean(u"show_ads"_s, false);
    group.m_isActive = row.boolean(u"is_active"_s, true);
    group.m_memberCount = row.integer(u"member_count"_s, 1);
    group.m_photoCount = row.integer(u"photo_count"_s, 0);
    group.m_folders = readFolders(row);
    group.m_createdAt = row.optionalText(u"created_at"_s);
    group.m_updatedAt = row.optionalText(u"updated_at"_s);
    return group;
}

std::optional<GroupModel> GroupModel::fromArgument(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<GroupModel>())
        return value.value<GroupModel>();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    try {
        return fromJson(QJsonObject::fromVariantMap(value.toMap()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QJsonObject GroupModel::toJson() const
{
    QJsonArray folders;
    for (const GroupFolder &folder : m_folders)
        folders.append(folder.toJson());
    QJsonObject json;
    json.insert(u"group_id"_s, m_groupId);
    json.insert(u"name"_s, m_name);
    json.insert(u"description"_s, jsonOrNull(m_description));
    json.insert(u"avatar_url"_s, jsonOrNull(m_avatarUrl));
    json.insert(u"invite_code"_s, m_inviteCode);
    json.insert(u"created_by"_s, m_createdBy);
    json.insert(u"settings"_s, m_settings.toJson());
    json.insert(u"show_ads"_s, m_showAds);
    json.insert(u"is_active"_s, m_isActive);
    json.insert(u"member_count"_s, m_memberCount);
    json.insert(u"photo_count"_s, m_photoCount);
    json.insert(u"folders"_s, folders);
    json.insert(u"created_at"_s, jsonOrNull(m_createdAt));
    json.insert(u"updated_at"_s, jsonOrNull(m_updatedAt));
    return json;
}

QVariant GroupModel::descriptionValue() const
{
    return variantOrUndefined(m_description);
}

QVariant GroupModel::avatarUrlValue() const
{
    return variantOrUndefined(m_avatarUrl);
}

QVariantList GroupModel::folderValues() const
{
    QVariantList folders;
    folders.reserve(m_folders.size());
    for (const GroupFolder &folder : m_folders)
        folders.append(QVariant::fromValue(folder));
    return folders;
}

QVariant GroupModel::createdAtValue() const
{
    return variantOrUndefined(m_createdAt);
}

QVariant GroupModel::updatedAtValue() const
{
    return variantOrUndefined(m_updatedAt);
}
