#pragma once

#include "supabase/http_client.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace supabase {

/// How to call an edge function. The body is JSON unless rawBody or multipart is given.
struct FunctionOptions
{
    /// An object or array goes as JSON, a string as text/plain, null as no body.
    QJsonValue body = QJsonObject{};
    std::optional<QByteArray> rawBody{};
    QByteArray rawContentType = "application/octet-stream";
    std::optional<MultipartForm> multipart{};
    QByteArray method = "POST";
    Headers headers{};
    ProgressCallback onSendProgress{};
    std::optional<CancelToken> cancel{};
    std::optional<Timeouts> timeouts{};
};

/// A 2xx answer of an edge function.
struct FunctionResponse
{
    int status = 0;
    /// Decoded by Content-Type: JSON, text as a string, null for binary (see body).
    QJsonValue data{};
    QByteArray body{};
    QByteArray contentType{};
};

} // namespace supabase
