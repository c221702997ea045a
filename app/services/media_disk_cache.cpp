#include "services/media_disk_cache.h"

#include "config/app_settings.h"
#include "services/image_cache.h"
#include "services/supabase_service.h"
#include "utils/private_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcMediaCache, "lumivast.mediacache")

using namespace Qt::Literals::StringLiterals;

MediaDiskCache &MediaDiskCache::instance()
{
    static MediaDiskCache cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                    u"/media"_s,
                                AppSettings::instance().imageDiskCacheBytes());
    // The pictures are those of one user's groups: they go with the session, whoever ends it.
    // The gateway lives on the main thread, so the subscription is made there (start-up touches
    // the cache there before any picture loads).
    static std::atomic_bool subscribed = false;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!subscribed.load() && app && QThread::currentThread() == app->thread() &&
        !subscribed.exchange(true)) {
        QObject::connect(&SupabaseService::instance(), &SupabaseService::authStateChanged,
                         &SupabaseService::instance(), [](supabase::Auth::Event event) {
                             if (event != supabase::Auth::Event::SignedOut)
                                 return;
                             cache.clear();
                             ImageCache::instance().clear();
                         });
    }
    return cache;
}

MediaDiskCache::MediaDiskCache(const QString &directory, qint64 maxBytes)
    : m_directory(directory)
    , m_maxBytes(qMax<qint64>(0, maxBytes))
{
    QDir dir(directory);
    if (!PrivateFolder::make(directory))
        qCWarning(lcMediaCache) << "cannot create the picture cache folder";
    // A file's modification time is its last use, so the order survives a restart.
    QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        // Names with a dot are the leftovers of an interrupted write.
        if (info.fileName().contains(u'.')) {
            QFile::remove(info.filePath());
            continue;
        }
        m_order.push_back(Entry{info.fileName(), info.size()});
        m_entries.insert(info.fileName(), std::prev(m_order.end()));
        m_bytes += info.size();
    }
    QMutexLocker lock(&m_mutex);
    evictLocked();
}

QString MediaDiskCache::fileName(const QString &key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QByteArray> MediaDiskCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const QString name = fileName(key);
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend())
        return std::nullopt;
    QFile file(m_directory + u'/' + name);
    if (!file.open(QIODevice::ReadWrite)) {
        removeLocked(name);
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    if (data.size() != it.value()->size) {
        file.close();
        removeLocked(name);
        return std::nullopt;
    }
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    m_order.splice(m_order.begin(), m_order, it.value());
    return data;
}

bool MediaDiskCache::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(fileName(key));
}

void MediaDiskCache::insert(const QString &key, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    const QString name = fileName(key);
    removeLocked(name);
    if (data.isEmpty() || data.size() > m_maxBytes)
        return;
    QSaveFile file(m_directory + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcMediaCache) << "cannot store a picture:" << file.errorString();
        return;
    }
    m_order.push_front(Entry{name, data.size()});
    m_entries.insert(name, m_order.begin());
    m_bytes += data.size();
    evictLocked();
}

void MediaDiskCache::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    removeLocked(fileName(key));
}

void MediaDiskCache::clear()
{
    QMutexLocker lock(&m_mutex);
    while (!m_order.empty())
        removeLocked(m_order.back().file);
}

void MediaDiskCache::setMaxBytes(qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxBytes = qMax<qint64>(0, maxBytes);
    evictLocked();
}

qint64 MediaDiskCache::maxBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

qint64 MediaDiskCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

int MediaDiskCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

void MediaDiskCache::removeLocked(QString file)
{
    const auto it = m_entries.find(file);
    if (it == m_entries.end())
        return;
    m_bytes -= it.value()->size;
    m_order.erase(it.value());
    m_entries.erase(it);
    QFile::remove(m_directory + u'/' + file);
}

void MediaDiskCache::evictLocked()
{
    while (!m_order.empty() && m_bytes > m_maxBytes)
        removeLocked(m_order.back().file);
}
