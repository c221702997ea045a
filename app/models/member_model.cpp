#include "models/member_model.h"

#include "models/row_reader.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

// A display field from the member row, else from the embedded user row under `nestedKey`.
std::optional<QString> displayField(const RowReader &row, const std::optional<RowReader> &user,
                                    const QString &key, const QString &nestedKey)
{
    if (row.has(key))
        return row.optionalText(key);
    return user ? user->optionalText(nestedKey) : std::nullopt;
}

} // namespace

QString memberAccessLevelText(MemberAccessLevel level)
{
    switch (level) {
    case MemberAccessLevel::owner:
        return u"owner"_s;
    case MemberAccessLevel::full:
        return u"full"_s;
    case MemberAccessLevel::view:
        break;
    }
    return u"view"_s;
}

MemberAccessLevel memberAccessLevelFromText(const QString &text)
{
    if (text == "owner"_L1)
        return MemberAccessLevel::owner;
    if (text == "full"_L1)
        return MemberAccessLevel::full;
    return MemberAccessLevel::view;
}

MemberPermissions MemberPermissions::fromJson(const QJsonObject &json)
{
    MemberPermissions permissions;
    permissions.m_canAddPhoto =
        RowReader(json, "member permissions").boolean(u"can_add_photo"_s, false);
    return permissions;
}

QJsonObject MemberPermissions::toJson() const
{
    QJsonObject json;
    json.insert(u"can_add_photo"_s, m_canAddPhoto);
    return json;
}

MemberModel MemberModel::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "member");
    MemberModel member;
    member.m_memberId = row.text(u"member_id"_s);
    member.m_groupId = row.text(u"group_id"_s);
    member.m_userId = row.text(u"user_id"_s);
    member.m_accessLevel = memberAccessLevelFromText(row.text(u"access_level"_s));
    const QJsonValue permissions = row.value(u"permissions"_s);
    // Rows without a permissions object carry the one switch as their own column.
    member.m_permissions =
        MemberPermissions::fromJson(permissions.isObject() ? permissions.toObject() : json);
    member.m_selfieFaceId = row.optionalText(u"selfie_face_id"_s);
    member.m_selfieUrl = row.optionalText(u"selfie_url"_s);
    member.m_matchedPersonId = row.optionalText(u"matched_person_id"_s);
    member.m_hasCompletedSelfie = row.boolean(u"has_completed_selfie"_s, false);
    member.m_selfiePersonIds =
        row.optionalTextArray(u"selfie_person_ids"_s).value_or(QStringList());
    member.m_selfieCount = row.integer(u"selfie_count"_s, 0);
    member.m_isActive = row.boolean(u"is_active"_s, true);
    member.m_joinedAt = row.optionalText(u"joined_at"_s);
    member.m_createdAt = row.optionalText(u"created_at"_s);
    member.m_updatedAt = row.optionalText(u"updated_at"_s);

    const QJsonValue embedded = row.has(u"users"_s) ? row.value(u"users"_s) : row.value(u"user"_s);
    std::optional<RowReader> user;
    if (embedded.isObject())
        user.emplace(embedded.toObject(), "member user");
    member.m_userName = displayField(row, user, u"user_name"_s, u"name"_s);
    member.m_userEmail = displayField(row, user, u"user_email"_s, u"email"_s);
    member.m_userPhone = displayField(row, user, u"user_phone"_s, u"phone"_s);
    member.m_userAvatarUrl = displayField(row, user, u"user_avatar_url"_s, u"avatar_url"_s);
    return member;
}

QJsonObject MemberModel::toJson() const
{
    QJsonObject json;
    json.insert(u"member_id"_s, m_memberId);
    json.insert(u"group_id"_s, m_groupId);
    json.insert(u"user_id"_s, m_userId);
    json.insert(u"access_level"_s, memberAccessLevelText(m_accessLevel));
    json.insert(u"permissions"_s, m_permissions.toJson());
    json.insert(u"selfie_face_id"_s, jsonOrNull(m_selfieFaceId));
    json.insert(u"selfie_url"_s, jsonOrNull(m_selfieUrl));
    json.insert(u"matched_person_id"_s, jsonOrNull(m_matchedPersonId));
    json.insert(u"has_completed_selfie"_s, m_hasCompletedSelfie);
    json.insert(u"selfie_person_ids"_s, QJsonArray::fromStringList(m_selfiePersonIds));
    json.insert(u"selfie_count"_s, m_selfieCount);
    json.insert(u"is_active"_s, m_isActive);
    json.insert(u"joined_at"_s, jsonOrNull(m_joinedAt));
    json.insert(u"user_name"_s, jsonOrNull(m_userName));
    json.insert(u"user_email"_s, jsonOrNull(m_userEmail));
    json.insert(u"user_phone"_s, jsonOrNull(m_userPhone));
    json.insert(u"user_avatar_url"_s, jsonOrNull(m_userAvatarUrl));
    return json;
}

MemberModel MemberModel::copyWith(const Changes &changes) const
{
    MemberModel member = *this;
    member.m_accessLevel = changes.accessLevel.value_or(m_accessLevel);
    return member;
}

QVariant MemberModel::selfieFaceIdValue() const
{
    return variantOrUndefined(m_selfieFaceId);
}

QVariant MemberModel::selfieUrlValue() const
{
    return variantOrUndefined(m_selfieUrl);
}

QVariant MemberModel::matchedPersonIdValue() const
{
    return variantOrUndefined(m_matchedPersonId);
}

QVariant MemberModel::joinedAtValue() const
{
    return variantOrUndefined(m_joinedAt);
}

QVariant MemberModel::createdAtValue() const
{
    return variantOrUndefined(m_createdAt);
}

QVariant MemberModel::updatedAtValue() const
{
    return variantOrUndefined(m_updatedAt);
}

QVariant MemberModel::userNameValue() const
{
    return variantOrUndefined(m_userName);
}

QVariant MemberModel::userEmailValue() const
{
    return variantOrUndefined(m_userEmail);
}

QVariant MemberModel::userPhoneValue() const
{
    return variantOrUndefined(m_userPhone);
}

QVariant MemberModel::userAvatarUrlValue() const
{
    return variantOrUndefined(m_userAvatarUrl);
}

QVariant MemberModel::displayNameValue() const
{
    return variantOrUndefined(displayName());
}
