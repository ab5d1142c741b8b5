/*
 * Builds and maintains the kit shape of a collider made from a mesh asset. Setters, loading and
 * transform changes lead to Create, which asks ChooseKitMesh for a shared or privately baked mesh,
 * wraps it in a geometry and hands it to the base class. ScaleChanged makes the same choice but
 * swaps the geometry inside the existing shape. A private copy must outlive its use by the shape
 * and then be released once, so DestroyShape, ScaleChanged and the failure paths of Create each
 * settle who owns it.
 */
#include "Runtime/Physics/MeshCollider.h"

#include <cmath>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kMeshColliderVersion = 2;
constexpr uint32_t kMeshColliderMetaFlags = 2048;
// Off the diagonal of the world scale matrix beyond this the scale is a skew.
constexpr float kSkewTolerance = 0.01f;
// CookMesh's flags: move the points by the matrix, and turn the triangles round for a mirror.
constexpr uint32_t kCookTransformed = 1;
constexpr uint32_t kCookFlipped = 4;

const char* const kConcaveTriggerRefused = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveOnBodyRefused =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Kolvi 5.\n"
    "If you want to use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
const char* const kConcaveAsTriggerRefused =
    "Non-convex MeshCollider cannot be used as a trigger in Kolvi 5.\n"
    "If you want to use this mesh as a trigger you have to make the MeshCollider convex.";

void HandleColliderMeshDeleted(Object& receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider&>(receiver).DestroyShape();
}

void HandleColliderMeshModified(Object& receiver, int32_t, MessageData&)
{
    // Only marks the change; the present shape stays as it is until a later rebuild.
    static_cast<MeshCollider&>(receiver).MarkMeshModified();
}
} // namespace

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

MeshCollider::~MeshCollider()
{
    // The shape can be released only while the kit's physics object exists.
    if (GetKitPhysics())
        DestroyShape();
}

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleColliderMeshDeleted, kOnDidModifyMeshDelete.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleColliderMeshModified, kOnDidModifyMesh.parameterType);
}

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshColliderVersion);
    transfer.Transfer(m_Convex, "m_Convex", kMeshColliderMetaFlags);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshColliderMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(MeshCollider)

void MeshCollider::Cleanup()
{
    // Both list nodes are members of this object, so they must leave their lists before it goes.
    m_MeshUser.Unlink();
    m_Refusal.link.Unlink();
    Super::Cleanup();
}

void MeshCollider::Reset()
{
    Super::Reset();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && m_Mesh.GetInstanceID() == 0)
        if (const MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
        {
            m_Mesh = PPtr<Mesh>(filter->GetSharedMeshInstanceID());
            if (m_Mesh.GetInstanceID() != 0 && IsEnabledAndActive())
                Create(nullptr);
        }
    m_Convex = false;
    // Makes the next SetSharedMesh rebuild even when it is given the same mesh.
    m_MeshDirty = true;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields without going through the setters, so an existing shape may no
    // longer match them.
    if (physicskit::Shape* shape = GetShape())
    {
        const bool shapeIsConvex = std::holds_alternative<physicskit::ConvexMeshGeometry>(shape->getGeometry());
        if (shapeIsConvex != m_Convex)
            SetConvex(m_Convex);
    }
    // The shape is asked for again because SetConvex may have replaced or removed it. If it was
    // just rebuilt from this mesh, the call returns early.
    if (GetShape())
        SetSharedMesh(m_Mesh);
    Super::AwakeFromLoad(mode);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        LogMessage(kConcaveTriggerRefused, 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::SetConvex(bool convex)
{
    if (!convex && GetIsTrigger())
    {
        LogMessage(kConcaveTriggerRefused, 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Convex = convex;
    // A disabled collider keeps no shape; enabling it builds one.
    if (IsEnabledAndActive())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The comparison is with the mesh last built, not with m_Mesh: AwakeFromLoad passes m_Mesh
    // itself, which would always look unchanged.
    if (mesh.GetInstanceID() == m_BuiltMesh && !m_MeshDirty)
        return;
    m_Mesh = mesh;
    if (IsEnabledAndActive())
        Create(nullptr);
}

// A result with a null mesh means no shape can be made now. Create then leaves the collider
// without a shape, while ScaleChanged keeps the old one.
MeshCollider::KitMeshChoice MeshCollider::ChooseKitMesh()
{
    KitMeshChoice choice;
    Mesh* mesh = m_Mesh;
    Transform* transform = GetTransformPtr();
    IPhysics* physics = GetIPhysics();
    if (!mesh || mesh->GetVertexCount() == 0 || !transform || !physics)
        return choice;
    Matrix4x4f scale;
    const uint8_t kind = transform->GetWorldScaleMatrix4x4(scale);
    bool skewedOrMirrored = false;
    if (kind & kNonUniformScaleTransform)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                const float value = scale.Get(row, column);
                // A diagonal of (2, 1, -1) is caught as a mirror and an off-diagonal 0.02 as a
                // skew, while 0.005 passes as rounding.
                skewedOrMirrored |= row == column ? value < 0.0f : std::fabs(value) > kSkewTolerance;
            }
    const CollisionMeshKind meshKind = m_Convex ? kCollisionMeshConvex : kCollisionMeshTriangle;
    // A changed mesh is baked privately even under a plain scale, because its shared cooked data
    // is out of date. Baking needs the mesh's own data, hence the readable check.
    if (skewedOrMirrored || mesh->GetCollisionData().IsDirty())
    {
        if (!mesh->IsReadable())
        {
            LogMessage("This MeshCollider requires the mesh to be marked as readable in order to be usable with the "
                       "given transform.",
                       0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
            return choice;
        }
        const bool mirrored = kind & kOddNegativeScaleTransform;
        // The matrix goes into the baked points, so choice.scale stays at (1, 1, 1); setting it
        // too would apply the scale twice. An odd number of negative axes reverses the triangles'
        // winding, which the flip flag undoes, while two negative axes amount to a rotation and
        // need no flip.
        choice.mesh = physics->CreateCollisionMesh(*mesh, meshKind, scale,
                                                   kCookTransformed | (mirrored ? kCookFlipped : 0u));
        choice.isPrivate = choice.mesh != nullptr;
        return choice;
    }
    const physicskit::Vec3 diagonal{scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2)};
    // A flat or broken scale leaves no shape to make; the caller keeps what it had.
    if (!diagonal.isFinite() || diagonal.x == 0.0f || diagonal.y == 0.0f || diagonal.z == 0.0f)
        return choice;
    MeshCollisionData& shared = mesh->GetCollisionData();
    // The scale goes into the geometry and not into the points, so colliders scaled (1, 1, 1) and
    // (2, 1, 1) can use the same cooked mesh.
    choice.mesh = m_Convex ? shared.GetConvexMesh(*mesh) : shared.GetTriangleMesh(*mesh);
    choice.scale = diagonal;
    return choice;
}

// The casts rely on m_Convex being unchanged since ChooseKitMesh picked the mesh by it.
physicskit::Geometry MeshCollider::MakeGeometry(const KitMeshChoice& choice) const
{
    if (m_Convex)
        return physicskit::ConvexMeshGeometry{static_cast<physicskit::ConvexMesh*>(choice.mesh), choice.scale};
    return physicskit::TriangleMeshGeometry{static_cast<physicskit::TriangleMesh*>(choice.mesh), choice.scale};
}

void MeshCollider::ReleasePrivate(PhysicsCollisionMesh* mesh) const
{
    IPhysics* physics = GetIPhysics();
    if (!mesh || !physics)
        return;
    // The mesh's own type decides, not m_Convex: SetConvex changes the flag before Create destroys
    // the old shape, so the flag may already describe the next mesh.
    if (dynamic_cast<physicskit::ConvexMesh*>(mesh))
        physics->ReleaseConvexMesh(mesh);
    else
        physics->ReleaseTriangleMesh(mesh);
}

void MeshCollider::Create(Rigidbody* ignore)
{
    // The old shape goes first, so any early return below leaves the collider without one.
    if (GetShape())
        DestroyShape();
    m_BuiltMesh = m_Mesh.GetInstanceID();
    const KitMeshChoice choice = ChooseKitMesh();
    if (!choice.mesh)
        return;
    // Joining the users before the refusal checks lets a refused collider hear of changes to its
    // mesh too.
    if (!m_MeshUser.IsLinked())
        m_Mesh->AddUser(m_MeshUser);
    m_Refusal.link.Unlink();
    if (!m_Convex)
    {
        const Rigidbody* body = FindNewAttachedRigidbody(ignore);
        const char* refusal = nullptr;
        // When both reasons apply, the one about the body is reported.
        if (body && !body->GetIsKinematic())
            refusal = kConcaveOnBodyRefused;
        else if (GetIsTrigger())
            refusal = kConcaveAsTriggerRefused;
        if (refusal)
        {
            // A copy baked for a shape that is not made is not kept.
            if (choice.isPrivate)
                ReleasePrivate(choice.mesh);
            m_Refusal.text = refusal;
            // Queued and not logged at once, so a successful Create or a DestroyShape before the
            // next fixed step withdraws it.
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->AddDeferredColliderMessage(m_Refusal);
            return;
        }
    }
    FinalizeCreate(MakeGeometry(choice), ignore);
    // The base class may end without a shape; a private copy then has no holder and is released
    // here. Otherwise m_PrivateMesh takes ownership.
    if (!GetShape() && choice.isPrivate)
        ReleasePrivate(choice.mesh);
    else if (choice.isPrivate)
        m_PrivateMesh = choice.mesh;
    m_MeshDirty = false;
}

void MeshCollider::DestroyShape()
{
    // Both links are dropped even without a shape, since a refused collider can still be in both
    // lists.
    m_MeshUser.Unlink();
    m_Refusal.link.Unlink();
    if (GetShape())
    {
        Super::DestroyShape();
        // The kit shape held the copy; it goes with it.
        ReleasePrivate(m_PrivateMesh);
        m_PrivateMesh = nullptr;
    }
    m_MeshDirty = false;
}

// Needs an existing shape. When no mesh can be chosen or the kit does not take the geometry, the
// shape keeps its old geometry and private copy.
void MeshCollider::ScaleChanged()
{
    physicskit::Shape* shape = GetShape();
    const KitMeshChoice choice = ChooseKitMesh();
    if (!choice.mesh)
    {
        LogMessage("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", 0, __FILE__,
                   __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    const physicskit::Geometry geometry = MakeGeometry(choice);
    // Success is judged by reading the geometry back and comparing it.
    shape->setGeometry(geometry);
    // Whichever copy the shape does not hold now is released at once, so one stays at most.
    if (!(shape->getGeometry() == geometry))
    {
        if (choice.isPrivate)
            ReleasePrivate(choice.mesh);
        return;
    }
    ReleasePrivate(m_PrivateMesh);
    // Null after a move to the shared mesh, so DestroyShape will not release a mesh that belongs
    // to the asset.
    m_PrivateMesh = choice.isPrivate ? choice.mesh : nullptr;
}

void MeshCollider::TransformChanged(uint32_t mask)
{
    Super::TransformChanged(mask);
    // A shape refused or impossible before may be possible now.
    if (!GetShape() && IsEnabledAndActive() && GetKitPhysics())
        Create(nullptr);
}
