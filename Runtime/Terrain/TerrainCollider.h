#pragma once
// The terrain's collider (class 154, a Collider): one height-field shape over its terrain data's
// samples, at the game object's world position without rotation, and, when asked, the trees'
// colliders (the spheres, capsules and boxes of each prototype's prefab) packed into static
// actors on a coarse grid, about 64 trees a cell. Terrain colliders are never triggers. The
// heightmap lists the colliders whose shapes use its field and has them rebuilt when it is made
// again. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"

class ClassRegistry;
class TerrainData;
namespace physicskit
{
class RigidStatic;
}

class TerrainCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(TerrainCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TerrainCollider(MemoryLabel label, ObjectCreationMode mode);

    // Enters Collider first when it is not registered, then the terrain collider.
    static void RegisterClass(ClassRegistry& registry);
    // The field rename, then the handler of "OnTerrainChanged" (an integer: the change flags).
    static void InitializeClass();

    // Leaves the heightmap's list.
    void Cleanup() override;

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    // Nothing when unchanged; else stored and the shape made again.
    void SetTerrainData(PPtr<TerrainData> terrainData);
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    // The flags of the last "OnTerrainChanged"; 0 before any. Exactly 256 (the data is about to
    // go) destroys the shape.
    int32_t GetTerrainChangedFlags() const { return m_TerrainChangedFlags; }
    void OnTerrainChanged(int32_t flags);

    bool SupportsIsTrigger() const override { return false; }
    // Ignores the value with a warning: the collider stays solid.
    void SetIsTrigger(bool trigger) override;

    // The shape, then the tree actors, then the place in the heightmap's list.
    void DestroyShape() override;
    // The base's step, then the tree actors follow the shape's actor.
    void TransformChanged(uint32_t mask) override;

    // One slot per grid cell, null where no tree has a collider.
    const std::vector<physicskit::RigidStatic*>& GetTreeActors() const { return m_TreeActors; }
    // The grid's side for a count of trees: ceil(sqrt(count / 64)).
    static int32_t TreeGridSide(size_t treeCount);
    // The cell of a normalised tree position, each axis clamped into the grid first.
    static int32_t TreeGridCell(int32_t side, float x, float z);

    // The heightmap's list node.
    ListNode<TerrainCollider>& GetHeightmapLink() { return m_HeightmapLink; }

protected:
    ~TerrainCollider() override;
    void Create(Rigidbody* ignore) override;
    // The height field carries the terrain's own scale; the transform's plays no part.
    void ScaleChanged() override {}
    // The world position, no rotation.
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;

private:
    void CreateTreeColliders(TerrainData& terrainData);
    void ReleaseTreeColliders();
    void MoveTreeActors();

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    int32_t m_TerrainChangedFlags = 0;
    ListNode<TerrainCollider> m_HeightmapLink{this};
    std::vector<physicskit::RigidStatic*> m_TreeActors;
    // 1 / the heightmap's size, stored with every shape.
    Vector3f m_InverseTerrainSize{1.0f, 1.0f, 1.0f};
};

// The terrain physics module's class list: the terrain collider's callbacks.
void RegisterTerrainColliderClass(ClassRegistry& registry);
