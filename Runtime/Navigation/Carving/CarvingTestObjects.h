#pragma once
// For the carving tests and benchmarks: an obstacle shape that moves (each move a new carve
// version), and navigation data made of written tile blobs.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/NavMeshData.h"

class MovableCarveShape final : public CarveShapeSource
{
public:
    MovableCarveShape() = default;
    MovableCarveShape(const Vector3f& center, const Vector3f& extents) { MoveTo(center, extents); }
    // Upright: bounds centre +- extents.
    void MoveTo(const Vector3f& center, const Vector3f& extents, int32_t kind = kCarveShapeBox)
    {
        m_Shape.kind = kind;
        m_Shape.center = center;
        m_Shape.extents = extents;
        m_Shape.bounds = {center - extents, center + extents};
        ++m_Version;
    }
    int32_t GetCarveVersion() const override { return m_Version; }
    void GetCarveShape(CarveShape& outShape) const override { outShape = m_Shape; }

private:
    CarveShape m_Shape;
    int32_t m_Version = 0;
};

inline NavMeshData* CreateNavMeshDataOf(const std::vector<std::vector<uint8_t>>& blobs, const NavMeshParams& params)
{
    NavMeshData* data = CreateObject<NavMeshData>(kMemBaseObject);
    data->m_NavMeshParams = params;
    for (const std::vector<uint8_t>& blob : blobs)
    {
        NavMeshTileData tile;
        tile.m_MeshData.assign(blob.begin(), blob.end());
        data->m_NavMeshTiles.push_back(std::move(tile));
    }
    return data;
}
