/*
 * Pushes the bodies in an area with one directed force per step and slows them with drag. Reset
 * and Transfer fill the fields, and CheckConsistency brings them into range, so that ApplyEffects
 * can use them without further checks. ApplyEffects works on contacts already grouped by body,
 * which is why a body with several shapes is pushed once.
 */
#include "Runtime/Physics2D/AreaEffector2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
constexpr int32_t kAreaEffector2DVersion = 2;
constexpr int32_t kLastWorldAngleVersion = 1;
} // namespace

void AreaEffector2D::InitializeClass()
{
    // Data that holds the angle under its older name is read into m_ForceAngle. The rename does
    // not depend on the stored version.
    GetRenameRegistry().RegisterFieldRename("AreaEffector2D", "m_ForceDirection", "m_ForceAngle");
}

template <class TransferFunction>
void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAreaEffector2DVersion);
    // None of these fields refers to another object, so a RemapTransfer has nothing to do here.
    // For the other transfers, the names, the order and the Align calls form the stored layout.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_UseGlobalAngle, "m_UseGlobalAngle");
        transfer.Align();
        transfer.Transfer(m_ForceAngle, "m_ForceAngle");
        transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
        transfer.Transfer(m_ForceVariation, "m_ForceVariation");
        transfer.Transfer(m_Drag, "m_Drag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_ForceTarget, "m_ForceTarget");
        transfer.Align();
    }
    // Version 1 angles were in world axes. This has to follow the field transfers, since reading
    // m_UseGlobalAngle afterwards could overwrite the flag.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersionAtMost(kLastWorldAngleVersion))
            m_UseGlobalAngle = true;
}
KV_IMPLEMENT_OBJECT_TRANSFER(AreaEffector2D)

void AreaEffector2D::Reset()
{
    Super::Reset();
    m_UseGlobalAngle = false;
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = kTargetCenterOfMass;
}

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Values beyond a limit are clamped to it, while NaN becomes the last argument: 0 for the
    // angle, 10 for the magnitude.
    m_ForceAngle = ClampOrDefault(m_ForceAngle, -kEffectorAngleLimit, kEffectorAngleLimit, 0.0f);
    m_ForceMagnitude = ClampOrDefault(m_ForceMagnitude, -kEffectorValueLimit, kEffectorValueLimit, 10.0f);
    m_ForceVariation = ClampOrDefault(m_ForceVariation, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
    // The lower limit is 0, as a negative drag would speed bodies up.
    m_Drag = ClampOrDefault(m_Drag, 0.0f, kEffectorValueLimit, 0.0f);
    m_AngularDrag = ClampOrDefault(m_AngularDrag, 0.0f, kEffectorValueLimit, 0.0f);
    m_ForceTarget = ZeroUnlessBinary(m_ForceTarget);
}

void AreaEffector2D::ApplyEffects(float timeStep)
{
    // One draw per call, so all bodies share the same force in a step. With magnitude 10 and
    // variation 4, a draw of 0.5 gives 12. The draw is taken even when the variation is 0.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    float angle = m_ForceAngle * kDeg2Rad;
    if (!m_UseGlobalAngle)
        angle += ZAngleOfRotation(GetGameObject().QueryTransform()->GetRotation());
    const Vector2f force(magnitude * std::cos(angle), magnitude * std::sin(angle));
    if (m_ForceTarget == kTargetCenterOfMass)
    {
        const dynamic_array<b2Body*>& bodies = GetGroupedBodies();
        Box2DLayer::ApplyForceAtWorldCenters(bodies.data(), bodies.size(), force);
        // Skips the second pass over the bodies when there is no drag. The grouped bodies may
        // include ones that are not dynamic, hence the check on each.
        if (m_Drag > 0.0f || m_AngularDrag > 0.0f)
            for (b2Body* body : bodies)
                if (IsDynamicBody(*body))
                    ApplyDrag(*body, m_Drag, m_AngularDrag, timeStep);
        return;
    }
    // Each run covers the contacts of one dynamic body, from first up to but not including last,
    // so the first record can supply the body.
    ForEachDynamicBodyRun([&](const EffectorContact2D* first, const EffectorContact2D* last) {
        b2Body& body = *first->otherBody;
        Vector2f lower, upper;
        // Starts from the first shape's own bounds; starting from zero would pull the world origin
        // into the box.
        Box2DLayer::GetChildWorldBounds(*first->otherFixture, int32_t(first->otherChildIndex), lower, upper);
        for (const EffectorContact2D* record = first + 1; record != last; ++record)
        {
            Vector2f childLower, childUpper;
            Box2DLayer::GetChildWorldBounds(*record->otherFixture, int32_t(record->otherChildIndex), childLower,
                                            childUpper);
            lower = Vector2f(std::min(lower.x, childLower.x), std::min(lower.y, childLower.y));
            upper = Vector2f(std::max(upper.x, childUpper.x), std::max(upper.y, childUpper.y));
        }
        // Pushes at the middle of the joint bounds. For unit boxes at (0, 0), (1, 0) and (0, 1)
        // these run from -0.5 to 1.5 on both axes, so the point is (0.5, 0.5). The centre of mass
        // is at (1/3, 1/3), and the push therefore also turns the body.
        Box2DLayer::ApplyForce(body, force, (lower + upper) * 0.5f);
        ApplyDrag(body, m_Drag, m_AngularDrag, timeStep);
    });
}
