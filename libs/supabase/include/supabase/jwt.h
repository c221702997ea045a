#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace supabase::jwt {

/// The claims of a JWT (no signature check: the server checks it). Empty when malformed.
[[nodiscard]] QJsonObject decodePayload(const QString &token);

/// The "exp" claim in seconds since the Unix epoch, when present and numeric.
[[nodiscard]] std::optional<qint64> expiry(const QString &token);

} // namespace supabase::jwt
