#include "supabase/session.h"

#include "supabase/jwt.h"

#include <cmath>

namespace supabase {

std::optional<Session> Session::fromJson(const QJsonObject &json, qint64 nowMs)
{
    const QJsonValue access = json.value(QLatin1String("access_token"));
    const QJsonValue refresh = json.value(QLatin1String("refresh_token"));
    const QJsonValue user = json.value(QLatin1String("user"));
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString() ||
        !user.isObject() || !user.toObject().value(QLatin1String("id")).isString())
        return std::nullopt;

    Session session;
    session.m_accessToken = access.toString();
    session.m_refreshToken = refresh.toString();
    session.m_tokenType =
        json.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    session.m_user = user.toObject();
    const QJsonValue expiresIn = json.value(QLatin1String("expires_in"));
    session.m_expiresIn = expiresIn.isDouble() ? static_cast<qint64>(expiresIn.toDouble()) : 0;
    if (const auto exp = jwt::expiry(session.m_accessToken)) {
        session.m_expiresAt = *exp;
    } else if (const QJsonValue expiresAt = json.value(QLatin1String("expires_at"));
               expiresAt.isDouble()) {
        session.m_expiresAt = static_cast<qint64>(std::floor(expiresAt.toDouble()));
    } else {
        session.m_expiresAt = nowMs / 1000 + session.m_expiresIn;
    }
    return session;
}

QJsonObject Session::toJson() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), m_accessToken},
        {QStringLiteral("token_type"), m_tokenType},
        {QStringLiteral("expires_in"), m_expiresIn},
        {QStringLiteral("expires_at"), m_expiresAt},
        {QStringLiteral("refresh_token"), m_refreshToken},
        {QStringLiteral("user"), m_user},
    };
}

QString Session::userId() const
{
    return m_user.value(QLatin1String("id")).toString();
}

Session Session::withUser(const QJsonObject &user) const
{
    Session copy = *this;
    copy.m_user = user;
    return copy;
}

} // namespace supabase
