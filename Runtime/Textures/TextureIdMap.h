#pragma once
// The ordered map from texture identifier to the texture that uploaded under it, through which
// the device finds a texture by identifier. The process-wide map is created by the texture
// classes' start-up and destroyed by their clean-up; it is used on the main thread only (the
// device issues its commands there), so it takes no lock.
#include <cstddef>
#include <map>

#include "Runtime/GfxDevice/RenderSurface.h"

class Texture;

class TextureIdMap
{
public:
    // Keeps an existing entry of the identifier unchanged.
    void UpdateTexture(TextureID texture, Texture* owner) { m_Textures.emplace(texture, owner); }
    void RemoveTexture(TextureID texture) { m_Textures.erase(texture); }
    // The texture uploaded under the identifier, or null.
    Texture* QueryTexture(TextureID texture) const;
    size_t Size() const { return m_Textures.size(); }

private:
    std::map<TextureID, Texture*> m_Textures;
};

void CreateTextureIdMap();
// Frees every entry and the map.
void DestroyTextureIdMap();
// Null outside the texture classes' lifetime.
TextureIdMap* GetTextureIdMapPtr();
