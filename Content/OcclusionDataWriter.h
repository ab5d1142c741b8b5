#pragma once
// Writes the occlusion data block a scene's settings store ("m_PVSData"): cells, the static
// objects in them and the portals between them, in the visibility runtime's format.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"

class OcclusionDataWriter
{
public:
    // Boxes are centre and extents, as the engine keeps them; the block stores their corners.
    int32_t AddCell(const AABB& box);
    void AddStaticObject(int32_t userID, int32_t cell, const AABB& box);
    void AddPortal(int32_t userID, int32_t firstCell, int32_t secondCell, const AABB& box);
    std::vector<uint8_t> Write() const;

private:
    struct StaticObject
    {
        int32_t userID;
        int32_t cell;
        AABB box;
    };
    struct Portal
    {
        int32_t userID;
        int32_t cells[2];
        AABB box;
    };
    std::vector<AABB> m_Cells;
    std::vector<StaticObject> m_Objects;
    std::vector<Portal> m_Portals;
};
