/*
 * Hands out texture identifiers and maps them to the API's textures, turning the two reserved keys
 * away before they reach the hash map.
 */
#include "Runtime/GfxDevice/NativeTextureMap.h"

#include <atomic>

TextureID CreateTextureID()
{
    // The first identifier is 11.
    static std::atomic<TextureID> s_Last{10};
    return ++s_Last;
}

NativeTextureMap::NativeTextureMap()
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

bool NativeTextureMap::Set(TextureID id, const NativeTextureRecord& record)
{
    if (IsReserved(id))
        return false;
    m_Map[id] = record;
    return true;
}

const NativeTextureRecord* NativeTextureMap::Find(TextureID id) const
{
    if (IsReserved(id))
        return nullptr;
    const auto found = m_Map.find(id);
    return found == m_Map.end() ? nullptr : &found->second;
}

bool NativeTextureMap::Erase(TextureID id)
{
    return !IsReserved(id) && m_Map.erase(id) > 0;
}
