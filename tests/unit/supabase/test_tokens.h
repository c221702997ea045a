#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

/// An unsigned-looking JWT carrying these claims (the client never checks signatures).
inline QString makeJwt(const QJsonObject &claims)
{
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                               part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) +
                               ".c2lnbmF0dXJl");
}

/// A token answer of the auth server for user `userId` expiring at `exp` (seconds).
inline QJsonObject tokenAnswer(qint64 exp, const QString &refreshToken,
                               const QString &userId = QStringLiteral("u-1"))
{
    return QJsonObject{
        {QStringLiteral("access_token"),
         makeJwt({{QStringLiteral("exp"), exp}, {QStringLiteral("sub"), userId}})},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), 3600},
        {QStringLiteral("expires_at"), exp + 999},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"),
         QJsonObject{{QStringLiteral("id"), userId},
                     {QStringLiteral("phone"), QStringLiteral("4917612345678")},
                     {QStringLiteral("user_metadata"), QJsonObject{}}}},
    };
}
