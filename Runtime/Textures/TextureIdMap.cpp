/*
 * Looks up textures by identifier and holds the single process-wide map, which exists between a
 * create and a destroy call; a repeated create keeps the existing one.
 */
#include "Runtime/Textures/TextureIdMap.h"

namespace {
TextureIdMap* gTextureIdMap = nullptr;
} // namespace

Texture* TextureIdMap::QueryTexture(TextureID texture) const
{
    const auto found = m_Textures.find(texture);
    return found == m_Textures.end() ? nullptr : found->second;
}

void CreateTextureIdMap()
{
    if (!gTextureIdMap)
        gTextureIdMap = new TextureIdMap();
}

void DestroyTextureIdMap()
{
    delete gTextureIdMap;
    // Lets a later create build a new map.
    gTextureIdMap = nullptr;
}

TextureIdMap* GetTextureIdMapPtr()
{
    return gTextureIdMap;
}
