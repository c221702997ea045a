/*
 * Reads claims from the payload of a JWT without verifying its signature; a malformed token gives
 * an empty object or nullopt instead of an exception.
 */
#include "supabase/jwt.h"

#include <QJsonDocument>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace supabase::jwt {

QJsonObject decodePayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    QByteArray encoded = parts.at(1).toLatin1();
    // JWT segments come without padding: 6 characters are filled up to 8 with two equals signs.
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    return document.isObject() ? document.object() : QJsonObject{};
}

std::optional<qint64> expiry(const QString &token)
{
    const QJsonValue exp = decodePayload(token).value("exp"_L1);
    // A missing claim is no double either, so it ends here too.
    if (!exp.isDouble() || !std::isfinite(exp.toDouble()))
        return std::nullopt;
    return static_cast<qint64>(std::floor(exp.toDouble()));
}

} // namespace supabase::jwt
