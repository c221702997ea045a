#include "models/user_model.h"

#include "models/row_reader.h"

namespace {

template<typename T>
void apply(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

UserModel UserModel::fromJson(const QJsonObject &json)
{
    const RowReader row(json, "user");
    UserModel user;
    user.m_userId = row.text(QStringLiteral("user_id"));
    user.m_email = row.text(QStringLiteral("email"));
    user.m_name = row.text(QStringLiteral("name"));
    user.m_phone = row.text(QStringLiteral("phone"));
    user.m_avatarUrl = row.optionalText(QStringLiteral("avatar_url"));
    user.m_watermarkUrl = row.optionalText(QStringLiteral("watermark_url"));
    user.m_selfieFaceId = row.optionalText(QStringLiteral("selfie_face_id"));
    user.m_isVerified = row.boolean(QStringLiteral("is_verified"), false);
    user.m_createdAt = row.optionalText(QStringLiteral("created_at"));
    user.m_authProvider = row.text(QStringLiteral("auth_provider"), QStringLiteral("email"));
    user.m_updatedAt = row.optionalText(QStringLiteral("updated_at"));
    user.m_isDisabled = row.boolean(QStringLiteral("is_disabled"), false);
    user.m_isDeleted = row.boolean(QStringLiteral("is_deleted"), false);
    // Read for their types only: a row with these wrong is not trusted either.
    (void)row.optionalText(QStringLiteral("fcm_token"));
    (void)row.optionalBool(QStringLiteral("is_over_limit"));
    (void)row.optionalInt64(QStringLiteral("over_limit_image_count"));
    return user;
}

QJsonObject UserModel::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("user_id"), m_userId);
    json.insert(QStringLiteral("email"), m_email);
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("avatar_url"), jsonOrNull(m_avatarUrl));
    json.insert(QStringLiteral("watermark_url"), jsonOrNull(m_watermarkUrl));
    json.insert(QStringLiteral("selfie_face_id"), jsonOrNull(m_selfieFaceId));
    json.insert(QStringLiteral("is_verified"), m_isVerified);
    json.insert(QStringLiteral("created_at"), jsonOrNull(m_createdAt));
    json.insert(QStringLiteral("auth_provider"), m_authProvider);
    json.insert(QStringLiteral("updated_at"), jsonOrNull(m_updatedAt));
    return json;
}

UserModel UserModel::copyWith(const Changes &changes) const
{
    UserModel user = *this;
    apply(user.m_userId, changes.userId);
    apply(user.m_email, changes.email);
    apply(user.m_name, changes.name);
    apply(user.m_phone, changes.phone);
    apply(user.m_avatarUrl, changes.avatarUrl);
    apply(user.m_watermarkUrl, changes.watermarkUrl);
    apply(user.m_selfieFaceId, changes.selfieFaceId);
    apply(user.m_isVerified, changes.isVerified);
    apply(user.m_createdAt, changes.createdAt);
    apply(user.m_authProvider, changes.authProvider);
    apply(user.m_updatedAt, changes.updatedAt);
    apply(user.m_isDisabled, changes.isDisabled);
    apply(user.m_isDeleted, changes.isDeleted);
    return user;
}
