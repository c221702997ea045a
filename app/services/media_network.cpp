/*
 * Answers picture requests with replies of its own, filled from the disk cache or from a download
 * shared by key, or refused. createRequest makes the reply and joins it to the table of running
 * downloads; the outcome says whether the bytes are on disk, a download is running, or this caller
 * must start one. When a download ends, a good picture goes to disk first, then the result goes to
 * each waiting reply on that reply's thread. Managers of all threads share the table under one
 * mutex, so replies are completed by posted calls, outside the lock.
 */
#include "services/media_network.h"

#include "config/app_settings.h"
#include "services/media_disk_cache.h"
#include "utils/helpers.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>

#include <cstring>
#include <memory>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcMediaCache)

using namespace Qt::Literals::StringLiterals;

namespace {

/// The downloads in flight, by cache key, with the replies that wait for each.
class Downloads final
{
public:
    // The bytes were on disk. The reply was not put on a waiting list, so the caller has to
    // complete it.
    struct Cached
    {
        QByteArray data;
    };
    // The reply waits for a running download and `finish` completes it; the caller has nothing
    // more to do.
    struct Joined
    {};
    // The caller must now start the download: the key stays pending until `finish` is called with
    // this generation, and until then further requests for it only join.
    struct Started
    {
        quint64 generation;
    };
    using Outcome = std::variant<Cached, Joined, Started>;

    static Downloads &instance()
    {
        static Downloads downloads;
        return downloads;
    }

    /// The disk is looked at under the lock, so a download that ends meanwhile is not repeated.
    Outcome join(const QString &key, MediaReply *reply)
    {
        QMutexLocker lock(&m_mutex);
        if (auto data = MediaDiskCache::instance().find(key))
            return Cached{std::move(*data)};
        auto it = m_pending.find(key);
        if (it != m_pending.end()) {
            it->waiters.append(reply);
            return Joined{};
        }
        const quint64 generation = ++m_generation;
        m_pending.insert(key, Pending{generation, {reply}});
        return Started{generation};
    }

    // Takes the reply off the list but keeps the entry, even with no waiter left: the download
    // runs on, its picture can still reach the disk, and a later request can join it.
    void leave(const QString &key, MediaReply *reply)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_pending.find(key);
        if (it != m_pending.end())
            it->waiters.removeAll(reply);
    }

    /// Hands `result` to every waiter on its own thread; nothing when that download already ended.
    void finish(const QString &key, quint64 generation, const MediaResult &result)
    {
        // The calls below must be queued: `complete` takes this non-recursive mutex again through
        // `leave`, so a direct call would deadlock.
        QMutexLocker lock(&m_mutex);
        // One download can report its end twice, on `finished` and on `destroyed`. Say download 5
        // fails, its entry is erased and a retry starts 6 under the same key: when 5 is destroyed,
        // its second call finds 6 and leaves it alone.
        const auto it = m_pending.find(key);
        if (it == m_pending.end() || it->generation != generation)
            return;
        // A waiter leaves under this lock before it is destroyed, so each is alive here; a call
        // posted to it is dropped if it goes before the call runs.
        for (MediaReply *waiter : std::as_const(it->waiters))
            QMetaObject::invokeMethod(
                waiter, [waiter, result] { waiter->complete(result); }, Qt::QueuedConnection);
        m_pending.erase(it);
    }

private:
    struct Pending
    {
        quint64 generation = 0;
        QList<MediaReply *> waiters;
    };
    QMutex m_mutex;
    QHash<QString, Pending> m_pending;
    // Counts across all keys, not per key: the first download is 1.
    quint64 m_generation = 0;
};

bool isMediaAddress(const QUrl &url)
{
    return Helpers::isServiceAddress(url) && url.path().startsWith(u"/media/"_s);
}

} // namespace

// Opened at once, since a closed device cannot be read. Unbuffered sends reads straight to
// `readData`, so `m_offset` alone marks how far the picture was read. The reply keeps the request
// as it was asked, without the headers added for the download.
MediaReply::MediaReply(const QNetworkRequest &request, const QString &key, QObject *parent)
    : QNetworkReply(parent)
    , m_key(key)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MediaReply::~MediaReply()
{
    Downloads::instance().leave(m_key, this);
}

void MediaReply::complete(const MediaResult &result)
{
    if (isFinished())
        return;
    // Off the list first: after an abort, the shared download must not post its result here as
    // well.
    Downloads::instance().leave(m_key, this);
    if (result.status > 0)
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, result.status);
    // The data is in place before any signal, so a slot can read it from within `readyRead`. The
    // body of a failed HTTP answer is delivered too, ahead of the error.
    m_data = result.data;
    m_offset = 0;
    setHeader(QNetworkRequest::ContentLengthHeader, m_data.size());
    Q_EMIT metaDataChanged();
    if (!m_data.isEmpty()) {
        Q_EMIT downloadProgress(m_data.size(), m_data.size());
        Q_EMIT readyRead();
    }
    if (result.error != NoError) {
        setError(result.error, result.errorString);
        Q_EMIT errorOccurred(result.error);
    }
    // Set before the signal, so that a slot which reads to the end gets -1 from `readData`, and
    // one which calls `abort` is stopped by the check at the top.
    setFinished(true);
    Q_EMIT finished();
}

// Ends this reply alone; a shared download goes on for the others.
void MediaReply::abort()
{
    complete({OperationCanceledError, u"Operation canceled"_s, 0, {}});
}

qint64 MediaReply::bytesAvailable() const
{
    return m_data.size() - m_offset + QNetworkReply::bytesAvailable();
}

qint64 MediaReply::readData(char *data, qint64 maxSize)
{
    // With nothing left to read, 0 means that data may still come and -1 that none will.
    if (m_offset >= m_data.size())
        return isFinished() ? -1 : 0;
    const qint64 count = qMin(maxSize, m_data.size() - m_offset);
    std::memcpy(data, m_data.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}

MediaNetworkAccessManager::MediaNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{}

QNetworkReply *MediaNetworkAccessManager::createRequest(Operation op,
                                                        const QNetworkRequest &request,
                                                        QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme();
    if (op != GetOperation || (scheme != u"http"_s && scheme != u"https"_s))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    const QString key = Helpers::getCacheKey(request.url().toString());
    // Pictures come from the service only: an address elsewhere (in a name shown as markup, say)
    // is refused here, before any connection, whatever asked for it.
    if (!Helpers::isServiceAddress(request.url())) {
        // This reply never joins the table, so it is completed here. The call is posted to let the
        // caller connect to the reply before `finished` comes.
        auto *refused = new MediaReply(request, key, this);
        QMetaObject::invokeMethod(
            refused,
            [refused] {
                refused->complete({QNetworkReply::ContentAccessDenied,
                                   u"Picture refused: not the service"_s,
                                   0,
                                   {}});
            },
            Qt::QueuedConnection);
        return refused;
    }

    QNetworkRequest sent(request);
    if (isMediaAddress(request.url())) {
        const auto headers = Helpers::mediaHeaders();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            sent.setRawHeader(it.key().toLatin1(), it.value().toUtf8());
    }
    // The cache is ours: the service's validators would only bring requests back.
    sent.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    sent.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    auto *reply = new MediaReply(request, key, this);
    const auto outcome = Downloads::instance().join(key, reply);
    if (const auto *cached = std::get_if<Downloads::Cached>(&outcome)) {
        // A disk hit has no HTTP answer behind it, so it reports 200, the one status whose body is
        // saved.
        MediaResult result{QNetworkReply::NoError, {}, 200, cached->data};
        QMetaObject::invokeMethod(
            reply, [reply, result] { reply->complete(result); }, Qt::QueuedConnection);
    } else if (const auto *started = std::get_if<Downloads::Started>(&outcome)) {
        startDownload(key, sent, started->generation);
    }
    return reply;
}

void MediaNetworkAccessManager::startDownload(const QString &key, const QNetworkRequest &request,
                                              quint64 generation)
{
    // The base class is called directly: our own `createRequest` would find the key pending and
    // wait for itself.
    QNetworkReply *download = QNetworkAccessManager::createRequest(GetOperation, request, nullptr);
    // The declared length stops an oversized answer at its headers; the count of what came
    // stops one that declares none or lies.
    auto tooLarge = std::make_shared<bool>(false);
    const auto checkSize = [download, tooLarge](qint64 received, qint64 total) {
        // `total` is -1 when the length is unknown, so the larger value decides. The limit is 30 *
        // 1024 * 1024 = 31,457,280 bytes; one byte more is refused.
        if (*tooLarge || qMax(received, total) <= kMaxPictureBytes)
            return;
        *tooLarge = true;
        // The flag is set first because `abort` emits `finished` before it returns, and that
        // handler reads the flag to tell an oversized picture from a cancelled download.
        download->abort();
    };
    connect(download, &QNetworkReply::metaDataChanged, this, [download, checkSize] {
        // Without a Content-Length header this passes 0, which leaves the decision to the progress
        // signal.
        checkSize(0, download->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(download, &QNetworkReply::downloadProgress, this, checkSize);
    connect(download, &QNetworkReply::finished, this, [download, key, generation, tooLarge] {
        MediaResult result;
        result.error = download->error();
        result.status = download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            result.error = QNetworkReply::UnknownContentError;
            result.errorString =
                u"Picture refused: larger than %1 MB"_s.arg(kMaxPictureBytes >> 20);
            qCDebug(lcMediaCache) << "picture refused: larger than the limit";
            Downloads::instance().finish(key, generation, result);
            download->deleteLater();
            return;
        }
        // Qt's own text names the signed address, which the engine would print.
        if (result.error != QNetworkReply::NoError)
            result.errorString =
                result.status > 0
                    ? u"Picture download failed: HTTP %1"_s.arg(result.status)
                    : u"Picture download failed: network error %1"_s.arg(int(result.error));
        result.data = download->readAll();
        // Saved before `finish` removes the key: a `join` in between can find the picture on disk,
        // while the reverse order would leave a gap in which it starts a second download.
        if (result.error == QNetworkReply::NoError && result.status == 200)
            MediaDiskCache::instance().insert(key, result.data);
        else
            qCDebug(lcMediaCache) << "picture download failed:" << result.status << result.error;
        Downloads::instance().finish(key, generation, result);
        download->deleteLater();
    });
    // A manager that goes away with its thread takes its downloads along: release the waiters.
    connect(download, &QObject::destroyed, [key, generation] {
        // Connected without `this` as context, unlike the handlers above: such a connection would
        // be cut while the manager is destroyed, before its child downloads are deleted.
        Downloads::instance().finish(
            key, generation,
            {QNetworkReply::OperationCanceledError, u"Operation canceled"_s, 0, {}});
    });
}

QNetworkAccessManager *MediaNetworkAccessManagerFactory::create(QObject *parent)
{
    return new MediaNetworkAccessManager(parent);
}
