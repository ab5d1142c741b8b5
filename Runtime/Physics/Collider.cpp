/*
 * Keeps a collider component and its kit shape in step through loading, enabling, moving,
 * reparenting and destruction. FinalizeCreate takes finished geometry and either attaches the
 * shape to the actor of the nearest Rigidbody or makes a static actor just for it. The actor's
 * userData tells the two apart, the body or null, and decides who owns the actor, who sets the
 * report bits and how the pose is updated. The shape's filter words carry the layer, report bits,
 * body bits and the collider's own address. A change of the attached body is handled by destroying
 * the shape and creating it again.
 */
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/WheelSetRegistry.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kSettingMetaFlags = 2048;
constexpr uint32_t kCreatedShapeFlags =
    physicskit::kSimulationShape | physicskit::kSceneQueryShape | physicskit::kVisualization;

// Stay is tested first and wins if both bits are set; the two results are alternatives and are not
// combined. A mask with neither bit asks for no contact reports.
uint32_t ContactReportBits(uint32_t mask)
{
    if (mask & kMaskHandlesCollisionStay)
        return kReportContactsWithStay;
    if (mask & kMaskHandlesCollisionEnterExit)
        return kReportContacts;
    return 0;
}

void HandleLayersChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Collider&>(receiver).OnLayersChanged();
}

void HandleForceRecreate(Object& receiver, int32_t, MessageData&)
{
    Collider& collider = static_cast<Collider&>(receiver);
    if (collider.IsEnabledAndActive())
    {
        // The old shape has to go first, because CreateShapeIfNeeded does nothing while there is
        // one.
        collider.DestroyShape();
        collider.CreateShapeIfNeeded();
        collider.UpdateRigidbodyMass();
    }
}

void HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    // The poses the step or the interpolation writes come from the actors already.
    if (const PhysicsManager* manager = GetPhysicsManager(); manager && !manager->GetTransformMessagesEnabled())
        return;
    static_cast<Collider&>(receiver).TransformChanged(uint32_t(data.value.intValue));
}

void LogCreateActorFailure(int32_t instanceID)
{
    LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0,
               __FILE__, __LINE__, kLogModeError, instanceID, 0, 0);
}
} // namespace

Collider::Collider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // The default is read once, at construction, so a later change of the manager's default does
    // not reach a collider that already exists.
    if (const PhysicsManager* manager = GetPhysicsManager())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider()
{
    // A component destroyed without a deactivation still takes its static actor along.
    if (GetKitPhysics())
        DestroyShape();
}

void Collider::RegisterClass(ClassRegistry& registry)
{
    RegisterClassWithBase<Collider>(registry);
}

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, kOnLayersChanged.parameterType);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &HandleForceRecreate,
                           kForceRecreateCollider.parameterType);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
}

// The support checks decide which fields exist in the stored form, so changing what a class
// supports, or the order here, changes its layout.
template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kSettingMetaFlags);
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kSettingMetaFlags);
    transfer.Transfer(m_Enabled, "m_Enabled", kColliderEnabledMetaFlags);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(Collider)

Transform* Collider::GetTransformPtr() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}

bool Collider::IsEnabledAndActive() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && gameObject && gameObject->IsActive();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsEnabledAndActive())
    {
        DestroyShape();
        return;
    }
    // A load can also reach a collider that already has its shape. That shape is kept and only
    // given the loaded material and trigger state again; CreateShapeIfNeeded then finds it and
    // does nothing. The support check avoids the error SetMaterial logs for types without a
    // material.
    if (m_Shape)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
    UpdateRigidbodyMass();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // No exit for the triggers it is inside; enabled again it enters them anew.
    if (!enabled)
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->GetReports().RemoveTriggerPairsOfCollider(*this);
    // The two calls serve both directions. When disabling, the create sees a disabled collider and
    // makes nothing; when enabling, there is normally no shape left to destroy.
    DestroyShape();
    CreateShapeIfNeeded();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Neither its trigger pairs nor a report still to send may reach it once it may be gone.
    if (PhysicsManager* manager = GetPhysicsManager())
    {
        manager->GetReports().RemoveTriggerPairsOfCollider(*this);
        manager->GetReports().DropPendingReportsOf(*this);
    }
    DestroyShape();
    // Ignoring is mutual, so this pointer is removed from each partner's list before the own list
    // is emptied; otherwise they would keep the address of a collider that may be gone. The
    // collider's own entry is skipped, as erasing from the list being walked would break the loop.
    // Erasing keeps the rest in order, which the binary searches need.
    for (Collider* other : m_IgnoredColliders)
        if (other != this)
            std::erase(other->m_IgnoredColliders, this);
    m_IgnoredColliders.clear();
}

// Records the pair on both sides, in lists kept sorted by address and free of duplicates.
// Repeating a call changes nothing. With itself as the other, the second update finds what the
// first one did and leaves the list alone.
void Collider::IgnoreCollisionWith(Collider& other, bool ignore)
{
    const auto update = [ignore](std::vector<Collider*>& list, Collider* entry) {
        const auto at = std::lower_bound(list.begin(), list.end(), entry);
        const bool present = at != list.end() && *at == entry;
        if (ignore && !present)
            list.insert(at, entry);
        else if (!ignore && present)
            list.erase(at);
    };
    update(m_IgnoredColliders, &other);
    update(other.m_IgnoredColliders, this);
}

bool Collider::IgnoresCollisionWith(const Collider& other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
}

physicskit::Material* Collider::GetPhysicsMaterial() const
{
    const PhysicMaterial* material = m_Material;
    return material ? material->GetKitMaterial() : nullptr;
}

// Falls back to the kit's first material if none is set or the set one has no kit material. Null
// comes back only if the kit is absent or has no material, and SetupShape then makes no shape.
physicskit::Material* Collider::ChooseKitMaterial() const
{
    if (physicskit::Material* material = GetPhysicsMaterial())
        return material;
    physicskit::Material* first = nullptr;
    if (const physicskit::Physics* physics = GetKitPhysics())
        physics->getMaterials(&first, 1, 0);
    return first;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        LogMessage(FormatString("Setting the Material property is not supported for Colliders of type %s.",
                                GetClassName()),
                   0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
    m_Material = material;
    if (!m_Shape)
        return;
    // Clearing the material therefore does not leave the old one on the shape; the fallback
    // replaces it.
    physicskit::Material* kitMaterial = ChooseKitMaterial();
    if (kitMaterial)
        m_Shape->setMaterials(&kitMaterial, 1);
}

// Replaces the role flags and keeps the others. The creation flags of simulation, query and
// visualization become query, trigger and visualization for a trigger: simulation and trigger are
// never set together. Applying it twice gives the same result, so it serves both new shapes and
// later switches.
uint32_t Collider::FlagsForTrigger(uint32_t flags) const
{
    constexpr uint32_t kRoles = physicskit::kSimulationShape | physicskit::kSceneQueryShape | physicskit::kTriggerShape;
    if (m_IsTrigger)
        return (flags & ~kRoles) | physicskit::kSceneQueryShape | physicskit::kTriggerShape;
    // A triangle mesh only reaches a static actor or a kinematic body (the mesh collider refuses
    // the rest), where it simulates like any solid shape.
    return (flags & ~physicskit::kTriggerShape) | physicskit::kSimulationShape | physicskit::kSceneQueryShape;
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (!m_Shape)
        return;
    m_Shape->setFlags(FlagsForTrigger(m_Shape->getFlags()));
    UpdateRigidbodyMass();
}

// Splits the address over two words, the low half in word1 and the high half in word3:
// 0x00007F1234567890 gives 0x34567890 and 0x00007F12. Only the layer bits of word0 are replaced,
// so report bits already there survive, and word2 with the body bits is left as it is. A reader
// must join the halves in the same order.
void Collider::WriteFilterAddress(physicskit::Shape& shape) const
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    physicskit::FilterData simulation = shape.getSimulationFilterData();
    physicskit::FilterData query = shape.getQueryFilterData();
    const uint32_t word0 = (simulation.word0 & ~kFilterLayerMask) | (GetGameObject().GetLayer() & kFilterLayerMask);
    simulation.word0 = query.word0 = word0;
    simulation.word1 = query.word1 = uint32_t(address);
    simulation.word3 = query.word3 = uint32_t(address >> 32);
    shape.setSimulationFilterData(simulation);
    shape.setQueryFilterData(query);
}

void Collider::OnLayersChanged()
{
    if (m_Shape)
        WriteFilterAddress(*m_Shape);
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // Shapes on a body take the body's report bits from the body.
    if (!m_Shape || m_Shape->getActor().userData)
        return;
    physicskit::FilterData simulation = m_Shape->getSimulationFilterData();
    // Masking down to the layer first drops the old report bits, so a handler that was removed
    // also stops its reports.
    simulation.word0 = (simulation.word0 & kFilterLayerMask) | ContactReportBits(mask);
    m_Shape->setSimulationFilterData(simulation);
    // Trigger pairs already under way were recorded before the stay handler was known, so they are
    // promoted here.
    if (mask & kMaskHandlesTriggerStay)
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->GetReports().PromoteTriggerPairsOfCollider(*this);
}

void Collider::SetCollisionsDisabled(bool disabled)
{
    if (!m_Shape)
        return;
    // Touches a single bit of word2; the actor kind and the continuous modes share that word and
    // must stay.
    physicskit::FilterData simulation = m_Shape->getSimulationFilterData();
    simulation.word2 = disabled ? simulation.word2 | kShapeCollisionsDisabled : simulation.word2 & ~kShapeCollisionsDisabled;
    m_Shape->setSimulationFilterData(simulation);
}

// Failure shows only in m_Shape, so callers test it afterwards. The mode adds a bit for 1 or 2 and
// none otherwise: a shape on a dynamic actor with mode 2 gets kShapeOnDynamicActor and
// kShapeContinuousDynamic.
void Collider::SetupShape(const physicskit::Geometry& geometry, physicskit::RigidActor& actor, int32_t collisionMode,
                          bool collisionsDisabled)
{
    physicskit::Material* material = ChooseKitMaterial();
    if (!material)
        return;
    // Made with its final flags: a later change would rebuild the actor's Bullet objects.
    m_Shape = actor.createShape(geometry, *material, FlagsForTrigger(kCreatedShapeFlags));
    if (!m_Shape)
        return;
    m_Shape->userData = this;
    const bool dynamic = actor.getType() == physicskit::kActorTypeRigidDynamic;
    uint32_t bodyBits = dynamic ? kShapeOnDynamicActor : kShapeOnStaticActor;
    if (collisionMode == 1)
        bodyBits |= kShapeContinuous;
    else if (collisionMode == 2)
        bodyBits |= kShapeContinuousDynamic;
    if (collisionsDisabled)
        bodyBits |= kShapeCollisionsDisabled;
    // The body bits and the layer go in before WriteFilterAddress, which reads the shape's data
    // back and fills in the address. In the other order this fresh data would wipe the address
    // words.
    physicskit::FilterData simulation;
    simulation.word2 = bodyBits;
    simulation.word0 = GetGameObject().GetLayer() & kFilterLayerMask;
    m_Shape->setSimulationFilterData(simulation);
    WriteFilterAddress(*m_Shape);
    m_Shape->setRestOffset(0.0f);
    // Without a physics manager the offset is 0, which the kit refuses: its own default stays.
    if (m_ContactOffset > 0.0f)
        m_Shape->setContactOffset(m_ContactOffset);
    SetCollisionsDisabled(collisionsDisabled);
}

// Prefers a body on the collider's own object, then the closest one above it, passing over
// inactive objects and the ignored body. If the parent's body is the ignored one and the
// grandparent has another, the grandparent's is returned. Null means the collider gets a static
// actor.
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignore) const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return nullptr;
    if (gameObject->IsActive())
    {
        Rigidbody* own = gameObject->QueryComponent<Rigidbody>();
        if (own && own != ignore)
            return own;
    }
    const Transform* transform = gameObject->QueryTransform();
    for (const Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
    {
        const Kolvi::GameObject& above = parent->GetGameObject();
        Rigidbody* body = above.QueryComponent<Rigidbody>();
        if (body && body != ignore && above.IsActive())
            return body;
    }
    return nullptr;
}

// Null has two meanings here: there is no shape, or the shape is on a static actor, whose userData
// is null.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

bool Collider::CalculateLocalPose(const Transform& bodyTransform, Matrix4x4f& out) const
{
    const Transform* transform = GetTransformPtr();
    if (!transform)
        return false;
    // The body's matrix is taken without scale, so the offset stays in world units and the result
    // is a plain rotation and translation.
    out = bodyTransform.GetWorldToLocalMatrixNoScale() * GetShapeWorldMatrix(*transform);
    // Checks the twelve entries of the upper three rows. On failure the result has already been
    // written with the bad values, so a caller must not use it after false.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(out.Get(row, column)))
            {
                std::string message =
                    "Infinity or NaN floating point numbers appear when calculating the transform matrix for a "
                    "Collider. ";
                message += GetHierarchyPathForMessage(const_cast<Collider*>(this));
                LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
                return false;
            }
    return true;
}

void Collider::UpdateRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// Unlike RecreateShape, this does not destroy a present shape first, and it also creates where
// there was none.
void Collider::RecreateIgnoring(Rigidbody* ignore)
{
    if (IsEnabledAndActive())
        Create(ignore);
}

void Collider::FinalizeCreate(const physicskit::Geometry& geometry, Rigidbody* ignore)
{
    physicskit::Physics* physics = GetKitPhysics();
    physicskit::Scene* scene = GetKitScene();
    if (!physics || !scene)
        return;
    if (Rigidbody* body = FindNewAttachedRigidbody(ignore))
    {
        // A collider can be created before its body has an actor, so the actor is made on demand;
        // the second look at it tells whether that worked.
        if (!body->GetActor())
            body->Create(body->GetGameObject().IsActive());
        physicskit::RigidDynamic* actor = body->GetActor();
        if (!actor)
        {
            LogCreateActorFailure(GetInstanceID());
            return;
        }
        const int32_t mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(physicskit::kRigidBodyEnableCCD, mode == 1 || mode == 2);
        SetupShape(geometry, *actor, mode, !body->GetDetectCollisions());
        if (!m_Shape)
            return;
        Matrix4x4f local;
        // If the pose is not finite the shape stays attached with the local pose it was made with,
        // and the error has been logged.
        if (CalculateLocalPose(*body->GetGameObject().QueryTransform(), local))
            m_Shape->setLocalPose(KitPoseFromMatrix(local));
        // Comes after the local pose, since the distribution depends on where the shapes sit on
        // the body.
        body->UpdateMassDistribution();
        // The body's wheels must not meet the new shape.
        if (body->GetWheelSetIndex() >= 0)
            GetWheelSetRegistry().MarkWheelSetDirty(uint32_t(body->GetWheelSetIndex()));
        // The masks are joined because a handler on either object is reason enough to report: one
        // on the collider's child object counts as much as one on the body.
        if (body->IsInScene())
            body->SupportedMessagesDidChange(body->GetGameObject().GetSupportedMessages() |
                                             GetGameObject().GetSupportedMessages());
        return;
    }
    physicskit::RigidStatic* actor = physics->createRigidStatic({});
    if (!actor)
    {
        LogCreateActorFailure(GetInstanceID());
        return;
    }
    // Null is the mark of a static actor. GetRigidbody, DestroyShape and
    // SupportedMessagesDidChange all decide by it.
    actor->userData = nullptr;
    SetupShape(geometry, *actor, 0, false);
    if (!m_Shape)
    {
        // The kit reported why; no actor without its shape stays behind.
        actor->release();
        return;
    }
    // The actor was created at the default pose and is moved before it enters the scene, so the
    // scene never holds it in the wrong place. The report bits follow last, as SetupShape leaves
    // them out.
    UpdateStaticPose();
    scene->addActor(*actor);
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

// Takes over a shape made elsewhere and sets the link back to this collider. A shape held before
// is not destroyed, and neither filter data nor flags are written, so both are up to the caller.
void Collider::AdoptShape(physicskit::Shape* shape)
{
    m_Shape = shape;
    if (shape)
        shape->userData = this;
}

void Collider::DestroyShape()
{
    if (!m_Shape)
        return;
    // Done while the shape still exists and m_Shape still names it.
    GetWheelSetRegistry().ClearWheelContactsWithShape(*this);
    physicskit::RigidActor& actor = m_Shape->getActor();
    // A body's actor belongs to the body, so the shape is merely detached. A static actor was made
    // for this one shape and is released as a whole. Clearing the pointer afterwards makes a
    // second call do nothing.
    if (actor.userData)
        actor.detachShape(*m_Shape, true);
    else
        actor.release();
    m_Shape = nullptr;
}

void Collider::RecreateShape()
{
    if (!m_Shape)
        return;
    DestroyShape();
    Create(nullptr);
}

void Collider::CreateShapeIfNeeded()
{
    // Without the kit there are no shapes to make.
    if (!m_Shape && GetKitPhysics() && IsEnabledAndActive())
        Create(nullptr);
}

// Position and rotation only. A change of scale reaches the shape through ScaleChanged instead.
Matrix4x4f Collider::GetShapeWorldMatrix(const Transform& transform) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

// For a shape whose centre is not at the transform's origin: the matrix sits at the point's world
// position and keeps the transform's rotation.
Matrix4x4f Collider::GetShapeWorldMatrixAt(const Transform& transform, const Vector3f& localPoint) const
{
    Matrix4x4f matrix;
    matrix.SetTR(transform.TransformPoint(localPoint), transform.GetRotation());
    return matrix;
}

void Collider::UpdateStaticPose()
{
    const Transform* transform = GetTransformPtr();
    if (!m_Shape || !transform)
        return;
    // Moves the whole actor, so this is meant for a static one; on a body's actor it would drag
    // the body to the collider's pose.
    m_Shape->getActor().setGlobalPose(KitPoseFromMatrix(GetShapeWorldMatrix(*transform)), true);
}

void Collider::TransformChanged(uint32_t mask)
{
    // Reparenting comes first, since it can change the body the rest works with. For a static
    // collider that stays static both sides are null and the shape is kept. Creating anew can
    // fail, hence the second check of the shape below.
    if (m_Shape && (mask & kParentChanged) && GetRigidbody() != FindNewAttachedRigidbody(nullptr))
        RecreateShape();
    if (!m_Shape)
        return;
    if (mask & kScaleChanged)
        ScaleChanged();
    // Looked up after the steps above, which may have put the shape on another actor.
    Rigidbody* body = GetRigidbody();
    if (!body)
    {
        UpdateStaticPose();
        return;
    }
    Matrix4x4f local;
    // A body moved as a whole leaves its shapes where they are on it, and asleep.
    if (CalculateLocalPose(*body->GetGameObject().QueryTransform(), local) &&
        !(KitPoseFromMatrix(local) == m_Shape->getLocalPose()))
    {
        m_Shape->setLocalPose(KitPoseFromMatrix(local));
        body->WakeUp();
    }
    // Skipped only for a collider on the body's own object with neither flag set, where a plain
    // move leaves the shape's place on the body unchanged.
    if ((mask & (kColliderChangedItself | kScaleChanged)) || &body->GetGameObject() != GetGameObjectPtr())
        body->UpdateMassDistribution();
}

// The kit gives two corners, the engine's box holds a centre and half sizes: corners (-1, 0, 2)
// and (3, 2, 4) become centre (1, 1, 3) and extents (2, 1, 1). The shape's world pose is the
// actor's pose combined with the local one.
AABB ShapeWorldBounds(const physicskit::Shape& shape)
{
    const physicskit::Transform pose = ComposeKitPoses(shape.getActor().getGlobalPose(), shape.getLocalPose());
    const physicskit::Bounds3 bounds = physicskit::computeWorldBounds(shape.getGeometry(), pose);
    const Vector3f low = FromKit(bounds.minimum), high = FromKit(bounds.maximum);
    return AABB{(low + high) * 0.5f, (high - low) * 0.5f};
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RayContact& contact) const
{
    if (!m_Shape)
        return false;
    // An infinite length is replaced by the largest finite float before it goes into the kit's
    // arithmetic.
    const float distance = maxDistance == INFINITY ? std::numeric_limits<float>::max() : maxDistance;
    const physicskit::Transform pose = ComposeKitPoses(m_Shape->getActor().getGlobalPose(), m_Shape->getLocalPose());
    physicskit::RaycastHit hit;
    // A hit at distance 0, as from a ray that starts in the shape, counts as a miss. The contact
    // is written only on success, so the caller's value survives a false.
    if (!physicskit::raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), m_Shape->getGeometry(), pose, distance,
                             hit) ||
        !(hit.distance > 0.0f))
        return false;
    contact = {FromKit(hit.position), FromKit(hit.normal), hit.distance};
    return true;
}

AABB Collider::GetWorldBounds() const
{
    // Without a shape the bounds are an empty box at the transform's position, or at the origin
    // when there is no transform either.
    if (!m_Shape)
    {
        const Transform* transform = GetTransformPtr();
        return AABB{transform ? transform->GetPosition() : Vector3f::zero, Vector3f::zero};
    }
    return ShapeWorldBounds(*m_Shape);
}
