/*
 * Turns the contacts kept by the effector base into one force and one drag per dynamic body and
 * step. Contacts are grouped by body first, then a run of records belonging to the same body is
 * averaged and applied. The source point is found once for the whole step or anew for a record,
 * depending on the force source.
 */
#include "Runtime/Physics2D/PointEffector2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Keeps the distance scale above zero, so distance goes on counting in the two falloff modes.
constexpr float kMinDistanceScale = 0.0001f;
} // namespace

template <class TransferFunction>
void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
        transfer.Transfer(m_ForceVariation, "m_ForceVariation");
        transfer.Transfer(m_DistanceScale, "m_DistanceScale");
        transfer.Transfer(m_Drag, "m_Drag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_ForceSource, "m_ForceSource");
        transfer.Transfer(m_ForceTarget, "m_ForceTarget");
        transfer.Transfer(m_ForceMode, "m_ForceMode");
        transfer.Align();
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PointEffector2D)

void PointEffector2D::Reset()
{
    Super::Reset();
    // Negative, so a newly reset effector pulls.
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceSource = kSourceEffectorPosition;
    m_ForceTarget = kTargetCenterOfMass;
    m_ForceMode = kModeConstant;
}

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The last argument repeats the value Reset gives the same field; keep the two in step.
    m_ForceMagnitude = ClampOrDefault(m_ForceMagnitude, -kEffectorValueLimit, kEffectorValueLimit, -10.0f);
    m_ForceVariation = ClampOrDefault(m_ForceVariation, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
    m_DistanceScale = ClampOrDefault(m_DistanceScale, kMinDistanceScale, kEffectorValueLimit, 1.0f);
    m_Drag = ClampOrDefault(m_Drag, 0.0f, kEffectorValueLimit, 0.0f);
    m_AngularDrag = ClampOrDefault(m_AngularDrag, 0.0f, kEffectorValueLimit, 0.0f);
    m_ForceSource = ZeroUnlessBinary(m_ForceSource);
    m_ForceTarget = ZeroUnlessBinary(m_ForceTarget);
    // Values above the last mode become that mode: a stored 7 turns into 2, inverse squared.
    m_ForceMode = std::min<uint8_t>(m_ForceMode, kModeInverseSquared);
}

void PointEffector2D::ApplyEffects(float timeStep)
{
    // Drawn once per call, so all bodies of this step share the same magnitude.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    // Has to precede ForEachDynamicBodyRun, which hands out neighbouring records as one body's
    // run.
    GroupContactsByBody();
    Vector2f source;
    if (m_ForceSource == kSourceEffectorPosition)
    {
        // Needs at least one contact. The first one stands for them all in finding the effector's
        // position.
        const EffectorContact2D& first = GetContacts()[0];
        if (Box2DLayer::GetBodyOwner(*first.effectorBody))
            source = Box2DLayer::GetPosition(*first.effectorBody);
        else
        {
            // Colliders without a rigidbody sit on the world's shared ground body, whose position
            // says nothing about this object, so the transform is used.
            const Vector3f position = first.effectorCollider->GetGameObject().QueryTransform()->GetPosition();
            source = Vector2f(position.x, position.y);
        }
    }
    ForEachDynamicBodyRun([&](const EffectorContact2D* first, const EffectorContact2D* last) {
        b2Body& body = *first->otherBody;
        Vector2f targets(0.0f, 0.0f);
        Vector2f forces(0.0f, 0.0f);
        for (const EffectorContact2D* record = first; record != last; ++record)
        {
            // Set again for each record, since a body may touch several of the effector's shapes
            // with different centres.
            if (m_ForceSource == kSourceShapeBounds)
                source = ChildBoundsCenter(*record->effectorFixture, record->effectorChildIndex);
            const Vector2f target = m_ForceTarget == kTargetCenterOfMass
                                        ? Box2DLayer::GetWorldCenter(body)
                                        : ChildBoundsCenter(*record->otherFixture, record->otherChildIndex);
            targets = targets + target;
            const Vector2f offset = target - source;
            float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            Vector2f direction = offset;
            // Guards the division when source and target coincide. The direction then stays the
            // near-zero offset, so the force all but vanishes.
            if (distance >= FLT_EPSILON)
                direction = Vector2f(offset.x / distance, offset.y / distance);
            else
                distance = 0.0f;
            // The floor of 1 stops the force from growing beyond its magnitude close to the
            // source. With magnitude -10, distance 4 and scale 0.5 this is 2, giving a pull of 5
            // in the linear mode and 2.5 in the squared one; at distance 1 it is still the full
            // 10.
            const float scaled = std::max(distance * m_DistanceScale, 1.0f);
            const float falloff =
                m_ForceMode == kModeConstant ? 1.0f : (m_ForceMode == kModeInverseLinear ? scaled : scaled * scaled);
            forces = forces + Vector2f(magnitude * direction.x / falloff, magnitude * direction.y / falloff);
        }
        // Dividing by the number of records gives a body touching with three shapes the mean
        // force, not three times as much. A mean target away from the centre of mass also turns
        // the body.
        const float count = float(last - first);
        Box2DLayer::ApplyForce(body, Vector2f(forces.x / count, forces.y / count),
                               Vector2f(targets.x / count, targets.y / count));
        // Outside the record loop, so drag acts once on a body however many of its shapes touch.
        ApplyDrag(body, m_Drag, m_AngularDrag, timeStep);
    });
}
