#pragma once

#include "supabase/http_client.h"

#include <QJsonValue>

namespace supabase {

/// Which part of the service a request goes to; decides headers and the exception type.
enum class Service
{
    Rest,
    Auth,
    Functions,
    Plain
};

/// The one place that turns a failed answer into a typed exception: PostgrestException,
/// AuthApiException/AuthRetryableFetchException, FunctionException or HttpException.
/// Returns normally for a success.
void checkReply(Service service, const HttpRequest &request, const HttpResponse &response);

/// A successful REST answer: null for no body, else the JSON (PostgrestException if not JSON).
[[nodiscard]] QJsonValue decodeRestBody(const HttpResponse &response);

/// A successful auth answer as a JSON object (ResponseFormatException otherwise).
[[nodiscard]] QJsonObject decodeAuthBody(const HttpRequest &request, const HttpResponse &response);

/// A function answer decoded by its Content-Type: JSON (empty body gives ""), text as a string,
/// binary as null (the bytes stay in the response).
[[nodiscard]] QJsonValue decodeFunctionBody(const HttpResponse &response);

} // namespace supabase
