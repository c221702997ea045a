#pragma once

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

/// The presigned targets of one photo in object storage.
struct PresignPair
{
    QString originalKey;
    QString thumbKey;
    QString originalPutUrl;
    QString thumbPutUrl;
};

/// The per-photo exchanges of the upload engine that hold no engine state: the content hash,
/// the capture time, reading the service's answers, the PUT to a presigned target, the wrapper
/// that retries rate-limited backend calls, and which failures are worth another attempt.
class UploadTransfer final
{
public:
    UploadTransfer() = delete;

    /// Retries of `retryOnRateLimit` after the first run.
    static constexpr int kRateLimitRetries = 7;

    /// MD5 of the file's bytes as 32 lower-case hex digits, read in large blocks on a worker.
    /// Throws std::runtime_error when the file cannot be read.
    [[nodiscard]] static QCoro::Task<QString> computeMd5(QString path);
    /// The same, blocking (for code already on a worker); none when the file cannot be read.
    [[nodiscard]] static std::optional<QString> md5OfFile(const QString &path);

    /// The capture time from the EXIF of the file's first 64 KiB as ISO-8601 UTC with
    /// milliseconds ("2024-03-09T14:05:30.000Z"), read on a worker; none on any failure.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> readCaptureTime(QString path);
    /// The same from bytes already read (the start of a file).
    [[nodiscard]] static std::optional<QString> captureTimeFromExif(const QByteArray &head);

    /// The answer's "data" member when it is an object, else the whole answer.
    [[nodiscard]] static QJsonObject unwrap(const QJsonObject &answer);
    /// "pair", or the first of a non-empty "pairs"; none when neither holds one.
    [[nodiscard]] static std::optional<PresignPair> pairOf(const QJsonObject &presign);
    /// "photo"."photo_id" of an answer, when it is a string.
    [[nodiscard]] static std::optional<QString> photoIdOf(const QJsonObject &answer);

    /// PUTs the file to a presigned address as image/jpeg, streamed from disk. `onProgress`
    /// gets the fraction sent whenever the total is known. Throws supabase::HttpException for a
    /// refusal, NetworkException for transport failures, CancelledException when `cancel`
    /// fires.
    [[nodiscard]] static QCoro::Task<> uploadToB2(supabase::HttpClient &http, QString url,
                                                  QString path,
                                                  std::optional<supabase::CancelToken> cancel,
                                                  std::function<void(double)> onProgress = {});

    /// Runs `action`, and again after a wait while its failures read as rate limits or time-outs
    /// (at most kRateLimitRetries more times); see `rateLimitWait`. A failure of another kind
    /// passes on at once. A cancelled `cancel` ends a wait at once with CancelledException;
    /// `action` gets the token for its own request.
    [[nodiscard]] static QCoro::Task<QJsonObject> retryOnRateLimit(
        std::function<QCoro::Task<QJsonObject>(std::optional<supabase::CancelToken>)> action,
        std::optional<supabase::CancelToken> cancel = {});
    /// The wait before retry `attempt` (0 first): 2 × 2^n seconds, or the answer's Retry-After
    /// when that is longer, never more than 60 s.
    [[nodiscard]] static std::chrono::seconds
    rateLimitWait(int attempt, std::optional<std::chrono::seconds> retryAfter);
    /// The delay of an item's automatic retry `n` (0 first) from a uniform draw in [0, 1):
    /// a share of the window 500 ms × 2^n, or the answer's Retry-After when that is longer,
    /// never more than 10 s: a longer wait would hold the photo back for no gain the user sees.
    [[nodiscard]] static qint64 backoffDelayMs(int n, double draw,
                                               std::optional<std::chrono::seconds> retryAfter);
    /// Waits `duration`, or less when `cancel` fires (then throws CancelledException).
    [[nodiscard]] static QCoro::Task<> cancellableWait(std::chrono::milliseconds duration,
                                                       std::optional<supabase::CancelToken> cancel);

    /// Whether a failure may go away by itself: transfer answers 408, 429 and 5xx, transfers
    /// without an answer, and other errors whose text names a time-out or the connection.
    /// Cancellation never is.
    [[nodiscard]] static bool isTransientError(const std::exception_ptr &error);
    /// True when the failure came from a transfer that got no answer at all.
    [[nodiscard]] static bool isNoResponseError(const std::exception_ptr &error);
    /// True for a transfer the cancel token ended.
    [[nodiscard]] static bool isCancellation(const std::exception_ptr &error);
    /// The Retry-After of the answer behind the failure, when it had one.
    [[nodiscard]] static std::optional<std::chrono::seconds>
    retryAfterOf(const std::exception_ptr &error);
    /// The failure's text form ("HttpException: status code: 503 …").
    [[nodiscard]] static QString textOf(const std::exception_ptr &error);
};
