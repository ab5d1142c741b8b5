#pragma once
// The storage behind Dictionary`2, HashSet`1 and Hashtable: entries in insertion order plus a
// hash index. Reference keys compare with Equals and GetHashCode (strings and boxes by value),
// value keys by value. Removed entries leave a hole that the next compaction closes, so
// enumeration keeps insertion order. A plain C++ member of its managed owner, traced through it.
#include <functional>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace sr {

template <class K>
struct KeyTraits
{
    static int32_t Hash(const K& key)
    {
        if constexpr (IsRefType<K>::value)
            return key.Get() ? key.Get()->GetHashCode() : 0;
        else if constexpr (std::is_enum_v<K>)
            return int32_t(std::hash<std::underlying_type_t<K>>()(std::underlying_type_t<K>(key)));
        else
            return int32_t(std::hash<K>()(key));
    }
    static bool Equal(const K& a, const K& b)
    {
        if constexpr (IsRefType<K>::value)
            return a.Get() == b.Get() || (a.Get() && a.Get()->Equals(b.Get()));
        else
            return a == b;
    }
};

// The value of a set's entries.
struct NoValue
{
};

template <class K, class V>
class OrderedHashMap
{
public:
    struct Entry
    {
        K key{};
        V value{};
        bool live = false;
    };

    int32_t Count() const { return m_Count; }

    // The index of the key's entry, or -1.
    int32_t Find(const K& key) const
    {
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (KeyTraits<K>::Equal(m_Entries[size_t(it->second)].key, key))
                return it->second;
        return -1;
    }
    V& ValueAt(int32_t index) { return m_Entries[size_t(index)].value; }

    // Adds a key that is not present.
    void Append(K key, V value)
    {
        int32_t hash = KeyTraits<K>::Hash(key);
        m_Entries.push_back(Entry{std::move(key), std::move(value), true});
        m_Index.emplace(hash, int32_t(m_Entries.size() - 1));
        ++m_Count;
        ++m_Version;
    }

    bool Remove(const K& key)
    {
        int32_t index = Find(key);
        if (index < 0)
            return false;
        auto range = m_Index.equal_range(KeyTraits<K>::Hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == index)
            {
                m_Index.erase(it);
                break;
            }
        m_Entries[size_t(index)] = Entry{}; // releases the pair now
        --m_Count;
        ++m_Version;
        if (m_Entries.size() > 16 && size_t(m_Count) * 2 < m_Entries.size())
            Compact();
        return true;
    }

    void Clear()
    {
        Vector<Entry> released;
        released.swap(m_Entries); // released after the map is already empty
        m_Index.clear();
        m_Count = 0;
        ++m_Version;
    }

    // Live entries in insertion order. Adding or removing keys while enumerating raises
    // InvalidOperationException once the visit that did it returns.
    template <class F>
    void ForEach(F&& visit)
    {
        const uint32_t version = m_Version;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            if (!m_Entries[i].live)
                continue;
            visit(m_Entries[i].key, m_Entries[i].value);
            if (m_Version != version)
                Throw<InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
        }
    }

    friend void TraceMember(OrderedHashMap& map, Visitor& visitor)
    {
        for (Entry& entry : map.m_Entries)
        {
            TraceValue(entry.key, visitor);
            TraceValue(entry.value, visitor);
        }
    }
    friend void ClearMember(OrderedHashMap& map) { map.Clear(); }

private:
    // Closes the holes left by removals; the order of the live entries stays.
    void Compact()
    {
        Vector<Entry> live;
        live.reserve(size_t(m_Count));
        for (Entry& entry : m_Entries)
            if (entry.live)
                live.push_back(std::move(entry));
        m_Entries.swap(live);
        m_Index.clear();
        for (size_t i = 0; i < m_Entries.size(); ++i)
            m_Index.emplace(KeyTraits<K>::Hash(m_Entries[i].key), int32_t(i));
    }

    Vector<Entry> m_Entries;                      // insertion order; removed entries are holes
    std::unordered_multimap<int32_t, int32_t> m_Index; // hash -> entry index (holds no references)
    int32_t m_Count = 0;
    uint32_t m_Version = 0; // changes with every key added or removed
};

} // namespace sr
