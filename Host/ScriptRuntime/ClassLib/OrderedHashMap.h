#pragma once
// The storage behind Dictionary`2, HashSet`1 and Hashtable: entries in insertion order plus a
// hash index. Reference keys compare with Equals and GetHashCode (strings and boxes by value),
// value keys by value. Removed entries leave a hole that the next compaction closes, so
// enumeration keeps insertion order; a map made with kRefillHoles never compacts and puts the next
// key added into the hole emptied last instead, so enumeration follows the slots. A plain C++
// member of its managed owner, traced through it.
// The index is an open-addressed table of entry numbers that, like the entries' block, is kept
// through Clear and compaction: a map filled and emptied every frame allocates nothing once grown.
// A small map has no index: its few entries are searched by their stored hash, which costs less
// than a second block, and the index is built once the entries outgrow kUnindexedEntries.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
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

template <class K, class V, bool kRefillHoles = false>
class OrderedHashMap
{
public:
    struct Entry
    {
        K key{};
        V value{};
        bool live = false;
        // The key's hash when it was added: a rehash places the entry by it, so a key whose hash
        // has changed since stays where it was found before.
        int32_t hash = 0;
    };

    int32_t Count() const { return m_Count; }

    // The index of the key's entry, or -1.
    int32_t Find(const K& key) const
    {
        if (m_Entries.empty())
            return -1;
        return FindEntry(key, KeyTraits<K>::Hash(key));
    }
    V& ValueAt(int32_t index) { return m_Entries[size_t(index)].value; }

    // Room for `count` entries in all, so that adding up to that many grows neither the entries'
    // block nor the index.
    void Reserve(size_t count)
    {
        m_Entries.reserve(count);
        if ((count > kUnindexedEntries || !m_Slots.empty()) && count * 4 > m_Slots.size() * 3)
            Rehash(count * 2);
    }

    // Adds a key that is not present.
    void Append(K key, V value)
    {
        const int32_t hash = KeyTraits<K>::Hash(key);
        AppendHashed(std::move(key), std::move(value), hash);
    }

    // Adds the key, or replaces the value of the equal key present; the key is hashed once.
    void Set(K key, V value)
    {
        const int32_t hash = KeyTraits<K>::Hash(key);
        const int32_t index = FindEntry(key, hash);
        if (index >= 0)
            m_Entries[size_t(index)].value = std::move(value);
        else
            AppendHashed(std::move(key), std::move(value), hash);
    }

    bool Remove(const K& key)
    {
        if (m_Entries.empty())
            return false;
        const int32_t hash = KeyTraits<K>::Hash(key);
        int32_t index = -1;
        if (m_Slots.empty())
            index = FindUnindexed(key, hash);
        else if (const size_t slot = FindSlot(key, hash); slot != kNoSlot)
        {
            index = m_Slots[slot].entry;
            m_Slots[slot].entry = kRemovedSlot;
        }
        if (index < 0)
            return false;
        m_Entries[size_t(index)] = Entry{}; // releases the pair now
        --m_Count;
        ++m_Version;
        if constexpr (kRefillHoles)
            m_Holes.push_back(index);
        else if (m_Entries.size() > 16 && size_t(m_Count) * 2 < m_Entries.size())
            Compact();
        return true;
    }

    void Clear()
    {
        Vector<Entry> released;
        released.swap(m_Entries); // released after the map is already empty
        std::fill(m_Slots.begin(), m_Slots.end(), Slot{});
        m_SlotsTaken = 0;
        if constexpr (kRefillHoles)
            m_Holes.clear();
        m_Count = 0;
        ++m_Version;
        released.clear();
        // The block serves the next fill, unless a release filled the map anew meanwhile.
        if (m_Entries.empty())
            m_Entries.swap(released);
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
    // Entries (holes included) searched without an index: up to here a look-up compares fewer
    // stored hashes than a probe costs in instructions and cache lines.
    static constexpr size_t kUnindexedEntries = 8;
    static constexpr int32_t kEmptySlot = -1;
    static constexpr int32_t kRemovedSlot = -2; // keeps the probe chains through it whole
    static constexpr size_t kNoSlot = SIZE_MAX;

    struct Slot
    {
        int32_t hash = 0;
        int32_t entry = kEmptySlot;
    };

    // The high bits of a multiplicative mix: keys whose hashes differ only in high bits, or end in
    // zero bits, still spread over the table.
    size_t HomeSlot(int32_t hash) const { return size_t((uint32_t(hash) * 2654435769u) >> m_Shift); }

    void AppendHashed(K key, V value, int32_t hash)
    {
        const bool indexed = !m_Slots.empty() || m_Entries.size() >= kUnindexedEntries;
        if (indexed && (m_SlotsTaken + 1) * 4 > m_Slots.size() * 3)
            Rehash(std::max(m_Slots.size(), size_t(m_Count + 1) * 2));
        int32_t entry = int32_t(m_Entries.size());
        bool refilled = false;
        if constexpr (kRefillHoles)
        {
            if (!m_Holes.empty())
            {
                entry = m_Holes.back();
                m_Holes.pop_back();
                m_Entries[size_t(entry)] = Entry{std::move(key), std::move(value), true, hash};
                refilled = true;
            }
        }
        if (!refilled)
            m_Entries.push_back(Entry{std::move(key), std::move(value), true, hash});
        if (indexed)
            PlaceInFreeSlot(hash, entry);
        ++m_Count;
        ++m_Version;
    }

    // The index of the key's entry, with or without an index, or -1.
    int32_t FindEntry(const K& key, int32_t hash) const
    {
        if (m_Slots.empty())
            return FindUnindexed(key, hash);
        const size_t slot = FindSlot(key, hash);
        return slot == kNoSlot ? -1 : m_Slots[slot].entry;
    }
    // The same in a map without an index, by the entries' stored hashes.
    int32_t FindUnindexed(const K& key, int32_t hash) const
    {
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            const Entry& entry = m_Entries[i];
            if (entry.live && entry.hash == hash && KeyTraits<K>::Equal(entry.key, key))
                return int32_t(i);
        }
        return -1;
    }
    // The slot of the key's entry in a map that has an index, or kNoSlot. A quarter of the table
    // at least is empty, so every probe ends.
    size_t FindSlot(const K& key, int32_t hash) const
    {
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = HomeSlot(hash);; i = (i + 1) & mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.entry == kEmptySlot)
                return kNoSlot;
            if (slot.entry >= 0 && slot.hash == hash && KeyTraits<K>::Equal(m_Entries[size_t(slot.entry)].key, key))
                return i;
        }
    }

    // The key is absent, so the first empty or removed slot of its chain takes it.
    void PlaceInFreeSlot(int32_t hash, int32_t entry)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t i = HomeSlot(hash);
        while (m_Slots[i].entry >= 0)
            i = (i + 1) & mask;
        if (m_Slots[i].entry == kEmptySlot)
            ++m_SlotsTaken;
        m_Slots[i] = Slot{hash, entry};
    }

    // A table of at least `atLeast` slots (a power of two, 16 or more) holding the live entries;
    // the block is kept when it is large enough.
    void Rehash(size_t atLeast)
    {
        size_t size = 16;
        uint32_t shift = 28;
        while (size < atLeast)
        {
            size *= 2;
            --shift;
        }
        m_Slots.assign(size, Slot{});
        m_Shift = shift;
        m_SlotsTaken = 0;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i].live)
                PlaceInFreeSlot(m_Entries[i].hash, int32_t(i));
    }

    // Closes the holes left by removals in place; the order of the live entries stays.
    void Compact()
    {
        size_t kept = 0;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i].live)
            {
                if (kept != i)
                    m_Entries[kept] = std::move(m_Entries[i]);
                ++kept;
            }
        m_Entries.resize(kept);
        Rehash(m_Slots.size());
    }

    Vector<Entry> m_Entries;  // insertion order; removed entries are holes
    std::vector<Slot> m_Slots; // the hash index (holds no references): empty or a power of two
    uint32_t m_Shift = 28;     // 32 minus the bits of the table's size
    size_t m_SlotsTaken = 0;   // slots not empty: live and removed
    int32_t m_Count = 0;
    uint32_t m_Version = 0; // changes with every key added or removed
    // With kRefillHoles: the holes, the one emptied last at the back. Other maps keep their layout.
    struct NoHoles
    {
    };
    [[no_unique_address]] std::conditional_t<kRefillHoles, std::vector<int32_t>, NoHoles> m_Holes;
};

} // namespace sr
