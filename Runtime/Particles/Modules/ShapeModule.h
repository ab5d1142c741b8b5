#pragma once
// Where a new particle starts and which way it leaves: inside or on a sphere, hemisphere, cone,
// box, circle or edge, or on a mesh (a mesh asset, a mesh renderer's mesh, or a skinned mesh
// renderer's mesh in its current pose), optionally tinted by the mesh's vertex colours or its
// renderer's material colour. The mesh cache (the mesh, its bounds and its table of triangles
// sorted by area, largest first) is kept on the main thread; the mesh's shared data (and the
// skinned pose) is held for one update so the update job can read it while the mesh changes.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class Mesh;
class MeshRenderer;
class Object;
class ParticleBuffer;
class SharedMeshData;
class SkinnedMeshRenderer;
class Transform;
struct ParticlePlaybackState;

// The numbers are stored in files.
enum ShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
};

enum MeshPlacementMode : int32_t
{
    kPlaceOnVertex = 0,
    kPlaceOnEdge = 1,
    kPlaceOnTriangle = 2,
};

struct ShapeTriangle
{
    // The material colour of the triangle's sub-mesh, or opaque white.
    ColorRGBA32 color;
    float area;
    // In index-buffer order.
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    // owner hears the mesh's messages.
    explicit ShapeModule(Object* owner = nullptr);
    ~ShapeModule() override;
    // Every setting and the mesh cache; the listener and the generator stay this module's.
    ShapeModule& operator=(const ShapeModule& other);
    ShapeModule(const ShapeModule&) = delete;

    static const char* GetTypeString() { return "ShapeModule"; }
    // Version 2; a Cone of version 1 or less reads with randomDirection set.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // type to [0, 14], placementMode to [0, 2], angle to [0, 90], radius to at least 0.01, the
    // lengths to at least 0, arc to [0, 360] (a NaN angle or arc is 0), and with a cached mesh
    // m_MeshMaterialIndex to its sub-meshes.
    void CheckConsistency();

    // Main thread: the mesh cache built, the generator seeded.
    void AwakeFromLoad(const ParticleMainSettings& settings);
    void ResetSeed(const ParticleMainSettings& settings) { ResetSeedOf(random, settings); }
    // The mesh source resolved, listened to, and its triangle table rebuilt.
    void UpdateCachedMesh();
    void OnMeshDestroyed();
    void OnMeshChanged() { BuildTriangleTable(); }
    // Main thread, around one update of a mesh shape: the mesh data held (and a skinned mesh's
    // vertices skinned into their current pose), then let go.
    void PrepareUpdate();
    void EndUpdate();

    // Places the particles [begin, count) just emitted from the emitter matrix.
    void Start(const ParticlePlaybackState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix, size_t begin);
    // Replaces box by where particles can start and widens it by where they can go: travel holds
    // the distances covered in the longest life at the smallest and at the largest start speed
    // (made absolute with randomDirection).
    void CalculateProceduralBounds(MinMaxAABB& box, const Vector3f& emitterScale, float (&travel)[2]) const;

    bool IsMeshShape() const { return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer; }
    // The transform particles are emitted from instead of the system's own: a resolving mesh
    // renderer's, or a skinned mesh renderer's root bone (its own without one); null for the
    // other shapes.
    Transform* GetRendererEmitterTransform() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const dynamic_array<ShapeTriangle>& GetTriangleTable() const { return m_TriangleTable; }
    float GetTotalTriangleArea() const { return m_TotalTriangleArea; }
    const AABB& GetCachedMeshBounds() const { return m_CachedMeshBounds; }

    int32_t type = kShapeCone;
    float radius = 1.0f;
    // Degrees.
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    // Degrees.
    float arc = 360.0f;
    int32_t placementMode = kPlaceOnVertex;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool randomDirection = false;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    XorShiftRandom random;

private:
    void BuildTriangleTable();
    void ClearMeshCache();
    // The colour of sub-mesh i: the renderer's material colour when asked for, else white.
    ColorRGBA32 SubMeshColor(uint32_t subMesh) const;
    void PlaceOnMesh(const ParticlePlaybackState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix,
                     size_t begin);
    // The renderer's CPU skinning of this frame into the pose vertices; nothing without bones.
    void SkinCurrentPose(SkinnedMeshRenderer& renderer);

    Mesh* m_CachedMesh = nullptr;
    float m_TotalTriangleArea = 0.0f;
    AABB m_CachedMeshBounds = AABB::zero;
    SharedMeshData* m_MeshData = nullptr;
    dynamic_array<ShapeTriangle> m_TriangleTable;
    // The running sum of the table's areas, in its order: the triangle pick searches it.
    dynamic_array<float> m_CumulativeTriangleAreas;
    // The skinned mesh's vertices (its first stream) in its current pose, for one update: skinned
    // into this copy of the module's own and read in place.
    dynamic_array<uint8_t> m_PoseVertices;
    uint32_t m_PoseStride = 0;
    // Of the normal inside a pose vertex; none when negative.
    int32_t m_PoseNormalOffset = -1;
    ListNode<Object> m_MeshListener;
};

template <class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
    if (transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion() && type == kShapeCone)
        randomDirection = true;
}
