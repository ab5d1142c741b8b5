#pragma once
// The text of the identifiers a constant stores (field "m_TOS" of its owner): ordered by
// identifier, one entry per identifier, the first insert of one winning. Stored as a "map" of
// "pair"s ("unsigned int", "string"), written in ascending identifier order.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace pelvaro::animation
{
struct NameTableEntry
{
    uint32_t first = 0;
    std::string second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

class NameTable
{
public:
    // Keeps the first text of an identifier.
    void Insert(uint32_t id, std::string text) { m_Names.emplace(id, std::move(text)); }
    void Clear() { m_Names.clear(); }
    // "" for an unknown identifier.
    const std::string& Find(uint32_t id) const;
    size_t Size() const { return m_Names.size(); }
    const std::map<uint32_t, std::string>& GetNames() const { return m_Names; }

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The reading kinds' container: every element is read into one reused entry, inserted when
    // the walk moves past it, so a member a stored element lacks keeps the previous one's value.
    class Inserter
    {
    public:
        explicit Inserter(NameTable& table) : m_Table(table) {}
        class Iterator
        {
        public:
            Iterator(Inserter& owner, size_t index) : m_Owner(owner), m_Index(index) {}
            NameTableEntry& operator*() const { return m_Owner.m_Entry; }
            Iterator& operator++()
            {
                m_Owner.m_Table.Insert(m_Owner.m_Entry.first, m_Owner.m_Entry.second);
                ++m_Index;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_Index != other.m_Index; }

        private:
            Inserter& m_Owner;
            size_t m_Index;
        };
        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        NameTableEntry* data() { return &m_Entry; }
        Iterator begin() { return Iterator(*this, 0); }
        Iterator end() { return Iterator(*this, m_Size); }
        // The stored count: the table is emptied for what follows.
        void resize(size_t size)
        {
            m_Table.Clear();
            m_Size = size;
        }

    private:
        NameTable& m_Table;
        NameTableEntry m_Entry;
        size_t m_Size = 0;
    };

    std::map<uint32_t, std::string> m_Names;
};

template <class TransferFunction>
void NameTable::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else if constexpr (TransferFunction::kIsReading)
    {
        Inserter inserter(*this);
        transfer.TransferArray(inserter);
    }
    else
    {
        std::vector<NameTableEntry> entries;
        entries.reserve(m_Names.size());
        for (const auto& [id, text] : m_Names)
            entries.push_back({id, text});
        transfer.TransferArray(entries);
    }
}
} // namespace pelvaro::animation
