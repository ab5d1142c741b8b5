/*
 * Keeps the notices in one vector sorted by id, so Put and Find can locate an id by binary search.
 * Each method holds m_Lock for its whole body, the copy handed back included, so a reader never
 * meets a half-made insertion.
 */
#include "Game/Hall/Protocol/NoticeStore.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"

namespace GameHall
{
namespace
{
// The caller holds m_Lock. Gives the first entry whose id is not below the key, or the end.
template<class Entries>
auto LowerBound(Entries& entries, int64_t id)
{
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const NoticeEntry& entry, int64_t key) { return entry.id < key; });
}
} // namespace

KV_REFLECT(NoticeStore, "Kolvi.Game.Hall", "NoticeStore", GameCore::kGameAssembly)
{
}

void NoticeStore::Put(NoticeEntry entry)
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    const auto at = LowerBound(m_Entries, entry.id);
    // With ids 3 and 7 held, a new 7 replaces the old one, while 5 goes in before 7.
    if (at != m_Entries.end() && at->id == entry.id)
        *at = std::move(entry);
    else
        m_Entries.insert(at, std::move(entry));
}

void NoticeStore::Clear()
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    m_Entries.clear();
}

std::vector<NoticeEntry> NoticeStore::Entries() const
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    return m_Entries;
}

std::optional<NoticeEntry> NoticeStore::Find(int64_t id) const
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    const auto at = LowerBound(m_Entries, id);
    if (at == m_Entries.end() || at->id != id)
        return std::nullopt;
    return *at;
}

int32_t NoticeStore::Count() const
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    return static_cast<int32_t>(m_Entries.size());
}
} // namespace GameHall
