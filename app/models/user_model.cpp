#include "models/user_model.h"

#include <QJsonValue>

#include <stdexcept>

namespace {

[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw std::invalid_argument(QStringLiteral("user record: \"%1\" is not %2")
                                    .arg(key, QLatin1String(expected))
                                    .toStdString());
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "text");
    return value.toString();
}

QString text(const QJsonObject &json, const QString &key, const QString &fallback)
{
    return optionalText(json, key).value_or(fallback);
}

std::optional<bool> optionalBool(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        wrongType(key, "a boolean");
    return value.toBool();
}

void checkOptionalInteger(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return;
    if (!value.isDouble() || double(value.toInteger()) != value.toDouble())
        wrongType(key, "an integer");
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

template<typename T>
void apply(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace

UserModel UserModel::fromJson(const QJsonObject &json)
{
    UserModel user;
    user.m_userId = text(json, QStringLiteral("user_id"), QString());
    user.m_email = text(json, QStringLiteral("email"), QString());
    user.m_name = text(json, QStringLiteral("name"), QString());
    user.m_avatarUrl = optionalText(json, QStringLiteral("avatar_url"));
    user.m_watermarkUrl = optionalText(json, QStringLiteral("watermark_url"));
    user.m_selfieFaceId = optionalText(json, QStringLiteral("selfie_face_id"));
    user.m_isVerified = optionalBool(json, QStringLiteral("is_verified")).value_or(false);
    user.m_createdAt = optionalText(json, QStringLiteral("created_at"));
    user.m_authProvider = text(json, QStringLiteral("auth_provider"), QStringLiteral("email"));
    user.m_updatedAt = optionalText(json, QStringLiteral("updated_at"));
    user.m_isDisabled = optionalBool(json, QStringLiteral("is_disabled")).value_or(false);
    user.m_isDeleted = optionalBool(json, QStringLiteral("is_deleted")).value_or(false);
    // Read for their types only: a row with these wrong is not trusted either.
    (void)optionalText(json, QStringLiteral("fcm_token"));
    (void)optionalBool(json, QStringLiteral("is_over_limit"));
    checkOptionalInteger(json, QStringLiteral("over_limit_image_count"));
    return user;
}

QJsonObject UserModel::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("user_id"), m_userId);
    json.insert(QStringLiteral("email"), m_email);
    json.insert(QStringLiteral("name"), m_name);
    json.insert(QStringLiteral("avatar_url"), orNull(m_avatarUrl));
    json.insert(QStringLiteral("watermark_url"), orNull(m_watermarkUrl));
    json.insert(QStringLiteral("selfie_face_id"), orNull(m_selfieFaceId));
    json.insert(QStringLiteral("is_verified"), m_isVerified);
    json.insert(QStringLiteral("created_at"), orNull(m_createdAt));
    json.insert(QStringLiteral("auth_provider"), m_authProvider);
    json.insert(QStringLiteral("updated_at"), orNull(m_updatedAt));
    return json;
}

UserModel UserModel::copyWith(const Changes &changes) const
{
    UserModel user = *this;
    apply(user.m_userId, changes.userId);
    apply(user.m_email, changes.email);
    apply(user.m_name, changes.name);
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
