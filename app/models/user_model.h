#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// The signed-in user's `users` row as cached under "user_data".
class UserModel final
{
public:
    /// Fields to replace in `copyWith`; unset ones keep their value.
    struct Changes
    {
        std::optional<QString> userId = std::nullopt;
        std::optional<QString> email = std::nullopt;
        std::optional<QString> name = std::nullopt;
        std::optional<QString> phone = std::nullopt;
        std::optional<std::optional<QString>> avatarUrl = std::nullopt;
        std::optional<std::optional<QString>> watermarkUrl = std::nullopt;
        std::optional<std::optional<QString>> selfieFaceId = std::nullopt;
        std::optional<bool> isVerified = std::nullopt;
        std::optional<std::optional<QString>> createdAt = std::nullopt;
        std::optional<QString> authProvider = std::nullopt;
        std::optional<std::optional<QString>> updatedAt = std::nullopt;
        std::optional<bool> isDisabled = std::nullopt;
        std::optional<bool> isDeleted = std::nullopt;
    };

    /// An empty user: every field at its default.
    UserModel() = default;

    /// Reads a row. Missing keys and nulls take their defaults; a value of the wrong JSON type in
    /// any key read (also "fcm_token", "is_over_limit", "over_limit_image_count", checked but not
    /// kept) throws std::invalid_argument naming the key, so a bad row is never half-read.
    [[nodiscard]] static UserModel fromJson(const QJsonObject &json);
    /// "user_id" to "updated_at" in that order; absent optional values as null. The phone and
    /// the two account flags are read but not written: the cache keeps the row as it came.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] UserModel copyWith(const Changes &changes) const;

    /// True when the name has something besides blanks.
    [[nodiscard]] bool hasName() const { return !m_name.trimmed().isEmpty(); }

    [[nodiscard]] const QString &userId() const { return m_userId; }
    [[nodiscard]] const QString &email() const { return m_email; }
    [[nodiscard]] const QString &name() const { return m_name; }
    /// "phone": "" when missing.
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    [[nodiscard]] const std::optional<QString> &watermarkUrl() const { return m_watermarkUrl; }
    [[nodiscard]] const std::optional<QString> &selfieFaceId() const { return m_selfieFaceId; }
    [[nodiscard]] bool isVerified() const { return m_isVerified; }
    [[nodiscard]] const std::optional<QString> &createdAt() const { return m_createdAt; }
    [[nodiscard]] const QString &authProvider() const { return m_authProvider; }
    [[nodiscard]] const std::optional<QString> &updatedAt() const { return m_updatedAt; }
    [[nodiscard]] bool isDisabled() const { return m_isDisabled; }
    [[nodiscard]] bool isDeleted() const { return m_isDeleted; }

    bool operator==(const UserModel &) const = default;

private:
    QString m_userId;
    QString m_email;
    QString m_name;
    QString m_phone;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_watermarkUrl;
    std::optional<QString> m_selfieFaceId;
    bool m_isVerified = false;
    std::optional<QString> m_createdAt;
    QString m_authProvider = QStringLiteral("email");
    std::optional<QString> m_updatedAt;
    bool m_isDisabled = false;
    bool m_isDeleted = false;
};
