#include "supabase/session.h"

#include "supabase/jwt.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace supabase {

std::optional<Session> Session::fromJson(const QJsonObject &json, qint64 nowMs)
{
    const QJsonValue access = json.value("access_token"_L1);
    const QJsonValue refresh = json.value("refresh_token"_L1);
    const QJsonValue user = json.value("user"_L1);
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString() ||
        !user.isObject() || !user.toObject().value("id"_L1).isString())
        return std::nullopt;

    Session session;
    session.m_accessToken = access.toString();
    session.m_refreshToken = refresh.toString();
    session.m_tokenType = json.value("token_type"_L1).toString(u"bearer"_s);
    session.m_user = user.toObject();
    const QJsonValue expiresIn = json.value("expires_in"_L1);
    session.m_expiresIn = expiresIn.isDouble() ? static_cast<qint64>(expiresIn.toDouble()) : 0;
    if (const auto exp = jwt::expiry(session.m_accessToken)) {
        session.m_expiresAt = *exp;
    } else if (const QJsonValue expiresAt = json.value("expires_at"_L1); expiresAt.isDouble()) {
        session.m_expiresAt = static_cast<qint64>(std::floor(expiresAt.toDouble()));
    } else {
        session.m_expiresAt = nowMs / 1000 + session.m_expiresIn;
    }
    return session;
}

QJsonObject Session::toJson() const
{
    return QJsonObject{
        {u"access_token"_s, m_accessToken},   {u"token_type"_s, m_tokenType},
        {u"expires_in"_s, m_expiresIn},       {u"expires_at"_s, m_expiresAt},
        {u"refresh_token"_s, m_refreshToken}, {u"user"_s, m_user},
    };
}

QString Session::userId() const
{
    return m_user.value("id"_L1).toString();
}

Session Session::withUser(const QJsonObject &user) const
{
    Session copy = *this;
    copy.m_user = user;
    return copy;
}

} // namespace supabase
