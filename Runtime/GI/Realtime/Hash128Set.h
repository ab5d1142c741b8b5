#pragma once
// Sets of 128-bit hashes that find their changes by comparing content hashes, so an unchanged set
// costs one hash compare per frame; sorting waits until a search or walk needs it, so bulk
// appends sort nothing. Only the key takes part in order, equality and the content hash.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"

// The key order as a comparator, for ordered maps keyed by hash.
struct Hash128KeyLess
{
    bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
};

template <typename Payload>
struct Hash128SetEntry
{
    Hash128 key;
    Payload payload;
};

template <>
struct Hash128SetEntry<void>
{
    Hash128 key;
};

template <typename Payload = void>
class Hash128Set
{
public:
    using Entry = Hash128SetEntry<Payload>;

    void Append(const Entry& entry)
    {
        m_Entries.push_back(entry);
        MarkChanged();
    }

    // Sorts by key and keeps one entry per key.
    void EnsureSorted()
    {
        if (!m_Unsorted)
            return;
        if (m_Entries.size() >= 2)
        {
            std::sort(m_Entries.begin(), m_Entries.end(), EntryLess);
            auto sameKey = [](const Entry& a, const Entry& b) { return a.key == b.key; };
            m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end(), sameKey), m_Entries.end());
            m_Entries.shrink_to_fit();
        }
        m_Unsorted = false;
    }

    const Entry* Find(const Hash128& key)
    {
        EnsureSorted();
        auto at = LowerBound(key);
        return at != m_Entries.end() && at->key == key ? &*at : nullptr;
    }

    // The last entry takes the removed one's place.
    bool Remove(const Hash128& key)
    {
        EnsureSorted();
        auto at = LowerBound(key);
        if (at == m_Entries.end() || !(at->key == key))
            return false;
        *at = m_Entries.back();
        m_Entries.pop_back();
        MarkChanged();
        return true;
    }

    // Every key in order through ComputeHash128 with running seeds; (0, 0) when empty. Kept until
    // the content changes.
    Hash128 GetContentHash()
    {
        if (!m_ContentHashValid)
        {
            EnsureSorted();
            m_ContentHash = Hash128{};
            for (const Entry& entry : m_Entries)
                ComputeHash128(&entry.key, sizeof(Hash128), m_ContentHash.u64[0], m_ContentHash.u64[1]);
            m_ContentHashValid = true;
        }
        return m_ContentHash;
    }

    template <typename OtherPayload>
    static bool ContentEquals(Hash128Set& a, Hash128Set<OtherPayload>& b)
    {
        return a.GetContentHash() == b.GetContentHash();
    }

    // Appends to added the target entries that current lacks and to removed the current entries
    // that target lacks; returns how many were appended. Sets of equal content hash are equal.
    template <typename TargetPayload>
    static int32_t Diff(Hash128Set& current, Hash128Set<TargetPayload>& target,
                        std::vector<Hash128SetEntry<TargetPayload>>& added, std::vector<Entry>& removed)
    {
        if (current.GetContentHash() == target.GetContentHash())
            return 0;
        const auto& have = current.GetSortedEntries();
        const auto& want = target.GetSortedEntries();
        size_t addedBefore = added.size(), removedBefore = removed.size();
        size_t i = 0, j = 0;
        while (i < have.size() || j < want.size())
        {
            if (j == want.size())
                removed.push_back(have[i++]);
            else if (i == have.size())
                added.push_back(want[j++]);
            else if (have[i].key == want[j].key)
                ++i, ++j;
            else if (Hash128Less(want[j].key, have[i].key))
                added.push_back(want[j++]);
            else
                removed.push_back(have[i++]);
        }
        return int32_t(added.size() - addedBefore + removed.size() - removedBefore);
    }

    void Clear()
    {
        m_Entries.clear();
        MarkChanged();
    }

    const std::vector<Entry>& GetSortedEntries()
    {
        EnsureSorted();
        return m_Entries;
    }
    size_t GetCount() const { return m_Entries.size(); }
    bool IsEmpty() const { return m_Entries.empty(); }
    bool HasChanged() const { return m_Changed; }

private:
    static bool EntryLess(const Entry& a, const Entry& b) { return Hash128Less(a.key, b.key); }

    typename std::vector<Entry>::iterator LowerBound(const Hash128& key)
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                [](const Entry& entry, const Hash128& k) { return Hash128Less(entry.key, k); });
    }

    void MarkChanged()
    {
        m_Unsorted = true;
        m_Changed = true;
        m_ContentHashValid = false;
    }

    std::vector<Entry> m_Entries;
    bool m_Unsorted = false;
    bool m_Changed = false;
    bool m_ContentHashValid = false;
    Hash128 m_ContentHash;
};

// Hashes in key order without duplicates, for pending work.
class SortedHash128Vector
{
public:
    // The position of the key and whether it was inserted (false when already present).
    std::pair<size_t, bool> Insert(const Hash128& key);
    void Clear() { m_Keys.clear(); }

    size_t GetCount() const { return m_Keys.size(); }
    bool IsEmpty() const { return m_Keys.empty(); }
    std::vector<Hash128>::const_iterator begin() const { return m_Keys.begin(); }
    std::vector<Hash128>::const_iterator end() const { return m_Keys.end(); }

private:
    std::vector<Hash128> m_Keys;
};
