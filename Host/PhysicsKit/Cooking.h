#pragma once
// The cooking object and the parameters it was made with: it cooks triangle and convex meshes
// into the kit's bytes (CollisionMesh.h).
#include <cstdint>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"

namespace physicskit
{
enum CookingPlatform : int32_t
{
    kCookingPlatformPC = 0,
    kCookingPlatformXenon = 1,
    kCookingPlatformPlaystation3 = 2,
    kCookingPlatformARM = 3,
};

struct CookingParams
{
    explicit CookingParams(const TolerancesScale& scale) : scale(scale) {}
    CookingPlatform targetPlatform = kCookingPlatformPC;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    TolerancesScale scale;
    uint32_t meshPreprocessFlags = 0;
    float meshWeldTolerance = 0.0f;
    float meshSizePerformanceTradeOff = 0.55f;
};

class Cooking
{
public:
    const CookingParams& getParams() const { return m_Params; }
    void setParams(const CookingParams& params) { m_Params = params; }
    // At most 65536 points; indices naming points; triangles with two equal corners or a corner
    // that is not finite are dropped (the remap keeps each kept one's source triangle). False and a
    // report otherwise, or when no triangle is left.
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const;
    // The hull of the finite points, refused (false, a report) above the vertex limit or when it
    // is flat.
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const;
    void release();

    Cooking(Foundation& foundation, const CookingParams& params) : m_Foundation(foundation), m_Params(params) {}

private:
    Foundation& m_Foundation;
    CookingParams m_Params;
};

// Null and a report for another version, a negative or non-finite skin width or epsilon.
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);
} // namespace physicskit
