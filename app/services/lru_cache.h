#pragma once

#include <QHash>

#include <list>
#include <optional>
#include <utility>

/// A bounded map that keeps the most recently stored values: storing a key again makes it the
/// newest, and past the capacity the oldest stored entry goes. Reading does not change the order.
/// For the services' own small caches (the watermark cache holds 200 entries); not thread-safe.
template<typename Key, typename Value>
class LruCache final
{
public:
    explicit LruCache(int capacity)
        : m_capacity(capacity)
    {}
    // The index holds iterators into the order list: a copy would point into the original.
    LruCache(const LruCache &) = delete;
    LruCache &operator=(const LruCache &) = delete;

    void put(const Key &key, const Value &value)
    {
        remove(key);
        m_order.emplace_back(key, value);
        m_entries.insert(key, std::prev(m_order.end()));
        while (int(m_order.size()) > m_capacity)
            remove(m_order.front().first);
    }

    [[nodiscard]] bool contains(const Key &key) const { return m_entries.contains(key); }

    [[nodiscard]] std::optional<Value> value(const Key &key) const
    {
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend())
            return std::nullopt;
        return it.value()->second;
    }

    void remove(const Key &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        m_order.erase(it.value());
        m_entries.erase(it);
    }

    void clear()
    {
        m_entries.clear();
        m_order.clear();
    }

    [[nodiscard]] int length() const { return int(m_order.size()); }
    [[nodiscard]] int capacity() const { return m_capacity; }

private:
    int m_capacity;
    std::list<std::pair<Key, Value>> m_order; // front = oldest stored
    QHash<Key, typename std::list<std::pair<Key, Value>>::iterator> m_entries;
};
