#include "supabase/exceptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace supabase {

namespace {

QString hostAndPort(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QString requestLine(const QByteArray &method, const QUrl &url)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + url.path();
}

QString optionalText(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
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
        return QStringLiteral("Continue");
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 202:
        return QStringLiteral("Accepted");
    case 204:
        return QStringLiteral("No Content");
    case 206:
        return QStringLiteral("Partial Content");
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 304:
        return QStringLiteral("Not Modified");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Precondition Failed");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QString();
    }
}

QString dartString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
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
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const auto object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + dartString(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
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
    const QString where = QStringLiteral(" (") + hostAndPort(url) + QLatin1Char(')');
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return {Kind::Refused, QStringLiteral("SocketException: Connection refused") + where};
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return {Kind::HostLookup,
                QStringLiteral("SocketException: Failed host lookup: '%1'").arg(url.host())};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {Kind::Unreachable,
                QStringLiteral("SocketException: Network is unreachable") + where};
    case QNetworkReply::SslHandshakeFailedError:
        return {Kind::Tls, QStringLiteral("HandshakeException: ") + errorString + where};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        if (errorString.contains(QLatin1String("reset"), Qt::CaseInsensitive))
            return {Kind::Reset,
                    QStringLiteral("ClientException: Connection reset by peer") + where};
        return {
            Kind::Closed,
            QStringLiteral("ClientException: Connection closed before full answer was received") +
                where};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return {Kind::Timeout,
                QStringLiteral("TimeoutException: ") + requestLine(method, url) + where};
    default:
        break;
    }
    if (errorString.contains(QLatin1String("reset"), Qt::CaseInsensitive))
        return {Kind::Reset, QStringLiteral("ClientException: Connection reset by peer") + where};
    if (errorString.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        return {Kind::Unreachable,
                QStringLiteral("SocketException: Network is unreachable") + where};
    return {Kind::Other, QStringLiteral("ClientException: ") + errorString + where};
}

NetworkException NetworkException::timeout(std::chrono::milliseconds after,
                                           const QByteArray &method, const QUrl &url)
{
    return {Kind::Timeout, QStringLiteral("TimeoutException after ") + seconds(after) +
                               QStringLiteral(": ") + requestLine(method, url)};
}

CancelledException::CancelledException(const QByteArray &method, const QUrl &url)
    : m_text(QStringLiteral("CancelledException: ") + requestLine(method, url))
{}

ResponseFormatException::ResponseFormatException(QString text)
    : m_text(QStringLiteral("FormatException: ") + text)
{}

HttpException::HttpException(int status, const QByteArray &method, const QUrl &url, QByteArray body)
    : m_status(status)
    , m_target(QString::fromLatin1(method) + QLatin1Char(' ') + url.host() + url.path())
    , m_body(std::move(body))
{}

QString HttpException::toString() const
{
    QString text = QStringLiteral("HttpException: status code: ") + QString::number(m_status);
    const QString phrase = reasonPhrase(m_status);
    if (!phrase.isEmpty())
        text += QLatin1Char(' ') + phrase;
    return text + QStringLiteral(" (") + m_target + QLatin1Char(')');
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
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(m_message, m_code, m_details, optionalText(m_hint));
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
    return className() + QStringLiteral("(message: %1, statusCode: %2, code: %3)")
                             .arg(m_message, optionalText(m_statusCode), optionalText(m_code));
}

AuthRetryableFetchException::AuthRetryableFetchException(QString message, int status)
    : AuthException(std::move(message),
                    status > 0 ? std::optional<QString>(QString::number(status)) : std::nullopt)
{}

QString AuthRetryableFetchException::toString() const
{
    return className() + QStringLiteral("(message: %1, statusCode: %2)")
                             .arg(message(), optionalText(statusCode()));
}

AuthSessionMissingException::AuthSessionMissingException()
    : AuthException(QStringLiteral("Auth session missing!"), QStringLiteral("400"))
{}

FunctionException::FunctionException(int status, QJsonValue details, QString reasonPhrase)
    : m_status(status)
    , m_details(std::move(details))
    , m_reasonPhrase(std::move(reasonPhrase))
{}

QString FunctionException::toString() const
{
    return QStringLiteral("FunctionException(status: %1, details: %2, reasonPhrase: %3)")
        .arg(QString::number(m_status), dartString(m_details),
             m_reasonPhrase.isEmpty() ? QStringLiteral("null") : m_reasonPhrase);
}

SessionStoreException::SessionStoreException(QString text, bool backendUnavailable)
    : m_text(std::move(text))
    , m_backendUnavailable(backendUnavailable)
{}

QString SessionStoreException::toString() const
{
    return QStringLiteral("SessionStoreException: ") + m_text;
}

} // namespace supabase
