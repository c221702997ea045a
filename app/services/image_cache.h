#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>

/// The in-memory cache of decoded images, bounded by entry count and by bytes; the least
/// recently used image goes first. Safe to use from any thread: pictures are decoded on the QML
/// engine's loading threads.
class ImageCache final
{
public:
    [[nodiscard]] static ImageCache &instance();

    void setLimits(int maxEntries, qint64 maxBytes);
    [[nodiscard]] int maxEntries() const;
    [[nodiscard]] qint64 maxBytes() const;

    void insert(const QString &key, const QImage &image);
    /// A null image when absent; a hit makes the entry the most recently used.
    [[nodiscard]] QImage find(const QString &key);
    void remove(const QString &key);
    void clear();

    [[nodiscard]] int count() const;
    [[nodiscard]] qint64 bytes() const;

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    void removeLocked(const QString &key);
    void evict();

    mutable QMutex m_mutex;

    std::list<Entry> m_order; // front = most recently used
    QHash<QString, std::list<Entry>::iterator> m_entries;
    qint64 m_bytes = 0;
    int m_maxEntries = 1000;
    qint64 m_maxBytes = 100 * 1024 * 1024;
};
