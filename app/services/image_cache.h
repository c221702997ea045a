#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

/// The in-memory cache of decoded images, bounded by entry count and by bytes; the least
/// recently used image goes first.
class ImageCache final
{
public:
    [[nodiscard]] static ImageCache &instance();

    void setLimits(int maxEntries, qint64 maxBytes);
    [[nodiscard]] int maxEntries() const { return m_maxEntries; }
    [[nodiscard]] qint64 maxBytes() const { return m_maxBytes; }

    void insert(const QString &key, const QImage &image);
    /// A null image when absent; a hit makes the entry the most recently used.
    [[nodiscard]] QImage find(const QString &key);
    void remove(const QString &key);
    void clear();

    [[nodiscard]] int count() const { return int(m_entries.size()); }
    [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    void evict();

    std::list<Entry> m_order; // front = most recently used
    QHash<QString, std::list<Entry>::iterator> m_entries;
    qint64 m_bytes = 0;
    int m_maxEntries = 1000;
    qint64 m_maxBytes = 100 * 1024 * 1024;
};
