#pragma once
// GI systems for the runtime's tests and benchmarks: each 4 x 2 texels, the left half point 0
// and the right half point 1, both facing +Y and seeing each other, written with the content
// writer and listed in the scene mapping with 8 x 8 (or larger) atlases.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Content/GIDataWriter.h"
#include "Runtime/Textures/GISceneMapping.h"

inline Hash128 GITestHash(uint64_t low, uint64_t high)
{
    return Hash128{{low, high}};
}

inline Hash128 GITestAtlasHash(int32_t atlas)
{
    return GITestHash(900 + uint64_t(atlas), 9);
}

// flags bit 0: directional output as well.
inline GISystemContent FacingSystem(const Hash128& guid, uint32_t flags = 0)
{
    GISystemContent system;
    system.guid = guid;
    system.width = 4;
    system.height = 2;
    system.flags = flags;
    system.points = {{{0, 0, 0}, {0, 1, 0}, 0.25f, 0.5f}, {{1, 0, 0}, {0, 1, 0}, 0.75f, 0.5f}};
    system.texelPoints = {0, 0, 1, 1, 0, 0, 1, 1};
    system.visibility = {0, 255, 255, 0};
    system.materials = {GITestHash(70, 1), GITestHash(71, 1)};
    system.rgbTexels.assign(8, 0xFF336699u);
    system.chartIdentifiers.assign(8, 1);
    return system;
}

struct GISystemPlacement
{
    Hash128 input;
    Hash128 radiosity;
    int32_t atlas;
    int32_t offsetX;
    int32_t offsetY;
};

// Replaces the mapping with the systems in atlasCount atlases of atlasSize texels a side, and
// writes the files of each system not written before.
inline bool MapFacingSystems(RealtimeGISceneMapping& mapping, const std::string& folder,
                             const std::vector<GISystemPlacement>& systems, int32_t atlasCount, int32_t atlasSize,
                             uint32_t flags, std::set<uint64_t>& written)
{
    mapping = RealtimeGISceneMapping();
    for (int32_t a = 0; a < atlasCount; ++a)
        mapping.m_SystemAtlases.push_back({atlasSize, GITestAtlasHash(a), -1});
    for (const GISystemPlacement& placement : systems)
    {
        RealtimeGISystemInformation system;
        system.atlasIndex = placement.atlas;
        system.atlasOffsetX = placement.offsetX;
        system.atlasOffsetY = placement.offsetY;
        system.inputSystemHash = placement.input;
        system.radiositySystemHash = placement.radiosity;
        RealtimeGISystemAtlasInformation& atlas = mapping.m_SystemAtlases[size_t(placement.atlas)];
        if (atlas.firstSystemId < 0)
            atlas.firstSystemId = int32_t(mapping.m_Systems.size());
        mapping.m_Systems.push_back(system);
        if (written.insert(placement.radiosity.u64[0]).second &&
            !WriteGISystemFiles(folder, placement.radiosity, FacingSystem(placement.input, flags)))
            return false;
    }
    return true;
}
