#include "supabase/exceptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

QString hostAndPort(const QUrl &url)
{
    const int defaultPort = url.scheme() == "https"_L1 ? 443 : 80;
    return url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QString requestLine(const QByteArray &method, const QUrl &url)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + url.path();
}

QString optionalText(const std::optional<QString> &value)
{
    return value ? *value : u"null"_s;
}

QString seconds(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    if (ms % 1000 == 0)
        return QString::number(ms / 1000) + QLatin1Char('s');
    return QString::number(static_cast<double>(ms) / 1000.0) + QLatin1Char('s');
}

} // namespace

QString reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return u"Continue"_s;
    case 200:
        return u"OK"_s;
    case 201:
        return u"Created"_s;
    case 202:
        return u"Accepted"_s;
    case 204:
        return u"No Content"_s;
    case 206:
        return u"Partial Content"_s;
    case 300:
        return u"Multiple Choices"_s;
    case 301:
        return u"Moved Permanently"_s;
    case 302:
        return u"Found"_s;
    case 304:
        return u"Not Modified"_s;
    case 400:
        return u"Bad Request"_s;
    case 401:
        return u"Unauthorized"_s;
    case 402:
        return u"Payment Required"_s;
    case 403:
        return u"Forbidden"_s;
    case 404:
        return u"Not Found"_s;
    case 405:
        return u"Method Not Allowed"_s;
    case 406:
        return u"Not Acceptable"_s;
    case 408:
        return u"Request Timeout"_s;
    case 409:
        return u"Conflict"_s;
    case 410:
        return u"Gone"_s;
    case 411:
        return u"Length Required"_s;
    case 412:
        return u"Precondition Failed"_s;
    case 413:
        return u"Payload Too Large"_s;
    case 415:
        return u"Unsupported Media Type"_s;
    case 416:
        return u"Range Not Satisfiable"_s;
    case 422:
        return u"Unprocessable Entity"_s;
    case 429:
        return u"Too Many Requests"_s;
    case 500:
        return u"Internal Server Error"_s;
    case 501:
        return u"Not Implemented"_s;
    case 502:
        return u"Bad Gateway"_s;
    case 503:
        return u"Service Unavailable"_s;
    case 504:
        return u"Gateway Timeout"_s;
    default:
        return QString();
    }
}

QString dartString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList parts;
        for (const auto &element : value.toArray())
            parts << dartString(element);
        return QLatin1Char('[') + parts.join(u", "_s) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const auto object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + u": "_s + dartString(it.value());
        return QLatin1Char('{') + parts.join(u", "_s) + QLatin1Char('}');
    }
    }
    return QString();
}

const char *Exception::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = toString().toUtf8();
    return m_what.constData();
}

NetworkException::NetworkException(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{}

NetworkException NetworkException::fromReplyError(QNetworkReply::NetworkError error,
                                                  const QString &errorString,
                                                  const QByteArray &method, const QUrl &url)
{
    const QString where = u" ("_s + hostAndPort(url) + QLatin1Char(')');
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return {Kind::Refused, u"SocketException: Connection refused"_s + where};
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return {Kind::HostLookup, u"SocketException: Failed host lookup: '%1'"_s.arg(url.host())};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {Kind::Unreachable, u"SocketException: Network is unreachable"_s + where};
    case QNetworkReply::SslHandshakeFailedError:
        return {Kind::Tls, u"HandshakeException: "_s + errorString + where};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        if (errorString.contains("reset"_L1, Qt::CaseInsensitive))
            return {Kind::Reset, u"ClientException: Connection reset by peer"_s + where};
        return {Kind::Closed,
                u"ClientException: Connection closed before full answer was received"_s + where};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return {Kind::Timeout, u"TimeoutException: "_s + requestLine(method, url) + where};
    default:
        break;
    }
    if (errorString.contains("reset"_L1, Qt::CaseInsensitive))
        return {Kind::Reset, u"ClientException: Connection reset by peer"_s + where};
    if (errorString.contains("unreachable"_L1, Qt::CaseInsensitive))
        return {Kind::Unreachable, u"SocketException: Network is unreachable"_s + where};
    return {Kind::Other, u"ClientException: "_s + errorString + where};
}

NetworkException NetworkException::timeout(std::chrono::milliseconds after,
                                           const QByteArray &method, const QUrl &url)
{
    return {Kind::Timeout,
            u"TimeoutException after "_s + seconds(after) + u": "_s + requestLine(method, url)};
}

CancelledException::CancelledException(const QByteArray &method, const QUrl &url)
    : m_text(u"CancelledException: "_s + requestLine(method, url))
{}

ResponseFormatException::ResponseFormatException(QString text)
    : m_text(u"FormatException: "_s + text)
{}

HttpException::HttpException(int status, const QByteArray &method, const QUrl &url, QByteArray body,
                             std::optional<std::chrono::seconds> retryAfter)
    : m_status(status)
    , m_target(QString::fromLatin1(method) + QLatin1Char(' ') + url.host() + url.path())
    , m_body(std::move(body))
    , m_retryAfter(retryAfter)
{}

QString HttpException::toString() const
{
    QString text = u"HttpException: status code: "_s + QString::number(m_status);
    const QString phrase = reasonPhrase(m_status);
    if (!phrase.isEmpty())
        text += QLatin1Char(' ') + phrase;
    return text + u" ("_s + m_target + QLatin1Char(')');
}

PostgrestException::PostgrestException(QString message, QString code, QString details,
                                       std::optional<QString> hint, int status)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_status(status)
{}

QString PostgrestException::toString() const
{
    return u"PostgrestException(message: %1, code: %2, details: %3, hint: %4)"_s.arg(
        m_message, m_code, m_details, optionalText(m_hint));
}

AuthException::AuthException(QString message, std::optional<QString> statusCode,
                             std::optional<QString> code)
    : m_message(std::move(message))
    , m_statusCode(std::move(statusCode))
    , m_code(std::move(code))
{}

int AuthException::status() const
{
    return m_statusCode ? m_statusCode->toInt() : 0;
}

QString AuthException::toString() const
{
    return className() + u"(message: %1, statusCode: %2, code: %3)"_s.arg(
                             m_message, optionalText(m_statusCode), optionalText(m_code));
}

AuthRetryableFetchException::AuthRetryableFetchException(QString message, int status)
    : AuthException(std::move(message),
                    status > 0 ? std::optional<QString>(QString::number(status)) : std::nullopt)
{}

QString AuthRetryableFetchException::toString() const
{
    return className() +
           u"(message: %1, statusCode: %2)"_s.arg(message(), optionalText(statusCode()));
}

AuthSessionMissingException::AuthSessionMissingException()
    : AuthException(u"Auth session missing!"_s, u"400"_s)
{}

FunctionException::FunctionException(int status, QJsonValue details, QString reasonPhrase,
                                     std::optional<std::chrono::seconds> retryAfter)
    : m_status(status)
    , m_details(std::move(details))
    , m_reasonPhrase(std::move(reasonPhrase))
    , m_retryAfter(retryAfter)
{}

QString FunctionException::toString() const
{
    return u"FunctionException(status: %1, details: %2, reasonPhrase: %3)"_s.arg(
        QString::number(m_status), dartString(m_details),
        m_reasonPhrase.isEmpty() ? u"null"_s : m_reasonPhrase);
}

SessionStoreException::SessionStoreException(QString text, bool backendUnavailable)
    : m_text(std::move(text))
    , m_backendUnavailable(backendUnavailable)
{}

QString SessionStoreException::toString() const
{
    return u"SessionStoreException: "_s + m_text;
}

} // namespace supabase
