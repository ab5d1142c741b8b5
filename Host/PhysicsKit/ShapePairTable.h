#pragma once
// Shape pairs by their two shape serials, for the step's touch bookkeeping: the pairs lie in one
// dense array (an erased pair's place goes to the last one), found through an open-addressed index
// of their keys (linear probing, at most half full, erasure by backward shift). A step finds each
// pair with one short probe and walks the pairs without chasing nodes.
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"

namespace physicskit
{
template <class Value>
class ShapePairTable
{
public:
    struct Entry
    {
        uint64_t first;
        uint64_t second;
        Value value;
    };

    // The pair's place among the entries; a new pair is appended with the given value.
    uint32_t findOrInsert(uint64_t first, uint64_t second, const Value& value, bool& inserted)
    {
        if ((m_Entries.size() + 1) * 2 > m_Slots.size())
            grow();
        size_t slot = home(first, second);
        for (; m_Slots[slot].index != kEmpty; slot = (slot + 1) & mask())
            if (m_Slots[slot].first == first && m_Slots[slot].second == second)
            {
                inserted = false;
                return m_Slots[slot].index;
            }
        inserted = true;
        const uint32_t index = uint32_t(m_Entries.size());
        m_Slots[slot] = {first, second, index};
        m_Entries.push_back({first, second, value});
        return index;
    }

    // The last pair takes the erased pair's place.
    void erase(uint32_t index)
    {
        removeSlot(slotOf(index));
        const uint32_t last = uint32_t(m_Entries.size() - 1);
        if (index != last)
        {
            m_Slots[slotOf(last)].index = index;
            m_Entries[index] = m_Entries[last];
        }
        m_Entries.pop_back();
    }

    Value& at(uint32_t index) { return m_Entries[index].value; }
    uint32_t size() const { return uint32_t(m_Entries.size()); }
    bool empty() const { return m_Entries.empty(); }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot
    {
        uint64_t first;
        uint64_t second;
        uint32_t index = kEmpty;
    };

    size_t mask() const { return m_Slots.size() - 1; }
    size_t home(uint64_t first, uint64_t second) const
    {
        uint64_t hash = first * 0x9E3779B97F4A7C15ull ^ second * 0xC2B2AE3D27D4EB4Full;
        hash ^= hash >> 29;
        return size_t(hash) & mask();
    }
    size_t slotOf(uint32_t index) const
    {
        const Entry& entry = m_Entries[index];
        size_t slot = home(entry.first, entry.second);
        while (m_Slots[slot].index != index)
            slot = (slot + 1) & mask();
        return slot;
    }
    // Later slots of the probe run move back into the gap, so every key stays reachable from its home.
    void removeSlot(size_t gap)
    {
        for (size_t slot = (gap + 1) & mask(); m_Slots[slot].index != kEmpty; slot = (slot + 1) & mask())
        {
            const size_t wanted = home(m_Slots[slot].first, m_Slots[slot].second);
            // Movable when its home is not within (gap, slot], cyclically.
            if (((slot - wanted) & mask()) >= ((slot - gap) & mask()))
            {
                m_Slots[gap] = m_Slots[slot];
                gap = slot;
            }
        }
        m_Slots[gap].index = kEmpty;
    }
    void grow()
    {
        KitVector<Slot> slots(m_Slots.empty() ? 64 : m_Slots.size() * 2);
        m_Slots.swap(slots);
        for (uint32_t index = 0; index < m_Entries.size(); ++index)
        {
            size_t slot = home(m_Entries[index].first, m_Entries[index].second);
            while (m_Slots[slot].index != kEmpty)
                slot = (slot + 1) & mask();
            m_Slots[slot] = {m_Entries[index].first, m_Entries[index].second, index};
        }
    }

    KitVector<Entry> m_Entries;
    KitVector<Slot> m_Slots;
};
} // namespace physicskit
