#include "services/image_cache.h"

ImageCache &ImageCache::instance()
{
    static ImageCache cache;
    return cache;
}

void ImageCache::setLimits(int maxEntries, qint64 maxBytes)
{
    m_maxEntries = qMax(0, maxEntries);
    m_maxBytes = qMax<qint64>(0, maxBytes);
    evict();
}

void ImageCache::insert(const QString &key, const QImage &image)
{
    remove(key);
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
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return {};
    m_order.splice(m_order.begin(), m_order, it.value());
    return m_order.front().image;
}

void ImageCache::remove(const QString &key)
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
    m_order.clear();
    m_entries.clear();
    m_bytes = 0;
}

void ImageCache::evict()
{
    while (!m_order.empty() && (int(m_entries.size()) > m_maxEntries || m_bytes > m_maxBytes))
        remove(m_order.back().key);
}
