#pragma once
// The device's map from engine texture identifier to the API's texture behind it. A dense hash
// map of the sparsehash library hashed with Robert Jenkins' 32-bit integer hash; identifiers -1
// and -2 are the map's empty and deleted keys and can never be stored.
#include <cstddef>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Containers/HashTable.h"
#include "Runtime/GfxDevice/RenderSurface.h"

// A fresh engine texture identifier, unique for the process (positive, never reused), so that an
// identifier handed out under one device never names another texture under the next.
TextureID CreateTextureID();

// The API's texture behind an identifier: its name and its target (GL_TEXTURE_2D and the like).
struct NativeTextureRecord
{
    uint32_t name = 0;
    uint32_t target = 0;
};

class NativeTextureMap
{
public:
    static constexpr TextureID kEmptyKey = -1;
    static constexpr TextureID kDeletedKey = -2;

    NativeTextureMap();

    // Inserts the identifier or updates its record; false (and nothing stored) for a reserved
    // identifier.
    bool Set(TextureID id, const NativeTextureRecord& record);
    // The record of the identifier, or null.
    const NativeTextureRecord* Find(TextureID id) const;
    // False when the identifier was not in the map.
    bool Erase(TextureID id);
    size_t Size() const { return m_Map.size(); }
    void Clear() { m_Map.clear(); }

private:
    struct Hash
    {
        size_t operator()(TextureID id) const { return JenkinsHash32(uint32_t(id)); }
    };
    static bool IsReserved(TextureID id) { return id == kEmptyKey || id == kDeletedKey; }

    google::dense_hash_map<TextureID, NativeTextureRecord, Hash> m_Map;
};
