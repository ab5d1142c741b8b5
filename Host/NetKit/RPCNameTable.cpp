/*
 * A hash table with open addressing: slots hold pointers to entries that live in a deque. Register
 * fills an entry first and only then publishes its address, while Find follows the same probe
 * sequence until it meets the name or an empty slot. Names are never removed, so an empty slot
 * proves that a name is absent.
 */
#include "Host/NetKit/RPCNameTable.h"

namespace NetKit {

namespace RPCNameTableSizes {
constexpr size_t kFirstSlotCount = 64;
}

// The capacity must be a power of two, since the mask stands in for a modulo: 64 slots give mask
// 63, and hash 130 starts its probe at slot 2.
RPCNameTable::Slots::Slots(size_t capacity) : mask(capacity - 1), slots(new std::atomic<const Entry*>[capacity])
{
    for (size_t i = 0; i < capacity; ++i)
        slots[i].store(nullptr, std::memory_order_relaxed);
}

RPCNameTable::RPCNameTable()
{
    m_SlotArrays.push_back(std::make_unique<Slots>(RPCNameTableSizes::kFirstSlotCount));
    m_Current.store(m_SlotArrays.back().get(), std::memory_order_release);
}

RPCNameTable::~RPCNameTable() = default;

uint64_t RPCNameTable::Hash(std::string_view name)
{
    // FNV-1a: names are a few bytes, so a cheap byte loop beats a block hash.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name)
        hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
    return hash;
}

void RPCNameTable::Place(Slots& slots, const Entry& entry)
{
    // Ends because Register keeps at least half of the slots free.
    for (size_t i = entry.hash & slots.mask;; i = (i + 1) & slots.mask)
        if (!slots.slots[i].load(std::memory_order_relaxed))
        {
            // Pairs with the acquire load in Find: a reader that sees the pointer also sees the
            // name, hash, number and function written before it.
            slots.slots[i].store(&entry, std::memory_order_release);
            return;
        }
}

RPCID RPCNameTable::Register(const std::string& name, RPCFunction function)
{
    std::lock_guard lock(m_Mutex);
    m_Functions.push_back(std::make_unique<const RPCFunction>(std::move(function)));
    const RPCFunction* stored = m_Functions.back().get();
    if (const Entry* found = Find(name))
    {
        // The old function stays alive: a call on another thread may be running it.
        const_cast<Entry*>(found)->function.store(stored, std::memory_order_release);
        return found->id;
    }
    Entry& entry = m_Entries.emplace_back();
    entry.name = name;
    entry.hash = Hash(name);
    entry.id = RPCID(m_Entries.size() - 1);
    entry.function.store(stored, std::memory_order_relaxed);
    Slots& current = *m_SlotArrays.back();
    // At most half full, so that a missing name ends its probe soon.
    if (m_Entries.size() * 2 > current.mask + 1)
    {
        // The 33rd name takes 64 slots to 128. The loop also places the new entry, already in
        // m_Entries, and readers see the array only once it is full.
        auto grown = std::make_unique<Slots>((current.mask + 1) * 2);
        for (const Entry& each : m_Entries)
            Place(*grown, each);
        m_SlotArrays.push_back(std::move(grown));
        m_Current.store(m_SlotArrays.back().get(), std::memory_order_release);
    }
    else
        Place(current, entry);
    return entry.id;
}

const RPCNameTable::Entry* RPCNameTable::Find(std::string_view name) const
{
    const Slots& slots = *m_Current.load(std::memory_order_acquire);
    const uint64_t hash = Hash(name);
    for (size_t i = hash & slots.mask;; i = (i + 1) & slots.mask)
    {
        const Entry* entry = slots.slots[i].load(std::memory_order_acquire);
        if (!entry)
            return nullptr;
        if (entry->hash == hash && entry->name == name)
            return entry;
    }
}

size_t RPCNameTable::GetCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Entries.size();
}

} // namespace NetKit
