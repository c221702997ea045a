/*
 * Does the file and network work of an upload and decides what a failure means, keeping no upload
 * state between calls. Hashing and EXIF reading run on worker threads and hand their results back
 * to the awaiting coroutine. Failures travel as exceptions, and the classifiers rethrow an
 * exception_ptr to learn its type. Retrying has two levels: retryOnRateLimit repeats a single call
 * after a cancellable wait, while isTransientError and backoffDelayMs let the caller plan a later
 * run of the whole item.
 */
#include "services/upload_transfer.h"

#include <supabase/exceptions.h>

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent>

#include <libexif/exif-data.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcUploadTransfer, "lumivast.upload.transfer")
Q_LOGGING_CATEGORY(lcB2Upload, "lumivast.upload.b2")

using namespace Qt::Literals::StringLiterals;

namespace {

// EXIF data sits near the start of a JPEG and a JPEG segment cannot exceed 64 KB, so the head is
// enough and the whole photo need not be read.
constexpr qint64 kExifHeadBytes = 65536;
constexpr qint64 kHashBlockBytes = 1 << 20;
constexpr int kRateLimitMaxWaitSeconds = 60;
constexpr qint64 kBackoffBaseMs = 500;
constexpr qint64 kBackoffCapMs = 10000;
constexpr qint64 kCancelPollMs = 50;
// A Retry-After beyond this is a broken answer, not a plan; the waits cap it much lower anyway.
constexpr qint64 kRetryAfterCeilingSeconds = 3600;

// A non-empty error means failure. The worker returns it as a value, and each caller decides what
// to make of it: md5OfFile gives nullopt, computeMd5 throws.
struct HashOutcome
{
    QString hash;
    QString error;
};

// Reads block by block, so memory use stays at 1 MiB whatever the file size. An empty file is no
// error: the first read returns 0 and the digest of no data comes back.
HashOutcome hashOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, u"Failed to read file for hashing: "_s + file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray block(kHashBlockBytes, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return {{}, u"Failed to read file for hashing: "_s + file.errorString()};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    return {QString::fromLatin1(hash.result().toHex()), {}};
}

QString exifText(ExifData *data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry)
        return {};
    char buffer[64] = {};
    exif_entry_get_value(entry, buffer, sizeof buffer);
    return QString::fromLatin1(buffer).trimmed();
}

// Returns null for a null error or another type. A match is copied into holder and the pointer
// refers to that copy, so holder must outlive its use.
template<typename Error>
const Error *asError(const std::exception_ptr &error, std::unique_ptr<Error> &holder)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Error &e) {
        holder = std::make_unique<Error>(e);
        return holder.get();
    } catch (...) {
    }
    return nullptr;
}

template<typename Error>
bool is(const std::exception_ptr &error)
{
    std::unique_ptr<Error> holder;
    return asError<Error>(error, holder) != nullptr;
}

} // namespace

std::optional<QString> UploadTransfer::md5OfFile(const QString &path)
{
    HashOutcome outcome = hashOfFile(path);
    if (!outcome.error.isEmpty())
        return std::nullopt;
    return outcome.hash;
}

// The path is taken by value because the coroutine and its worker may outlive the caller's
// argument. A read error is thrown only after the worker has ended, in the awaiting coroutine.
QCoro::Task<QString> UploadTransfer::computeMd5(QString path)
{
    auto future = QtConcurrent::run([path] { return hashOfFile(path); });
    const HashOutcome outcome = co_await future;
    if (!outcome.error.isEmpty())
        throw std::runtime_error(outcome.error.toStdString());
    co_return outcome.hash;
}

QCoro::Task<std::optional<QString>> UploadTransfer::readCaptureTime(QString path)
{
    auto future = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return captureTimeFromExif(file.read(kExifHeadBytes));
    });
    co_return co_await future;
}

// Prefers the moment the picture was taken and falls back to the general date tag. "2024:05:01
// 12:30:45" splits at colons and the blank into six numbers and becomes
// "2024-05-01T12:30:45.000Z": the digits are kept as written and labelled UTC, with no zone
// conversion. Missing or malformed dates give nullopt.
std::optional<QString> UploadTransfer::captureTimeFromExif(const QByteArray &head)
{
    if (head.isEmpty())
        return std::nullopt;
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(
        exif_data_new_from_data(reinterpret_cast<const unsigned char *>(head.constData()),
                                static_cast<unsigned int>(head.size())),
        &exif_data_unref);
    if (!data)
        return std::nullopt;
    QString text = exifText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (text.isEmpty())
        text = exifText(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression separators(u"[: ]"_s);
    const QStringList parts = text.split(separators);
    if (parts.size() < 6)
        return std::nullopt;
    int values[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QDateTime moment(QDate(values[0], values[1], values[2]),
                           QTime(values[3], values[4], values[5]), Qt::UTC);
    // Numbers alone do not make a date: "0000:00:00 00:00:00" passes the parsing above and is
    // turned away here.
    if (!moment.isValid())
        return std::nullopt;
    return moment.toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s);
}

// Accepts an answer with or without a "data" envelope, so callers read the same fields either way.
QJsonObject UploadTransfer::unwrap(const QJsonObject &answer)
{
    const QJsonValue data = answer.value(u"data"_s);
    return data.isObject() ? data.toObject() : answer;
}

// Takes "pair" if it is an object, else the first element of "pairs". All four strings must be
// present; a partial pair counts as none, so no upload starts without its keys.
std::optional<PresignPair> UploadTransfer::pairOf(const QJsonObject &presign)
{
    QJsonValue pair = presign.value(u"pair"_s);
    if (!pair.isObject()) {
        const QJsonArray pairs = presign.value(u"pairs"_s).toArray();
        if (pairs.isEmpty() || !pairs.first().isObject())
            return std::nullopt;
        pair = pairs.first();
    }
    const QJsonObject object = pair.toObject();
    const QStringList keys{u"original_key"_s, u"thumb_key"_s, u"original_put_url"_s,
                           u"thumb_put_url"_s};
    for (const auto &key : keys) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    return PresignPair{object.value(keys[0]).toString(), object.value(keys[1]).toString(),
                       object.value(keys[2]).toString(), object.value(keys[3]).toString()};
}

std::optional<QString> UploadTransfer::photoIdOf(const QJsonObject &answer)
{
    const QJsonValue id = answer.value(u"photo"_s).toObject().value(u"photo_id"_s);
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

// Returns normally only for a success status; any other response is thrown as an HttpException
// that keeps the status and Retry-After for isTransientError and backoffDelayMs. The strings are
// taken by value for the coroutine's lifetime, but http is a reference and must outlive the
// transfer.
QCoro::Task<> UploadTransfer::uploadToB2(supabase::HttpClient &http, QString url, QString path,
                                         std::optional<supabase::CancelToken> cancel,
                                         std::function<void(double)> onProgress)
{
    const qint64 length = QFileInfo(path).size();
    const QString sizeKb = QString::number(static_cast<double>(length) / 1024.0, 'f', 1);
    // The address carries a signature and the folder an account name: the lines name the file
    // and the host and path of the address only.
    const QString name = QFileInfo(path).fileName();
    qCDebug(lcB2Upload).noquote() << u"📤 B2 upload starting | file: "_s + name + u" | size: "_s +
                                         sizeKb + u" KB"_s;
    supabase::HttpRequest request;
    request.method = "PUT";
    request.url = QUrl(url);
    request.bodyFilePath = path;
    request.setHeader("content-type", "image/jpeg");
    request.cancel = std::move(cancel);
    if (onProgress) {
        request.onSendProgress = [onProgress](qint64 sent, qint64 total) {
            if (total > 0)
                onProgress(static_cast<double>(sent) / static_cast<double>(total));
        };
    }
    try {
        auto sending = http.send(request);
        const supabase::HttpResponse response = co_await std::move(sending);
        if (!response.isSuccess()) {
            throw supabase::HttpException(response.status, request.method, request.url,
                                          response.body, supabase::retryAfterOf(response.headers));
        }
    } catch (const supabase::CancelledException &) {
        // Caught ahead of the general handler so that a cancel is not logged as a failed upload.
        throw;
    } catch (const supabase::Exception &error) {
        std::unique_ptr<supabase::HttpException> holder;
        const auto *http = asError<supabase::HttpException>(std::current_exception(), holder);
        const QUrl target(url);
        const QString shortUrl =
            (target.scheme() + u"://"_s + target.host() + target.path()).left(80) + u"..."_s;
        qCDebug(lcB2Upload).noquote()
            << u"❌ B2 upload FAILED\n  file: "_s + name + u"\n  size: "_s + sizeKb +
                   u" KB\n  status: "_s +
                   (http ? QString::number(http->status()) : u"no response"_s) + u"\n  kind: "_s +
                   (http ? u"badResponse"_s : u"connection"_s) + u"\n  message: "_s +
                   error.toString() + u"\n  body: "_s +
                   (http && !http->body().isEmpty() ? QString::fromUtf8(http->body().left(300))
                                                    : u"no response body"_s) +
                   u"\n  url: "_s + shortUrl;
        throw;
    }
    qCDebug(lcB2Upload).noquote() << u"✅ B2 upload complete | file: "_s + name;
}

// Calls action again for each try, since a task yields its result once. There are at most
// kRateLimitRetries repeats after the first call; a cancellation or an error whose text matches no
// marker is rethrown at once.
QCoro::Task<QJsonObject> UploadTransfer::retryOnRateLimit(
    std::function<QCoro::Task<QJsonObject>(std::optional<supabase::CancelToken>)> action,
    std::optional<supabase::CancelToken> cancel)
{
    static const QStringList markers{u"429"_s,
                                     u"401"_s,
                                     u"Too Many Requests"_s,
                                     u"Unauthorized"_s,
                                     u"rate limit"_s,
                                     u"API rate limit exceeded"_s,
                                     u"timed out"_s,
                                     u"TimeoutException"_s};
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            auto running = action(cancel);
            co_return co_await std::move(running);
        } catch (...) {
            // C++ forbids co_await inside a catch block, so the error is kept and the wait happens
            // after it.
            failure = std::current_exception();
        }
        const QString text = textOf(failure);
        const bool retryable = std::any_of(markers.begin(), markers.end(), [&](const QString &m) {
            return text.contains(m, Qt::CaseSensitive);
        });
        if (!retryable || attempt >= kRateLimitRetries || isCancellation(failure))
            std::rethrow_exception(failure);
        const std::chrono::seconds wait = rateLimitWait(attempt, retryAfterOf(failure));
        qCDebug(lcUploadTransfer).noquote()
            << u"[Upload] Transient error (%1), retrying in %2s (attempt %3/%4)"_s.arg(text)
                   .arg(wait.count())
                   .arg(attempt + 1)
                   .arg(kRateLimitRetries);
        auto waiting = cancellableWait(wait, cancel);
        co_await std::move(waiting);
    }
}

// Doubles from 2 s: attempts 0, 1 and 2 wait 2, 4 and 8 s, and attempt 5 would give 64 but is cut
// to 60. A Retry-After can only lengthen the wait, up to the same cap.
std::chrono::seconds UploadTransfer::rateLimitWait(int attempt,
                                                   std::optional<std::chrono::seconds> retryAfter)
{
    qint64 seconds = 2LL << std::clamp(attempt, 0, 16);
    if (retryAfter)
        seconds = std::max<qint64>(seconds, retryAfter->count());
    return std::chrono::seconds(std::min<qint64>(seconds, kRateLimitMaxWaitSeconds));
}

// Draws a random delay from a window that doubles with n. For n = 2 the window is 500 << 2 = 2000
// ms, so a draw of 0.25 gives 500 ms and a draw of 1.0 gives 1999. From n = 5 on, the window stays
// at 10000 ms. A Retry-After of 3 s raises a shorter delay to 3000 ms; one of 20 s is cut to
// 10000.
qint64 UploadTransfer::backoffDelayMs(int n, double draw,
                                      std::optional<std::chrono::seconds> retryAfter)
{
    const qint64 window = std::min(kBackoffBaseMs << std::clamp(n, 0, 16), kBackoffCapMs);
    qint64 delay = std::min(window - 1, static_cast<qint64>(std::clamp(draw, 0.0, 1.0) * window));
    if (retryAfter)
        delay = std::max<qint64>(delay, retryAfter->count() * 1000);
    return std::min(delay, kBackoffCapMs);
}

QCoro::Task<> UploadTransfer::cancellableWait(std::chrono::milliseconds duration,
                                              std::optional<supabase::CancelToken> cancel)
{
    // The token tells no one when it fires: the wait looks at it often enough that a cancel
    // frees the item's slot at once to the user's eye.
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (cancel && cancel->isCancelled())
            throw supabase::CancelledException("WAIT", QUrl());
        // Measured against the clock on each round, so late timers do not add up over many short
        // slices. Without a token one timer covers the whole wait.
        const qint64 left = duration.count() - clock.elapsed();
        if (left <= 0)
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(
            std::chrono::milliseconds(cancel ? std::min<qint64>(left, kCancelPollMs) : left));
        co_await timer;
    }
}

// An HTTP status settles the matter before any text is looked at: a 404 is final even if its
// message mentions a connection. Text matching is the last resort for errors of other types, and
// it lowercases the message because the markers are lowercase.
bool UploadTransfer::isTransientError(const std::exception_ptr &error)
{
    if (isCancellation(error))
        return false;
    std::unique_ptr<supabase::HttpException> holder;
    if (const auto *http = asError<supabase::HttpException>(error, holder)) {
        const int status = http->status();
        return status == 408 || status == 429 || (status >= 500 && status <= 599);
    }
    if (isNoResponseError(error))
        return true;
    const QString text = textOf(error).toLower();
    static const QStringList markers{u"timeout"_s, u"timed out"_s, u"socketexception"_s,
                                     u"connection"_s, u"network"_s};
    return std::any_of(markers.begin(), markers.end(),
                       [&](const QString &marker) { return text.contains(marker); });
}

bool UploadTransfer::isNoResponseError(const std::exception_ptr &error)
{
    return is<supabase::NetworkException>(error);
}

bool UploadTransfer::isCancellation(const std::exception_ptr &error)
{
    return is<supabase::CancelledException>(error);
}

// Only these two exception types are asked for a Retry-After; anything else, a null error
// included, gives nullopt.
std::optional<std::chrono::seconds> UploadTransfer::retryAfterOf(const std::exception_ptr &error)
{
    std::optional<std::chrono::seconds> asked;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const supabase::HttpException &e) {
        asked = e.retryAfter();
    } catch (const supabase::FunctionException &e) {
        asked = e.retryAfter();
    } catch (...) {
    }
    if (asked && asked->count() > kRetryAfterCeilingSeconds)
        asked = std::chrono::seconds(kRetryAfterCeilingSeconds);
    return asked;
}

// Gives a text for whatever was thrown; null errors and foreign types become "unknown error".
// retryOnRateLimit and isTransientError search this text, so its wording affects what is retried.
QString UploadTransfer::textOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const supabase::Exception &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"unknown error"_s;
}
