#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace supabase {

/// Per-phase limits. Connect: until the request starts going out. Send and receive: the longest
/// silence allowed while the body goes out or the answer comes in. Zero disables a phase.
struct Timeouts
{
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{15000};
};

namespace detail {
class CancelState;
}

/// Shared cancellation handle: copies refer to the same flag; cancel() aborts every request that
/// was given this token.
class CancelToken final
{
public:
    CancelToken();
    void cancel() const;
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] detail::CancelState *state() const { return m_state.get(); }

private:
    std::shared_ptr<detail::CancelState> m_state;
};

/// A multipart/form-data body: plain fields and files, from memory or from disk.
class MultipartForm final
{
public:
    struct Part
    {
        QString name{};
        QString fileName{};
        QByteArray contentType{};
        QByteArray data{};
        QString filePath{};
    };

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &data);
    /// The file is streamed from disk when the request is sent.
    void addFileFromPath(const QString &name, const QString &fileName,
                         const QByteArray &contentType, const QString &filePath);
    [[nodiscard]] const QList<Part> &parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;
/// Bytes of the body sent so far and the total (-1 when unknown).
using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url{};
    Headers headers{};
    QByteArray body{};
    /// Sent as the body, streamed from disk instead of `body` (large uploads).
    QString bodyFilePath{};
    std::optional<MultipartForm> multipart{};
    ProgressCallback onSendProgress{};
    std::optional<CancelToken> cancel{};
    std::optional<Timeouts> timeouts{};

    /// Replaces a header of the same name (case-insensitive).
    void setHeader(const QByteArray &name, const QByteArray &value);
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

/// The wait an answer asks for in its Retry-After header (seconds or an HTTP date); none when
/// absent or unreadable. A date in the past gives zero.
[[nodiscard]] std::optional<std::chrono::seconds> retryAfterOf(const Headers &headers);

struct HttpResponse
{
    int status = 0;
    Headers headers{};
    QByteArray body{};

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
};

/// Sends requests with time-outs, cancellation and progress. Any HTTP status is an answer;
/// transport failures throw NetworkException, cancellation throws CancelledException.
class HttpClient final : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(Timeouts timeouts = {}, QByteArray userAgent = "supabase-qt/1.0",
                        QObject *parent = nullptr);
    ~HttpClient() override;

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request);

    [[nodiscard]] Timeouts timeouts() const { return m_timeouts; }
    [[nodiscard]] QByteArray userAgent() const { return m_userAgent; }

private:
    QNetworkAccessManager *m_manager;
    Timeouts m_timeouts;
    QByteArray m_userAgent;
};

} // namespace supabase
