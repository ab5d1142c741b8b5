/*
 * Drives a kit capsule controller from a component: Create builds it from the scaled values, Move
 * sweeps it and then writes the result back to the transform. Kit callbacks put a move's hits in a
 * shared list, which Move takes over and sends once the sweep has ended. Root motion arrives as a
 * message, is combined with the falling speed kept between moves and goes through Move as well.
 * Transform changes from elsewhere come in through TransformChanged and place the capsule, while
 * m_Placing holds back the echo of Move's own write. A null m_Controller means there is nothing to
 * sweep, and it can become null while hit handlers run.
 */
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Host/PhysicsKit/Controller.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kCharacterControllerVersion = 2;
constexpr uint32_t kControllerSettingFlags = 2048;
constexpr float kLeastDimension = 1e-5f;

ControllerHitSender g_HitSender = nullptr;
// The hits of the move under way; each move takes them over before sending them.
std::vector<ControllerHitRecord> g_Hits;

// Relies on userData being null or a Collider; the cast checks nothing.
Collider* ColliderOf(const physicskit::Shape& shape)
{
    return static_cast<Collider*>(shape.userData);
}

// Two colliders' shapes may meet: their layers collide and neither ignores the other.
bool MayMeet(const physicskit::FilterData& a, const physicskit::FilterData& b)
{
    // Without a manager the layer test is skipped and the ignore lists alone decide.
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager && manager->GetIgnoreLayerCollision(int32_t(a.word0 & kFilterLayerMask), int32_t(b.word0 & kFilterLayerMask)))
        return false;
    // The collider's address is split over two words, word1 with the low 32 bits and word3 with
    // the high ones; word0 carries the layer in its masked bits. Code that fills the filter data
    // must keep this layout, or these casts yield a wild pointer.
    const auto* first = reinterpret_cast<const Collider*>(uintptr_t(a.word1) | (uintptr_t(a.word3) << 32));
    const auto* second = reinterpret_cast<Collider*>(uintptr_t(b.word1) | (uintptr_t(b.word3) << 32));
    return !(first && second && first->IgnoresCollisionWith(*second));
}

// Which scene shapes a controller's sweeps meet: not its own, not its own hierarchy's, not those
// the layers or the ignore lists keep apart.
class ControllerContactFilter final : public physicskit::QueryFilterCallback
{
public:
    explicit ControllerContactFilter(const CharacterController& controller) : m_Controller(controller) {}
    physicskit::QueryHitType preFilter(const physicskit::FilterData& queryData, const physicskit::Shape& shape,
                                       const physicskit::RigidActor&) override
    {
        if (&shape == m_Controller.GetShape())
            return physicskit::kQueryHitNone;
        if (!MayMeet(queryData, shape.getQueryFilterData()))
            return physicskit::kQueryHitNone;
        const Collider* hit = ColliderOf(shape);
        const Kolvi::GameObject* own = m_Controller.GetGameObjectPtr();
        if (hit && own && hit->GetGameObjectPtr())
        {
            const Transform* ownTransform = own->QueryTransform();
            // Climbs from the hit collider to its root. A collider on the same object, a child or
            // a grandchild reaches the controller's transform and is skipped; one on a parent does
            // not and still blocks.
            for (const Transform* t = hit->GetGameObject().QueryTransform(); t; t = t->GetParent())
                if (t == ownTransform)
                    return physicskit::kQueryHitNone;
        }
        return physicskit::kQueryHitBlock;
    }
    // Move asks for the prefilter alone, so the choice of shapes is made above and this merely
    // agrees.
    physicskit::QueryHitType postFilter(const physicskit::FilterData&, const physicskit::SceneRaycastHit&) override
    {
        return physicskit::kQueryHitBlock;
    }

private:
    const CharacterController& m_Controller;
};

// Whether two controllers meet: the layer matrix, then the colliders' ignore lists.
class ControllerFilterCallback final : public physicskit::ControllerFilterCallback
{
public:
    bool filter(const physicskit::Controller& a, const physicskit::Controller& b) override
    {
        const auto* first = static_cast<const CharacterController*>(a.userData);
        const auto* second = static_cast<const CharacterController*>(b.userData);
        // When either side has no component or no shape there is nothing to compare, and the two
        // controllers block each other.
        if (!first || !second || !first->GetShape() || !second->GetShape())
            return true;
        return MayMeet(first->GetShape()->getQueryFilterData(), second->GetShape()->getQueryFilterData());
    }
};
ControllerFilterCallback g_ControllerFilter;

// Queues the hits of a move whose game object handles "OnControllerColliderHit".
class ControllerHitReport final : public physicskit::UserControllerHitReport
{
public:
    void onShapeHit(const physicskit::ControllerShapeHit& hit) override { Record(hit, ColliderOf(*hit.shape)); }
    void onControllerHit(const physicskit::ControllersHit& hit) override
    {
        Record(hit, static_cast<CharacterController*>(hit.other->userData));
    }

private:
    // Runs inside the kit's sweep, so it just queues: a handler called from here could release the
    // controller that is being moved. Without a listener nothing is stored and Move has nothing to
    // send. The moving controller is hit.controller, while the collider passed in is what it met.
    static void Record(const physicskit::ControllerHit& hit, Collider* collider)
    {
        auto* moving = static_cast<CharacterController*>(hit.controller->userData);
        Kolvi::GameObject* gameObject = moving ? moving->GetGameObjectPtr() : nullptr;
        if (!gameObject || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return;
        g_Hits.push_back({collider,
                          Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z)),
                          FromKit(hit.worldNormal), FromKit(hit.dir), hit.length});
    }
};
ControllerHitReport g_HitReport;

void HandleAnimatorMove(Object& receiver, int32_t, MessageData& data)
{
    static_cast<CharacterController&>(receiver).ApplyAnimatorMove(*static_cast<RootMotionRecord*>(data.value.pointer));
}
} // namespace

void SetControllerHitSender(ControllerHitSender sender)
{
    g_HitSender = sender;
}

void SendControllerHitMessage(CharacterController& controller, ScriptingObjectPtr hit)
{
    MessageData data;
    data.type = kMessageParameterScriptObject;
    data.scriptObject = hit;
    controller.SendMessage(kOnControllerColliderHit, data);
}

// The release has to happen here, as the base destructor can no longer reach this class's
// DestroyShape. With the kit gone the pointer is left untouched.
CharacterController::~CharacterController()
{
    if (GetKitPhysics())
        DestroyShape();
}

void CharacterController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnAnimatorMoveBuiltin, &HandleAnimatorMove, kOnAnimatorMoveBuiltin.parameterType);
}

template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCharacterControllerVersion);
    transfer.Transfer(m_Height, "m_Height", kControllerSettingFlags);
    transfer.Transfer(m_Radius, "m_Radius", kControllerSettingFlags);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kControllerSettingFlags);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kControllerSettingFlags);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kControllerSettingFlags);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", kVectorFieldNodeFlag);
    // Data stored under an older version has its slope capped: 60 becomes 45, while 30 stays 30.
    // Other kinds of transfer skip this at compile time.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (!transfer.IsCurrentVersion())
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}
KV_IMPLEMENT_OBJECT_TRANSFER(CharacterController)

void CharacterController::Reset()
{
    // Writes the fields without pushing them, so a live kit controller keeps its old size until a
    // setter, a scale change or Create runs.
    Super::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f::zero;
}

void CharacterController::ResetHook()
{
    AABB bounds;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && CalculateRendererAABB(*gameObject, bounds))
    {
        // Centre plus extent is the box's reach from the local origin, used because m_Center is
        // not moved here. A box with centre (0, 1, 0) and extent (0.5, 1, 0.5) gives radius 0.5
        // and height 2 × (1 + 1) = 4.
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The component's wake without the collider's: the kit controller is made once, from the
    // loaded values (no material or trigger flag to apply, no body to weigh).
    Kolvi::Component::AwakeFromLoad(mode);
    if (IsEnabledAndActive() && GetKitPhysics())
        Create(nullptr);
    else
        DestroyShape();
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        LogMessage("A Character Controller cannot be a trigger.", 0, __FILE__, __LINE__, kLogModeError,
                   GetInstanceID());
    Super::SetIsTrigger(false);
}

void CharacterController::GetScaledDimensions(float& radius, float& height) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform ? transform->GetLossyScale() : Vector3f::one;
    // With radius 0.3, height 2 and scale (2, 3, 1): total 6, radius 0.6, core 6 - 1.2 = 4.8. A
    // NaN radius or height survives std::max, since comparing it gives false and the first
    // argument is returned; Create then leaves it to the descriptor check.
    const float total = std::max(std::fabs(m_Height * scale.y), kLeastDimension);
    const float r = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    height = std::max(total - 2.0f * r, kLeastDimension);
    radius = std::max(r, kLeastDimension);
}

Vector3f CharacterController::GetGlobalCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform ? transform->TransformPoint(m_Center) : m_Center;
}

AABB CharacterController::GetWorldBounds() const
{
    if (!GetShape())
        return Super::GetWorldBounds();
    float radius, height;
    GetScaledDimensions(radius, height);
    // The box is upright whatever the transform's rotation. Radius 0.5 with a core of 1 gives a
    // half height of 0.5 + 0.5 = 1.
    return AABB{GetGlobalCenter(), Vector3f(radius, radius + height * 0.5f, radius)};
}

void CharacterController::PushDimensions()
{
    if (!m_Controller)
        return;
    // Both values are pushed even if one changed, because the core height depends on the radius:
    // at height 2, going from radius 0.3 to 0.5 shortens the core from 1.4 to 1.
    float radius, height;
    GetScaledDimensions(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    PushDimensions();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    PushDimensions();
}

void CharacterController::ScaleChanged()
{
    PushDimensions();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Kept in a field so that Create can apply it again to the shape of a new kit controller.
    m_DetectCollisions = detect;
    SetCollisionsDisabled(!detect);
}

// Create calls this after the kit has refused a descriptor, to name the values at fault. It does
// not stop at the first one, so several messages can come from one call.
bool CharacterController::CheckParameters()
{
    bool valid = true;
    const auto refuse = [&](const std::string& text, int32_t mode) {
        LogMessage(text, 0, __FILE__, __LINE__, mode, GetInstanceID());
        valid = false;
    };
    if (m_SlopeLimit > 90.0f)
        refuse("Slope Limit must be smaller than 90 degrees.", kLogModeError);
    if (m_SlopeLimit < 0.0f)
    {
        refuse("Slope Limit should be positive or zero, clamping to zero.", kLogModeWarning);
        // The clamped value is stored, yet the result is false all the same.
        m_SlopeLimit = 0.0f;
    }
    // Written as a negated comparison so that NaN is refused too.
    if (!(m_SkinWidth > 0.0f))
        refuse("Skin Width must be positive.", kLogModeError);
    if (!(m_StepOffset > 0.0f))
        refuse("Step Offset must be positive.", kLogModeError);
    float radius, height;
    GetScaledDimensions(radius, height);
    // Core plus two caps is the whole scaled height: for radius 0.5 and height 2 the bound is 1 +
    // 0.5 × 2 = 2, so a step of 3 is refused.
    if (m_StepOffset > height + 2.0f * radius)
        refuse(FormatString("Step Offset must be less or equal to %g + %g * 2", double(height), double(radius)),
               kLogModeError);
    return valid;
}

void CharacterController::Create(Rigidbody*)
{
    physicskit::ControllerManager* controllers = GetKitControllerManager();
    if (!controllers)
        return;
    physicskit::CapsuleControllerDesc desc;
    const Vector3f centre = GetGlobalCenter();
    desc.position = {centre.x, centre.y, centre.z};
    // The kit takes the limit as a cosine: 45 degrees gives about 0.707. Beyond 90 degrees the
    // cosine turns negative and is raised to 0, so 120 gives 0 rather than -0.5.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit * 2.0f * float(M_PI) / 360.0f), 0.0f);
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.userData = this;
    GetScaledDimensions(desc.radius, desc.height);
    // The kit's material 0 holds the manager's default material.
    desc.material = GetDefaultKitMaterial();
    desc.reportCallback = &g_HitReport;
    desc.climbingMode = physicskit::kClimbingConstrained;
    // The old controller goes before the descriptor is judged, so refused values leave the
    // component without one instead of with an outdated one.
    DestroyShape();
    if (!desc.isValid())
    {
        // No value was named although the kit refused the descriptor, as happens with a NaN
        // radius: its comparisons in CheckParameters all come out false.
        if (CheckParameters())
            LogMessage("Uncaught error", 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Controller = controllers->createController(desc);
    if (!m_Controller)
        return;
    // The kit made this shape along with the controller. Adopting it lets GetShape and the
    // collider code built on it work for a controller too.
    physicskit::Shape* shape = nullptr;
    m_Controller->getActor()->getShapes(&shape, 1);
    AdoptShape(shape);
    // Layer and collision state go onto the shape just adopted, so these calls must follow
    // AdoptShape. A detect setting made while there was no controller takes effect here.
    OnLayersChanged();
    SetCollisionsDisabled(!m_DetectCollisions);
}

void CharacterController::DestroyShape()
{
    if (!m_Controller)
        return;
    // Releasing the controller takes its shape along, so the shape is then merely forgotten, not
    // destroyed a second time. Clearing m_Controller is also how Move notices that a handler ended
    // it.
    m_Controller->release();
    m_Controller = nullptr;
    AdoptShape(nullptr);
}

void CharacterController::TransformChanged(uint32_t mask)
{
    if (!m_Controller || m_Placing)
        return;
    if (mask & kScaleChanged)
        PushDimensions();
    if (mask & kPositionChanged)
    {
        const Vector3f centre = GetGlobalCenter();
        m_Controller->setPosition({centre.x, centre.y, centre.z});
        // A placement from outside is a jump, so the speed gathered in the fall before it is
        // dropped.
        m_VerticalSpeed = 0.0f;
    }
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (!m_Controller)
        return 0;
    // Drops what the kit cached around the capsule in earlier moves, as the scene may have changed
    // since.
    m_Controller->invalidateCache();
    ControllerContactFilter contacts(*this);
    const physicskit::FilterData query = GetShape()->getQueryFilterData();
    physicskit::ControllerFilters filters;
    // The filters hold pointers to these locals, which have to live until move returns.
    filters.filterData = &query;
    filters.filterCallback = &contacts;
    filters.filterFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic | physicskit::kQueryPrefilter;
    filters.cctFilterCallback = &g_ControllerFilter;
    const PhysicsManager* manager = GetPhysicsManager();
    const double now = manager ? manager->GetSimulatedTime() : 0.0;
    // A last time of 0 stands for no earlier move and gives 0 elapsed. Otherwise it is the
    // simulated time between two moves: 1.00 then 1.02 gives 0.02, and a second move within one
    // step gives 0.
    const float elapsed = m_LastMoveTime != 0.0 ? float(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    const uint32_t flags = m_Controller->move(ToKit(displacement), m_MinMoveDistance, elapsed, filters);

    std::vector<ControllerHitRecord> hits;
    // Taking the list over leaves the shared one empty, so a handler that moves a controller
    // itself fills a fresh list and does not disturb this loop.
    hits.swap(g_Hits);
    {
        // The component has to outlive the loop, because m_Controller is read after each message.
        DestroyImmediateForbiddenScope forbidden;
        for (const ControllerHitRecord& hit : hits)
        {
            if (g_HitSender)
                g_HitSender(*this, hit);
            else
                SendControllerHitMessage(*this, nullptr);
            // A handler destroyed the controller: the move ends here.
            if (!m_Controller)
                return flags;
        }
    }
    // Landing ends a fall; an upward speed is kept even when the capsule touches ground.
    if ((flags & physicskit::kControllerCollisionDown) && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const physicskit::ExtendedVec3 position = m_Controller->getPosition();
    if (Transform* transform = GetTransformPtr())
    {
        // The transform's point at the centre lands on the capsule's new centre.
        const Vector3f target(float(position.x), float(position.y), float(position.z));
        // Without the flag SetPosition would come back through TransformChanged, which sets the
        // falling speed to 0, and gravity could never build up over several moves.
        m_Placing = true;
        // Shifts by the difference of the centres, which holds for any rotation, scale or local
        // centre. An object at (0, 1, 0) whose centre is at (0, 1.5, 0), with the capsule now at
        // (1, 1.5, 0), goes to (1, 1, 0).
        transform->SetPosition(transform->GetPosition() + (target - GetGlobalCenter()));
        m_Placing = false;
    }
    return flags;
}

void CharacterController::ApplyAnimatorMove(RootMotionRecord& record)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const PhysicsManager* manager = GetPhysicsManager();
    const float delta = time ? time->GetDeltaTime() : 0.0f;
    // The speed is updated before it is used: from rest, a delta of 0.02 and gravity of -9.81 give
    // -0.196, and so a drop of about 0.004 in that same call.
    m_VerticalSpeed += delta * (manager ? manager->GetGravity().y : 0.0f);
    const float weight = std::clamp(record.gravityWeight, 0.0f, 1.0f);
    Vector3f displacement = record.deltaPosition;
    // The weight blends the fall with the vertical root motion: 1 takes the fall alone, 0 the root
    // motion alone, 0.25 a quarter of the fall and three quarters of the root motion.
    displacement.y = delta * m_VerticalSpeed * weight + record.deltaPosition.y * (1.0f - weight);
    Move(displacement);
    // The rotation is applied even when Move had no kit controller or a handler ended it.
    if (Transform* transform = GetTransformPtr())
        transform->SetRotation(record.rotation);
    // Set on the sender's record to tell it that the motion was used; a disabled component returns
    // above and leaves it as it was.
    record.handled = 1;
}
