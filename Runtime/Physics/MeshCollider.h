#pragma once
// MeshCollider (class 64): a mesh asset as a collision shape, a convex hull when "m_Convex" is set,
// else a triangle mesh. While the world scale is a per-axis scale it shares the mesh's own cooked
// meshes under that scale; a skewed or mirrored scale (or a mesh changed since it cooked) bakes a
// private copy it owns with the shape. A triangle mesh sits only on a static actor or a kinematic
// body and is never a trigger; a refused shape is reported by the next fixed step. Main thread.
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/PhysicsManager.h"

class ClassRegistry;

class MeshCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);

    // The handlers of "OnDidModifyMeshDelete" (the shape goes) and "OnDidModifyMesh" (rebuilt on
    // the next SetSharedMesh).
    static void InitializeClass();

    // Leaves the mesh's users and the manager's list of messages.
    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Takes the mesh filter's mesh when it has none; not convex.
    void Reset() override;
    // A concave collider refuses to become a trigger.
    void SetIsTrigger(bool trigger) override;

    bool GetConvex() const { return m_Convex; }
    // A trigger refuses to become concave; otherwise rebuilt while active.
    void SetConvex(bool convex);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Rebuilt unless it is the mesh the shape was made of and that mesh did not change since.
    void SetSharedMesh(PPtr<Mesh> mesh);

    // Also leaves the mesh's users and the manager's list of messages.
    void DestroyShape() override;
    void TransformChanged(uint32_t mask) override;

    // The mesh reported a change: the same mesh set again rebuilds.
    void MarkMeshModified() { m_MeshDirty = true; }
    // Whether the shape holds a copy baked for this collider alone.
    bool UsesPrivateMesh() const { return m_PrivateMesh != nullptr; }

protected:
    ~MeshCollider() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;

private:
    // The cooked mesh for the current world scale and the scale the geometry applies to it.
    struct KitMeshChoice
    {
        PhysicsCollisionMesh* mesh = nullptr;
        physicskit::Vec3 scale{1.0f, 1.0f, 1.0f};
        bool isPrivate = false;
    };
    KitMeshChoice ChooseKitMesh();
    physicskit::Geometry MakeGeometry(const KitMeshChoice& choice) const;
    void ReleasePrivate(PhysicsCollisionMesh* mesh) const;

    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_BuiltMesh = 0;
    ListNode<Object> m_MeshUser{this};
    DeferredColliderMessage m_Refusal{this};
    bool m_MeshDirty = true;
    // The private copy the shape uses, owned here; null while the shape shares the mesh's.
    PhysicsCollisionMesh* m_PrivateMesh = nullptr;
};
