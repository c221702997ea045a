/*
 * Sends one HttpRequest over Qt's network stack and returns the complete response or throws.
 * HttpClient::send builds the Qt request, picks the body source and suspends on a PendingRequest,
 * which watches the reply and records whether a time-out, a cancellation, a loss or a normal
 * finish ended it. send then turns that outcome into an exception or an HttpResponse; HTTP error
 * statuses such as 404 are returned, not thrown. A cancellation travels from CancelToken through
 * the shared CancelState, whose signal aborts the replies still in flight.
 */
#include "supabase/http_client.h"

#include "supabase/exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

namespace supabase {

namespace detail {

// One-way flag behind a CancelToken. The flag serves requests that have not started, which send()
// checks before creating a reply; the signal serves those already running.
class CancelState final : public QObject
{
    Q_OBJECT
public:
    void cancel()
    {
        if (m_cancelled)
            return;
        // Set before the signal, so a slot that runs during the emit already sees isCancelled() as
        // true and a nested cancel() returns early.
        m_cancelled = true;
        Q_EMIT cancelled();
    }
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

/// Watches one reply: arms the timer of the current phase, aborts on time-out or cancellation,
/// and reports exactly once how the reply ended (even when the manager deletes it).
class PendingRequest final : public QObject
{
    Q_OBJECT
public:
    // The first cause wins: once the outcome has left Running nothing overwrites it. The finished
    // signal that follows an abort therefore cannot turn TimedOut or Cancelled into Finished.
    enum class Outcome
    {
        Running,
        Finished,
        TimedOut,
        Cancelled,
        // The reply was destroyed before it reported finished.
        Lost
    };

    // A limit of zero or less leaves its phase without a time-out, and a null cancel means the
    // request cannot be cancelled. The Connect timer starts right here, so construct this directly
    // after the reply.
    PendingRequest(QNetworkReply *reply, bool hasBody, Timeouts timeouts, ProgressCallback progress,
                   CancelState *cancel)
        : m_reply(reply)
        , m_timeouts(timeouts)
        , m_progress(std::move(progress))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &PendingRequest::onTimeout);
        arm(Phase::Connect);

        // Phase changes come from whichever signal the protocol path emits: requestSent is
        // HTTP/1 only, so TLS completion and the last upload report move the phase too.
        connect(reply, &QNetworkReply::encrypted, this, [this, hasBody] {
            if (m_phase == Phase::Connect)
                arm(hasBody ? Phase::Send : Phase::Receive);
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            // With 300 of 1000 bytes sent the Send timer restarts; at 1000 of 1000 the wait for
            // the answer begins. Once in Receive, upload reports no longer move the phase, so a
            // late one cannot pull it back.
            if (m_phase != Phase::Receive && sent > 0)
                arm(sent == total ? Phase::Receive : Phase::Send);
            // Qt ends every upload with a (0, 0) report, which would reset a progress bar.
            if (m_progress && (sent > 0 || total > 0))
                m_progress(sent, total);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] { arm(Phase::Receive); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { arm(Phase::Receive); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { arm(Phase::Receive); });
        connect(reply, &QNetworkReply::downloadProgress, this, [this] { arm(Phase::Receive); });
        // An aborted reply also emits finished, so timed-out and cancelled requests reach done()
        // through this connection too.
        connect(reply, &QNetworkReply::finished, this, [this] { settle(Outcome::Finished); });
        // The manager deletes its replies when it dies; resuming the caller inside that
        // destructor would run user code on a half-destroyed client, so report it later.
        connect(reply, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { settle(Outcome::Lost); }, Qt::QueuedConnection);
        });
        if (cancel) {
            connect(cancel, &CancelState::cancelled, this, [this] {
                if (m_outcome == Outcome::Running) {
                    // Recorded before the abort, because abort() may emit finished at once and
                    // settle() would then record Finished.
                    m_outcome = Outcome::Cancelled;
                    abortReply();
                }
            });
        }
    }

    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    // Zero unless outcome() is TimedOut.
    [[nodiscard]] std::chrono::milliseconds expiredAfter() const { return m_expiredAfter; }

Q_SIGNALS:
    void done();

private:
    enum class Phase
    {
        Connect,
        Send,
        Receive
    };

    // Enters a phase and restarts its timer from zero. Progress signals call this again and again,
    // so the send and receive limits bound the silence between two signals, not the whole
    // transfer: with a receive limit of 30 s, a two-minute download passes as long as data keeps
    // arriving.
    void arm(Phase phase)
    {
        m_phase = phase;
        const auto limit = limitOf(phase);
        // A phase without a limit must stop the timer, or the one started for the previous phase
        // would run on and abort this one.
        if (limit.count() > 0)
            m_timer.start(limit);
        else
            m_timer.stop();
    }

    [[nodiscard]] std::chrono::milliseconds limitOf(Phase phase) const
    {
        switch (phase) {
        case Phase::Connect:
            return m_timeouts.connect;
        case Phase::Send:
            return m_timeouts.send;
        case Phase::Receive:
            return m_timeouts.receive;
        }
        return {};
    }

    void onTimeout()
    {
        // After a cancellation the timer runs until the reply settles, so it can still fire; the
        // cause already recorded stays.
        if (m_outcome != Outcome::Running)
            return;
        m_outcome = Outcome::TimedOut;
        // Read before the abort, since the abort may complete the request and the outcome must be
        // fully described by then.
        m_expiredAfter = limitOf(m_phase);
        abortReply();
    }

    void abortReply()
    {
        if (m_reply)
            m_reply->abort();
    }

    // Common end for finished and destroyed. Both may arrive for the same reply, and m_done keeps
    // done() to a single emission.
    void settle(Outcome outcome)
    {
        m_timer.stop();
        if (m_outcome == Outcome::Running)
            m_outcome = outcome;
        if (m_done)
            return;
        m_done = true;
        // Emitted last, when the outcome and m_done are final, so whoever wakes up reads settled
        // values.
        Q_EMIT done();
    }

    // Not owned; becomes null when the reply is destroyed, which abortReply() checks.
    QPointer<QNetworkReply> m_reply;
    Timeouts m_timeouts;
    ProgressCallback m_progress;
    QTimer m_timer;
    Phase m_phase = Phase::Connect;
    Outcome m_outcome = Outcome::Running;
    std::chrono::milliseconds m_expiredAfter{0};
    bool m_done = false;
};

} // namespace detail

namespace {

// The caller owns the result. Opened files are children of the multipart and are deleted with it,
// so one delete releases everything, including on the failure path before the throw.
QHttpMultiPart *buildMultipart(const MultipartForm &form)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &part : form.parts()) {
        QHttpPart httpPart;
        QString disposition = u"form-data; name=\"%1\""_s.arg(part.name);
        if (!part.fileName.isEmpty())
            disposition += u"; filename=\"%1\""_s.arg(part.fileName);
        httpPart.setRawHeader("Content-Disposition", disposition.toUtf8());
        if (!part.contentType.isEmpty())
            httpPart.setRawHeader("Content-Type", part.contentType);
        // A file path takes precedence over inline data. The file is handed over as an open device
        // and read during the upload, not loaded into memory here.
        if (!part.filePath.isEmpty()) {
            auto *file = new QFile(part.filePath, multipart);
            if (!file->open(QIODevice::ReadOnly)) {
                delete multipart;
                throw ResponseFormatException(u"cannot open file for upload: "_s + part.fileName);
            }
            httpPart.setBodyDevice(file);
        } else {
            httpPart.setBody(part.data);
        }
        multipart->append(httpPart);
    }
    return multipart;
}

// HTTP header names ignore case: content-type matches Content-Type.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins. A missing header and a header with an empty value look the same to the
// caller: both give an empty result.
QByteArray findHeader(const Headers &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

} // namespace

CancelToken::CancelToken()
    : m_state(std::make_shared<detail::CancelState>())
{}

// Const because only the shared state changes, not the token itself.
void CancelToken::cancel() const
{
    m_state->cancel();
}

bool CancelToken::isCancelled() const
{
    return m_state->isCancelled();
}

// The empty file name makes buildMultipart leave out the filename attribute, which marks the part
// as a plain field.
void MultipartForm::addField(const QString &name, const QString &value)
{
    m_parts.append({name, {}, {}, value.toUtf8(), {}});
}

void MultipartForm::addFile(const QString &name, const QString &fileName,
                            const QByteArray &contentType, const QByteArray &data)
{
    m_parts.append({name, fileName, contentType, data, {}});
}

// Stores only the path. The file is opened when the request is sent, so a missing file surfaces as
// an exception from send(), not here.
void MultipartForm::addFileFromPath(const QString &name, const QString &fileName,
                                    const QByteArray &contentType, const QString &filePath)
{
    m_parts.append({name, fileName, contentType, {}, filePath});
}

// Replaces earlier values whatever their case: setting content-type after Content-Type leaves one
// entry, with the new spelling.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &pair) { return sameName(pair.first, name); });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

// Reads both forms of the header: 120 gives 120 seconds, and an HTTP date gives the time left
// until then, or 0 if it has passed. A missing, negative or unreadable value gives nullopt.
std::optional<std::chrono::seconds> retryAfterOf(const Headers &headers)
{
    const QByteArray value = findHeader(headers, "Retry-After").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    if (isNumber)
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    // HTTP dates end in "GMT", which Qt's RFC 2822 reader does not take for a zone.
    QString text = QString::fromLatin1(value);
    if (text.endsWith(u" GMT"_s))
        text = text.chopped(4) + u" +0000"_s;
    const QDateTime at = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::chrono::seconds(std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(at)));
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

// The manager is a child of the client, so destroying the client also destroys the replies still
// in flight; their requests end as Outcome::Lost.
HttpClient::HttpClient(Timeouts timeouts, QByteArray userAgent, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timeouts(timeouts)
    , m_userAgent(std::move(userAgent))
{}

HttpClient::~HttpClient() = default;

// The request is taken by value so that the coroutine frame owns it across the suspension. After
// the co_await no member of the client may be used, because the client can be destroyed while the
// request waits.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // A token cancelled earlier does not emit its signal again, so PendingRequest would never hear
    // of it.
    if (request.cancel && request.cancel->isCancelled())
        throw CancelledException(request.method, request.url);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // Applied after the default user agent, so a User-Agent among the request's headers replaces
    // it.
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    // Body sources in order of precedence: file, multipart form, raw bytes. Only the first one
    // present is sent.
    if (!request.bodyFilePath.isEmpty()) {
        auto *file = new QFile(request.bodyFilePath);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            throw ResponseFormatException(u"cannot open file for upload: "_s +
                                          QFileInfo(request.bodyFilePath).fileName());
        }
        // The length is fixed up front: a file that changes while it is sent fails the request
        // instead of sending a body that does not match its header.
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = m_manager->sendCustomRequest(networkRequest, request.method, file);
        // The device is read until the upload ends, so the reply takes ownership and both go
        // together.
        file->setParent(reply);
    } else if (request.multipart) {
        QHttpMultiPart *multipart = buildMultipart(*request.multipart);
        reply = m_manager->sendCustomRequest(networkRequest, request.method, multipart);
        multipart->setParent(reply);
    } else if (!request.body.isEmpty() || request.method != "GET") {
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    } else {
        reply = m_manager->sendCustomRequest(networkRequest, request.method);
    }

    // Decides whether a completed TLS handshake starts the Send or the Receive timer. A POST with
    // an empty body counts as having none.
    const bool hasBody =
        request.multipart || !request.body.isEmpty() || !request.bodyFilePath.isEmpty();
    auto pending = std::make_unique<detail::PendingRequest>(
        reply, hasBody, request.timeouts.value_or(m_timeouts), std::move(request.onSendProgress),
        request.cancel ? request.cancel->state() : nullptr);
    // done() fires once, so waiting for it after it has fired would never resume.
    if (!pending->isDone())
        co_await qCoro(pending.get(), &detail::PendingRequest::done);

    const QPointer<QNetworkReply> guard(reply);
    const auto cleanup = qScopeGuard([guard] {
        if (guard)
            guard->deleteLater();
    });

    switch (pending->outcome()) {
    case detail::PendingRequest::Outcome::TimedOut:
        throw NetworkException::timeout(pending->expiredAfter(), request.method, request.url);
    case detail::PendingRequest::Outcome::Cancelled:
        throw CancelledException(request.method, request.url);
    case detail::PendingRequest::Outcome::Lost:
        throw NetworkException::fromReplyError(QNetworkReply::RemoteHostClosedError, u"closed"_s,
                                               request.method, request.url);
    // Running cannot be left once done() has fired; it is listed so that the switch covers every
    // enumerator.
    case detail::PendingRequest::Outcome::Running:
    case detail::PendingRequest::Outcome::Finished:
        break;
    }

    // Errors below 200 are transport and proxy failures: a status seen before them (a body cut
    // short) is no complete answer.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    // A 404 makes Qt report ContentNotFoundError (203), which is not below 200, so it goes back as
    // a response. HostNotFoundError (3) comes without a status and throws.
    if (!status.isValid() || transportFailed) {
        throw NetworkException::fromReplyError(reply->error(), reply->errorString(), request.method,
                                               request.url);
    }
    HttpResponse response;
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

} // namespace supabase

#include "http_client.moc"
