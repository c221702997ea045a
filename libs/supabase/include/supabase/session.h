#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace supabase {

/// A signed-in session: tokens, expiry and the user. Empty (isValid() false) when there is none.
class Session final
{
public:
    Session() = default;

    /// Reads a token answer of the auth server or a stored session. The expiry comes from the
    /// access token's "exp" claim, else "expires_at", else now + "expires_in". None when the
    /// access token, refresh token or user id is missing or of the wrong type.
    [[nodiscard]] static std::optional<Session> fromJson(const QJsonObject &json, qint64 nowMs);

    /// The stored form: only what restoring needs.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] bool isValid() const { return !m_accessToken.isEmpty(); }
    [[nodiscard]] QString accessToken() const { return m_accessToken; }
    [[nodiscard]] QString refreshToken() const { return m_refreshToken; }
    [[nodiscard]] QString tokenType() const { return m_tokenType; }
    [[nodiscard]] qint64 expiresIn() const { return m_expiresIn; }
    /// Seconds since the Unix epoch.
    [[nodiscard]] qint64 expiresAt() const { return m_expiresAt; }
    [[nodiscard]] QJsonObject user() const { return m_user; }
    [[nodiscard]] QString userId() const;

    /// The same tokens with a replaced user (after a user update).
    [[nodiscard]] Session withUser(const QJsonObject &user) const;

private:
    QString m_accessToken;
    QString m_refreshToken;
    QString m_tokenType;
    qint64 m_expiresIn = 0;
    qint64 m_expiresAt = 0;
    QJsonObject m_user;
};

} // namespace supabase

Q_DECLARE_METATYPE(supabase::Session)
