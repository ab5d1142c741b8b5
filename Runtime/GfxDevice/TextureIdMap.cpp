/*
 * Hands out texture identifiers from an atomic counter and keeps native texture records by
 * identifier in a hash map that sets two keys aside as markers.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <atomic>

TextureID CreateTextureID()
{
    // The first identifier is 11.
    static std::atomic<TextureID> s_Last{10};
    return ++s_Last;
}

TextureIdMap::TextureIdMap()
{
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

bool TextureIdMap::Set(TextureID id, const NativeTextureRecord& record)
{
    // A marker key stored as an entry would break the table's own bookkeeping, so it is refused.
    if (IsReserved(id))
        return false;
    m_Map[id] = record;
    return true;
}

const NativeTextureRecord* TextureIdMap::Find(TextureID id) const
{
    if (IsReserved(id))
        return nullptr;
    const auto found = m_Map.find(id);
    return found == m_Map.end() ? nullptr : &found->second;
}

bool TextureIdMap::Erase(TextureID id)
{
    return !IsReserved(id) && m_Map.erase(id) > 0;
}
