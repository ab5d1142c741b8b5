/*
 * Keeps a collider's Box2D fixtures in step with its game object. A build finds the carrying body
 * and the matrix into its space, lets the shape class make fixtures through Create, and stores the
 * matrix and owner scale it used. TransformChanged compares fresh values with those and rebuilds
 * on a difference. Setters change fields alone, so a new value reaches the fixtures at the next
 * Recreate, which wakes neighbours, destroys, then creates. One collider's fixtures share one
 * body, so the first fixture answers for the whole set.
 */
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
constexpr uint32_t kDensityMetaFlags = 1;
constexpr uint32_t kOffsetMetaFlags = 0x200000;
constexpr float kMaxDensity = 1000000.0f;
constexpr float kDefaultFriction = 0.4f;
constexpr float kRebuildTolerance = 0.00001f;
// Without one of these bits TransformChanged does not rebuild for a changed matrix; a change of
// carrier is handled before this mask is tested.
constexpr uint32_t kMaskGeometry = kPositionChanged | kRotationChanged | kScaleChanged;

void HandleColliderTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D&>(receiver).TransformChanged(uint32_t(data.GetInt()));
}

void HandleColliderLayersChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Collider2D&>(receiver).Refilter();
}

bool IsEffector(const Object* object)
{
    return object && IsDerivedFrom(object->GetClassID(), Effector2D::kClassID);
}

void HandleColliderComponentAdded(Object& receiver, int32_t, MessageData& data)
{
    if (IsEffector(data.GetObject()))
        static_cast<Collider2D&>(receiver).SetEffector(static_cast<Effector2D*>(data.GetObject()));
}

void HandleColliderComponentRemoved(Object& receiver, int32_t, MessageData& data)
{
    auto& collider = static_cast<Collider2D&>(receiver);
    if (collider.GetEffector() && IsEffector(data.GetObject()))
        collider.SetEffector(nullptr);
}

// The rigidbody (exactly class 50) of the game object or the nearest ancestor, whatever its state.
Rigidbody2D* FindRigidbody2DInParents(const Kolvi::GameObject& gameObject)
{
    for (const Transform* transform = gameObject.QueryTransform(); transform; transform = transform->GetParent())
        if (auto* rigidbody =
                static_cast<Rigidbody2D*>(transform->GetGameObject().QueryComponentExact(Rigidbody2D::kClassID)))
            return rigidbody;
    return nullptr;
}

// A rigidbody that can take fixtures: not ignored, its game object active, its body made.
bool CanCarry(const Rigidbody2D* rigidbody, const Rigidbody2D* ignore)
{
    return rigidbody && rigidbody != ignore && rigidbody->GetGameObject().IsActive() && rigidbody->GetBody();
}

bool MatricesAgree(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The tolerance is absolute and applies to each element, so rounding from recomputing the
    // matrices does not cause a rebuild, while a shift of 0.001 does.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::fabs(a.Get(row, column) - b.Get(row, column)) > kRebuildTolerance)
                return false;
    return true;
}
} // namespace

void Collider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleColliderTransformChanged, kOnTransformChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleColliderLayersChanged, kOnLayersChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleColliderComponentAdded, kOnDidAddComponent.parameterType);
    RegisterMessageHandler(kClassID, kOnDidRemoveComponent, &HandleColliderComponentRemoved,
                           kOnDidRemoveComponent.parameterType);
}

template <class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap pass needs just the object reference; the other fields are plain values.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Material, "m_Material");
    }
    else
    {
        transfer.Transfer(m_Density, "m_Density", kDensityMetaFlags);
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
        // The two flags come before the offset, and the alignment between them is part of the
        // stored layout, so it must keep its place.
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset", kOffsetMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Collider2D)

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Density = ClampOrDefault(m_Density, 0.0f, kMaxDensity, 1.0f);
    // One bad component discards both: (NaN, 3) becomes (0, 0), not (0, 3).
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f(0.0f, 0.0f);
}

bool Collider2D::IsActiveOnGameObject() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActiveOnGameObject())
        return;
    // In other modes the existing fixtures stay as they are and just the effector cache below is
    // refreshed.
    if (mode == kDefaultAwakeFromLoad || (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 0x10)))
    {
        Recreate(true, nullptr);
        // Asked after the rebuild, so this is the body that now carries the fixtures. Without the
        // search, an ancestor that does not carry them is not woken.
        if (Rigidbody2D* rigidbody = GetAttachedRigidbody(false))
            rigidbody->SetSleeping(false);
    }
    m_Effector = GetGameObject().QueryComponent<Effector2D>();
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    DestroyFixtures(false);
    GetCollisionListener2D().RemoveColliderContacts(*this);
}

void Collider2D::AddToManager()
{
    // Waking from load may already have built the fixtures; a second Create would append another
    // set to the same array.
    if (m_Fixtures.empty())
        Create(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

ColliderBody2D Collider2D::FindBodyAndMatrix(const Rigidbody2D* ignore) const
{
    ColliderBody2D target;
    // The null body returned here tells the caller to build nothing.
    if (!IsActiveOnGameObject() || !GetWorld2D())
        return target;
    Transform& transform = *GetGameObject().QueryTransform();
    const Matrix4x4f world = transform.GetLocalToWorldMatrix();
    for (const Transform* carrier = &transform; carrier; carrier = carrier->GetParent())
    {
        const auto* rigidbody =
            static_cast<const Rigidbody2D*>(carrier->GetGameObject().QueryComponentExact(Rigidbody2D::kClassID));
        // A rigidbody that cannot carry does not end the climb: the next ancestor is tried, and
        // the ground body is used when none is left.
        if (!CanCarry(rigidbody, ignore))
            continue;
        // The body's frame is its transform's world position and z-angle.
        const float angle = ZAngleOfRotation(carrier->GetRotation());
        Matrix4x4f toBody;
        // The inverse removes the carrier's position and z-angle but not its scale, so scale stays
        // in the matrix and goes into the shapes. With an unrotated body at (5, 1) and the
        // collider at (6, 1), the collider's origin maps to (1, 0).
        toBody.SetTRInverse(carrier->GetPosition(), RotationAboutZ(angle));
        target.body = rigidbody->GetBody();
        target.matrix = toBody * world;
        return target;
    }
    // The ground body's space is the world itself, so the collider's own matrix needs no change.
    target.body = GetGroundBody2D();
    target.matrix = world;
    return target;
}

Box2DLayer::FixtureDefinition Collider2D::MakeFixtureDefinition(const b2Body& body)
{
    const Rigidbody2D* owner = Box2DLayer::GetBodyOwner(body);
    // Stored before the fixtures exist because mass computation reads it through
    // GetFixtureDensity. The ground body has no owner and takes 1.
    m_FixtureDensity = owner && owner->GetUseAutoMass() ? m_Density : 1.0f;
    Box2DLayer::FixtureDefinition definition;
    GetFrictionAndBounciness(definition.friction, definition.restitution);
    definition.sensor = m_IsTrigger;
    definition.owner = this;
    return definition;
}

void Collider2D::AdoptFixtures(const ColliderBody2D& target, b2Fixture* const* fixtures, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (fixtures[i])
            m_Fixtures.push_back(fixtures[i]);
    // When no shape could be built, the matrix stays the identity that DestroyFixtures left, and
    // the body's mass is not touched.
    if (m_Fixtures.empty())
        return;
    // The mass depends on the whole set, so it is recomputed once, after the last fixture is
    // taken.
    if (Rigidbody2D* owner = Box2DLayer::GetBodyOwner(*target.body))
        owner->RecomputeMassData();
    // These two values are what TransformChanged compares against; they must describe the fixtures
    // just adopted.
    m_BuildMatrix = target.matrix;
    m_BuildScale = GetBodyOwnerScale(*target.body);
}

Vector3f Collider2D::GetBodyOwnerScale(const b2Body& body) const
{
    const Rigidbody2D* owner = Box2DLayer::GetBodyOwner(body);
    return owner ? owner->GetGameObject().QueryTransform()->GetLocalScale() : Vector3f::one;
}

void Collider2D::WakeContactingBodies()
{
    struct Waker final : Box2DLayer::ContactVisitor
    {
        bool Visit(b2Contact& contact) override
        {
            if (!GetCollisionListener2D().IsContactMarked(contact))
                Box2DLayer::WakeContactBodies(contact);
            return true;
        }
    };
    if (b2Body* body = GetAttachedBody())
    {
        Waker waker;
        Box2DLayer::VisitBodyContacts(*body, waker);
    }
}

void Collider2D::Recreate(bool recreating, const Rigidbody2D* ignore)
{
    // This must come before the fixtures go, since Box2D drops their contacts with them. A ball
    // asleep on this collider would otherwise not be found and could stay hanging in the air.
    WakeContactingBodies();
    if (!IsActiveOnGameObject())
    {
        DestroyFixtures(false);
        return;
    }
    // A disabled collider is not built again, so its contacts must not be reported as continuing
    // even when the caller asked for a recreation.
    DestroyFixtures(recreating && GetEnabled());
    if (GetEnabled())
        Create(ignore);
}

void Collider2D::DestroyFixtures(bool recreating)
{
    m_BuildMatrix.SetIdentity();
    if (m_Fixtures.empty())
        return;
    // The listener is told first, because Box2D ends a fixture's contacts while destroying it, and
    // by then the listener must know whether they continue.
    GetCollisionListener2D().InvalidateColliderContacts(*this, recreating ? kContactsContinue : ContactState2D::kNone);
    // The body is reached through a fixture, so it has to be fetched before the loop frees them.
    b2Body& body = Box2DLayer::GetFixtureBody(*m_Fixtures[0]);
    for (b2Fixture* fixture : m_Fixtures)
        Box2DLayer::DestroyFixture(*fixture);
    // Cleared before the mass is recomputed, so nothing called from there can meet a freed fixture
    // through this collider.
    m_Fixtures.clear();
    if (Rigidbody2D* owner = Box2DLayer::GetBodyOwner(body))
        owner->RecomputeMassData();
}

void Collider2D::Refilter()
{
    if (m_Fixtures.empty())
        return;
    for (b2Fixture* fixture : m_Fixtures)
        Box2DLayer::Refilter(*fixture);
    // A sleeping body would not respond to the new filtering: a box that no longer collides with
    // its floor must be awake to fall.
    Box2DLayer::SetAwake(Box2DLayer::GetFixtureBody(*m_Fixtures[0]), true);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    // A static body falls through to the search, so with search set its rigidbody can still be
    // returned, but as the nearest one in the hierarchy.
    if (b2Body* body = GetAttachedBody(); body && Box2DLayer::GetType(*body) != Box2DLayer::BodyType::kStatic)
        return Box2DLayer::GetBodyOwner(*body);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return search && gameObject ? FindRigidbody2DInParents(*gameObject) : nullptr;
}

b2Body* Collider2D::GetAttachedBody() const
{
    return m_Fixtures.empty() ? nullptr : &Box2DLayer::GetFixtureBody(*m_Fixtures[0]);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsActiveOnGameObject())
        return false;
    for (const b2Fixture* fixture : m_Fixtures)
        if (Box2DLayer::TestPoint(*fixture, point))
            return true;
    return false;
}

void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = m_Material;
    if (!material)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->GetDefaultMaterial();
    friction = material ? material->GetFriction() : kDefaultFriction;
    bounciness = material ? material->GetBounciness() : 0.0f;
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    // Fixtures already built keep their friction and bounciness until the next Recreate.
    m_Material = material;
}

void Collider2D::TransformChanged(uint32_t mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || !manager || !manager->GetTransformMessagesEnabled())
        return;
    if (mask & kParentChanged)
    {
        // The carrier is compared apart from the matrix, because a collider placed alike relative
        // to its old and new bodies has an equal matrix and would otherwise stay on the old body.
        if (GetAttachedRigidbody(false) != FindAttachedRigidbody2D(GetGameObject(), nullptr))
        {
            Recreate(true, nullptr);
            return;
        }
    }
    const ColliderBody2D target = FindBodyAndMatrix(nullptr);
    if (!target.body)
        return;
    const Vector3f scale = GetBodyOwnerScale(*target.body);
    // Moving a body together with its child leaves the relative matrix unchanged: a child 1 unit
    // to the right stays at (1, 0) when the body goes to (5, 1). On the ground body the matrix is
    // the world one, so a move of the collider itself does rebuild.
    if (Magnitude(scale - m_BuildScale) <= kRebuildTolerance && MatricesAgree(target.matrix, m_BuildMatrix))
        return;
    if (mask & kMaskGeometry)
        Recreate(true, nullptr);
}
