/*
 * Turns a raw HttpResponse into a JSON value or into an exception shaped for the service that
 * answered. checkReply() has to run first: it throws on failure, while the decoders do not reject
 * an error status themselves. The throw helpers pull message and code from whatever error body
 * arrived and fall back to the raw text, the status or its reason phrase.
 */
#include "supabase/reply_handler.h"

#include "supabase/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

// Names only the method and path, so host and query values stay out of error messages.
QString describe(const HttpRequest &request)
{
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.path();
}

// Numbers are accepted as well, since a code may arrive as either type. A missing key, null or any
// other type gives the fallback.
QString stringOr(const QJsonObject &json, QLatin1String key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return dartString(value);
    return fallback;
}

std::optional<QString> optionalString(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Each field falls back on its own: the message to the raw body, the code to the HTTP status, the
// details to the reason phrase. A body that is no JSON object uses all of these at once.
[[noreturn]] void throwRest(const HttpResponse &response)
{
    const QString raw = QString::fromUtf8(response.body);
    const QString status = QString::number(response.status);
    const QString phrase = reasonPhrase(response.status);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw PostgrestException(raw, status, phrase, std::nullopt, response.status);
    const QJsonObject json = document.object();
    throw PostgrestException(stringOr(json, "message"_L1, raw), stringOr(json, "code"_L1, status),
                             stringOr(json, "details"_L1, phrase), optionalString(json, "hint"_L1),
                             response.status);
}

[[noreturn]] void throwAuth(const HttpResponse &response)
{
    const QString raw = QString::fromUtf8(response.body);
    // Decided before the body is parsed, so any 5xx becomes the retryable type, even when the body
    // is an HTML page or empty.
    if (response.status >= 500)
        throw AuthRetryableFetchException(raw.isEmpty() ? reasonPhrase(response.status) : raw,
                                          response.status);
    const QString status = QString::number(response.status);
    if (response.body.trimmed().isEmpty()) {
        throw AuthException(u"Received an empty response with status code "_s + status, status);
    }
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw AuthApiException(raw, status);
    const QJsonObject json = document.object();
    // With X-Supabase-Api-Version the string error code is "code"; legacy bodies put the HTTP
    // status there and the string in "error_code".
    std::optional<QString> code = optionalString(json, "code"_L1);
    // A numeric code is not a string, so it is skipped here: code 400 with error_code bad_jwt
    // gives bad_jwt.
    if (!code)
        code = optionalString(json, "error_code"_L1);
    QString message = raw;
    // The first key holding a string wins, so msg beats error when both are present. With none of
    // them the raw body stays the message.
    for (const auto key : {"msg"_L1, "message"_L1, "error_description"_L1, "error"_L1}) {
        if (const auto value = optionalString(json, key)) {
            message = *value;
            break;
        }
    }
    throw AuthApiException(message, status, code);
}

} // namespace

// Undefined reports a body that was declared as JSON but does not parse; an empty JSON body gives
// an empty string instead. Callers have to test for Undefined, as checkReply() does.
QJsonValue decodeFunctionBody(const HttpResponse &response)
{
    // Parameters are cut off, so application/json; charset=utf-8 still counts as JSON.
    const QByteArray contentType =
        response.header("Content-Type").split(';').first().trimmed().toLower();
    if (contentType == "application/json") {
        if (response.body.trimmed().isEmpty())
            return QString();
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return QJsonValue::Undefined;
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
        // Scalars at the top level: parse them as an element of an array.
        const QJsonArray wrapped = QJsonDocument::fromJson("[" + response.body + "]").array();
        return wrapped.size() == 1 ? wrapped.first() : QJsonValue(QJsonValue::Undefined);
    }
    // Raw bytes have no JSON form, and reading them as UTF-8 would garble them.
    if (contentType == "application/octet-stream")
        return QJsonValue::Null;
    return QString::fromUtf8(response.body);
}

// Returns only if the call succeeded. For functions, a success status is not enough: the
// x-relay-error header marks a failure even then.
void checkReply(Service service, const HttpRequest &request, const HttpResponse &response)
{
    const bool relayError = response.header("x-relay-error").toLower() == "true";
    if (response.isSuccess() && !(service == Service::Functions && relayError))
        return;
    switch (service) {
    // No break is needed here or after throwAuth(), as both are [[noreturn]].
    case Service::Rest:
        throwRest(response);
    case Service::Auth:
        throwAuth(response);
    case Service::Functions: {
        QJsonValue details = decodeFunctionBody(response);
        // Keeps the text of an unparseable error body, so the exception still shows what the
        // server sent.
        if (details.isUndefined())
            details = QString::fromUtf8(response.body);
        throw FunctionException(response.status, details, reasonPhrase(response.status),
                                retryAfterOf(response.headers));
    }
    case Service::Plain:
        break;
    }
    throw HttpException(response.status, request.method, request.url, response.body,
                        retryAfterOf(response.headers));
}

QJsonValue decodeRestBody(const HttpResponse &response)
{
    // A write that returns no rows has nothing to parse, so an empty body is a valid Null.
    if (response.status == 204 || response.body.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError parseError{};
    // The brackets let a bare scalar parse: 42 becomes [42] and its first element is returned. The
    // size check rejects a body such as 1,2, which would otherwise pass as two elements.
    const QJsonDocument document = QJsonDocument::fromJson("[" + response.body + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw PostgrestException(QString::fromUtf8(response.body), QString::number(response.status),
                                 reasonPhrase(response.status), std::nullopt, response.status);
    }
    return document.array().first();
}

// An empty or broken body, an array and a scalar all throw, so the caller always receives a real
// object, though it may have no keys.
QJsonObject decodeAuthBody(const HttpRequest &request, const HttpResponse &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject()) {
        throw ResponseFormatException(u"expected a JSON object from "_s + describe(request));
    }
    return document.object();
}

} // namespace supabase
