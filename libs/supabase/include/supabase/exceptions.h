#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QNetworkReply>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace supabase {

/// Standard reason phrase of an HTTP status ("Not Found"); HTTP/2 replies carry none of their own.
[[nodiscard]] QString reasonPhrase(int status);

/// Renders decoded JSON the way the reference client prints it: {k: v}, [a, b], null, bare strings.
[[nodiscard]] QString dartString(const QJsonValue &value);

/// Base of every error the library throws; toString() is the text form error mappers match on.
class Exception : public std::exception
{
public:
    [[nodiscard]] virtual QString toString() const = 0;
    [[nodiscard]] const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

/// Transport failure: no HTTP answer was received.
class NetworkException final : public Exception
{
public:
    enum class Kind
    {
        Refused,
        HostLookup,
        Unreachable,
        Reset,
        Closed,
        Tls,
        Timeout,
        Other
    };

    NetworkException(Kind kind, QString text);

    /// Maps a Qt network error (no HTTP status received) to our text forms.
    [[nodiscard]] static NetworkException fromReplyError(QNetworkReply::NetworkError error,
                                                         const QString &errorString,
                                                         const QByteArray &method, const QUrl &url);
    /// "TimeoutException after 15s: GET /rest/v1/groups" (path only: queries may hold user data).
    [[nodiscard]] static NetworkException timeout(std::chrono::milliseconds after,
                                                  const QByteArray &method, const QUrl &url);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString toString() const override { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

/// The caller cancelled the request through its CancelToken.
class CancelledException final : public Exception
{
public:
    CancelledException(const QByteArray &method, const QUrl &url);
    [[nodiscard]] QString toString() const override { return m_text; }

private:
    QString m_text;
};

/// A 2xx answer whose body could not be decoded as promised.
class ResponseFormatException final : public Exception
{
public:
    explicit ResponseFormatException(QString text);
    [[nodiscard]] QString toString() const override { return m_text; }

private:
    QString m_text;
};

/// A non-2xx answer of a plain HTTP endpoint (object storage, direct multipart posts).
class HttpException final : public Exception
{
public:
    HttpException(int status, const QByteArray &method, const QUrl &url, QByteArray body = {},
                  std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QByteArray body() const { return m_body; }
    /// The answer's Retry-After, when it had one.
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    [[nodiscard]] QString toString() const override;

private:
    int m_status;
    QString m_target;
    QByteArray m_body;
    std::optional<std::chrono::seconds> m_retryAfter;
};

/// A non-2xx answer of the REST API.
class PostgrestException final : public Exception
{
public:
    PostgrestException(QString message, QString code, QString details,
                       std::optional<QString> hint = std::nullopt, int status = 0);

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString code() const { return m_code; }
    [[nodiscard]] QString details() const { return m_details; }
    [[nodiscard]] std::optional<QString> hint() const { return m_hint; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString toString() const override;

private:
    QString m_message;
    QString m_code;
    QString m_details;
    std::optional<QString> m_hint;
    int m_status;
};

/// An auth failure. Subclasses only change the class name in the text form.
class AuthException : public Exception
{
public:
    AuthException(QString message, std::optional<QString> statusCode = std::nullopt,
                  std::optional<QString> code = std::nullopt);

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] std::optional<QString> statusCode() const { return m_statusCode; }
    [[nodiscard]] std::optional<QString> code() const { return m_code; }
    /// The HTTP status as a number, 0 when there was none.
    [[nodiscard]] int status() const;
    [[nodiscard]] QString toString() const override;

protected:
    [[nodiscard]] virtual QString className() const { return QStringLiteral("AuthException"); }

private:
    QString m_message;
    std::optional<QString> m_statusCode;
    std::optional<QString> m_code;
};

/// The auth server answered with a 4xx error body.
class AuthApiException final : public AuthException
{
public:
    using AuthException::AuthException;

protected:
    [[nodiscard]] QString className() const override { return QStringLiteral("AuthApiException"); }
};

/// The auth server failed with a 5xx; the call may succeed later.
class AuthRetryableFetchException final : public AuthException
{
public:
    AuthRetryableFetchException(QString message, int status);
    [[nodiscard]] QString toString() const override;

protected:
    [[nodiscard]] QString className() const override
    {
        return QStringLiteral("AuthRetryableFetchException");
    }
};

/// A call that needs a signed-in user was made without a session.
class AuthSessionMissingException final : public AuthException
{
public:
    AuthSessionMissingException();

protected:
    [[nodiscard]] QString className() const override
    {
        return QStringLiteral("AuthSessionMissingException");
    }
};

/// A non-2xx answer (or relay error) of an edge function.
class FunctionException final : public Exception
{
public:
    FunctionException(int status, QJsonValue details, QString reasonPhrase,
                      std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    [[nodiscard]] int status() const { return m_status; }
    /// The answer's Retry-After, when it had one.
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    /// The decoded answer body: JSON when it was JSON, else the text.
    [[nodiscard]] QJsonValue details() const { return m_details; }
    [[nodiscard]] QString reasonPhrase() const { return m_reasonPhrase; }
    [[nodiscard]] QString toString() const override;

private:
    int m_status;
    QJsonValue m_details;
    QString m_reasonPhrase;
    std::optional<std::chrono::seconds> m_retryAfter;
};

/// The session store could not read or write.
class SessionStoreException final : public Exception
{
public:
    explicit SessionStoreException(QString text, bool backendUnavailable = false);
    /// True when no credential store exists on this machine (a fallback may take over).
    [[nodiscard]] bool backendUnavailable() const { return m_backendUnavailable; }
    [[nodiscard]] QString toString() const override;

private:
    QString m_text;
    bool m_backendUnavailable;
};

} // namespace supabase
