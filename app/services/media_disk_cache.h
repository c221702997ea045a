#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>

/// Downloaded pictures on disk, one file per cache key, bounded in bytes; the least recently used
/// file goes first. Safe to use from any thread: the QML engine loads pictures on its own threads.
class MediaDiskCache final
{
public:
    /// In the platform's cache folder, bounded by the "image_disk_cache_mb" setting.
    [[nodiscard]] static MediaDiskCache &instance();

    /// Takes over the files already in `directory`, oldest use first out.
    MediaDiskCache(const QString &directory, qint64 maxBytes);

    /// The stored bytes of `key`; a hit makes it the most recently used.
    [[nodiscard]] std::optional<QByteArray> find(const QString &key);
    [[nodiscard]] bool contains(const QString &key) const;
    /// Stores `data` under `key`; nothing when it alone exceeds the bound.
    void insert(const QString &key, const QByteArray &data);
    void remove(const QString &key);
    void clear();

    void setMaxBytes(qint64 maxBytes);
    [[nodiscard]] qint64 maxBytes() const;
    [[nodiscard]] qint64 bytes() const;
    [[nodiscard]] int count() const;
    [[nodiscard]] QString directory() const { return m_directory; }

private:
    struct Entry
    {
        QString file;
        qint64 size = 0;
    };
    [[nodiscard]] static QString fileName(const QString &key);
    // By value: callers pass the name held by the entry this erases.
    void removeLocked(QString file);
    void evictLocked();

    mutable QMutex m_mutex;
    QString m_directory;
    qint64 m_maxBytes = 0;
    qint64 m_bytes = 0;
    std::list<Entry> m_order; // front = most recently used
    QHash<QString, std::list<Entry>::iterator> m_entries;
};
