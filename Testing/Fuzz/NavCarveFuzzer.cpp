// Carving a navigation tile: a shape count byte (0 to 4 shapes), per shape a kind byte and
// fifteen floats (centre, extents, x, y and z axes; non-finite values read as 0, the bounds come
// from the shape as an obstacle gives them), then the baked blob in this machine's byte order.
// The build must answer carved, unchanged or failed, and a carved blob must insert into a mesh.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

namespace
{
constexpr size_t kShapeBytes = 1 + 15 * sizeof(float);

float FiniteAt(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

Vector3f VectorAt(const uint8_t* bytes)
{
    return Vector3f(FiniteAt(bytes), FiniteAt(bytes + 4), FiniteAt(bytes + 8));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int shapeCount = data[0] % 5;
    if (size < 1 + kShapeBytes * size_t(shapeCount) || size - 1 - kShapeBytes * size_t(shapeCount) > size_t(INT32_MAX))
        return 0;
    static const NavAllocHooks hooks = {&std::malloc, &std::free, &std::malloc, &std::free, &std::realloc};
    SetNavAllocHooks(&hooks);
    CarveShape shapes[4];
    const uint8_t* cursor = data + 1;
    for (int s = 0; s < shapeCount; ++s, cursor += kShapeBytes)
    {
        CarveShape& shape = shapes[s];
        shape.kind = cursor[0] % 3; // capsule, box, or a kind carving skips
        shape.center = VectorAt(cursor + 1);
        shape.extents = VectorAt(cursor + 13);
        shape.xAxis = VectorAt(cursor + 25);
        shape.yAxis = VectorAt(cursor + 37);
        shape.zAxis = VectorAt(cursor + 49);
        const Vector3f half = shape.kind == 0 ? CapsuleWorldExtents(shape.extents, shape.yAxis)
                                              : BoxWorldExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
        shape.bounds = {shape.center - half, shape.center + half};
    }
    const size_t blobSize = size_t(data + size - cursor);
    std::vector<uint32_t> storage(blobSize / 4 + 1);
    std::memcpy(storage.data(), cursor, blobSize);

    uint8_t* carved = nullptr;
    int32_t carvedSize = 0;
    const int32_t status = BuildCarvedTile(&carved, &carvedSize, reinterpret_cast<const uint8_t*>(storage.data()), blobSize, shapeCount, shapes, 2.0f,
        0.5f, 16.0f);
    if (status < 0 || status > 2 || (status != 0 && carved != nullptr))
        std::abort();
    if (carved == nullptr)
        return 0;
    dtNavMesh* mesh = createNavMesh();
    if (mesh == nullptr || mesh->setup({16.0f, 2.0f, 0.5f, 0.4f, 0.25f}) != NavStatusSucceeded)
        std::abort();
    if (mesh->insertTile(carved, carvedSize, NavTileFreeData, 0, nullptr) != NavStatusSucceeded)
        std::abort();
    destroyNavMesh(mesh);
    return 0;
}
