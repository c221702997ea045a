#include "services/image_cache.h"

ImageCache &ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

void ImageCache::setLimits(int maxEntries, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxEntries = qMax(0, maxEntries);
    m_maxBytes = qMax<qint64>(0, maxBytes);
    evict();
}

int ImageCache::maxEntries() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxEntries;
}

qint64 ImageCache::maxBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

int ImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

qint64 ImageCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

void ImageCache::insert(const QString &key, const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    removeLocked(key);
    // An image larger than the whole budget would only push everything else out.
    if (image.isNull() || image.sizeInBytes() > m_maxBytes || m_maxEntries == 0)
        return;
    m_order.push_front(Entry{key, image});
    m_entries.insert(key, m_order.begin());
    m_bytes += image.sizeInBytes();
    evict();
}

QImage ImageCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return {};
    m_order.splice(m_order.begin(), m_order, it.value());
    return m_order.front().image;
}

void ImageCache::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    removeLocked(key);
}

void ImageCache::removeLocked(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_bytes -= it.value()->image.sizeInBytes();
    m_order.erase(it.value());
    m_entries.erase(it);
}

void ImageCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_order.clear();
    m_entries.clear();
    m_bytes = 0;
}

void ImageCache::evict()
{
    while (!m_order.empty() && (int(m_entries.size()) > m_maxEntries || m_bytes > m_maxBytes))
        removeLocked(m_order.back().key);
}
