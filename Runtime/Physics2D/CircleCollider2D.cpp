/*
 * Turns a local radius and offset into a single Box2D circle. Loading and sizing from a renderer
 * clamp the local radius, while the setter stores what it is given, so Create clamps again after
 * scaling. The base class decides when Create runs and keeps the fixture that AdoptFixtures
 * receives.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Physics2D/ColliderShapeMapping.h"

namespace
{
constexpr int32_t kCircleVersion = 2;
constexpr float kMinRadius = 0.0001f;
constexpr float kMaxRadius = 1000000.0f;
} // namespace

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampOrDefault(m_Radius, kMinRadius, kMaxRadius, 0.5f);
}

void CircleCollider2D::ResetHook()
{
    AABB bounds;
    if (!CalculateRendererAABB(GetGameObject(), bounds))
        return;
    m_Radius = ClampOrDefault(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinRadius, kMaxRadius, 0.5f);
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

template <class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCircleVersion);
    // Remapping is concerned with object references alone; the radius and the old centre hold
    // none, so that pass ends with the base class.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Radius, "m_Radius");
        TransferOldCenter(transfer, *this);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(CircleCollider2D)

void CircleCollider2D::Create(const Rigidbody2D* ignore)
{
    const ColliderBody2D target = FindBodyAndMatrix(ignore);
    if (!target.body)
        return;
    const Vector3f scale = GetGameObject().QueryTransform()->GetLossyScale();
    // The absolute values let a mirrored scale count by its size: radius 0.5 under scale (2, -3)
    // gives 0.5 * 3 = 1.5. A scale of zero gives 0, which is raised to 0.0001, so a circle fixture
    // can still be made.
    const float radius =
        std::min(std::max(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinRadius), kMaxRadius);
    b2Fixture* fixture = Box2DLayer::CreateCircleFixture(*target.body, MapToBody(target.matrix, GetOffset()), radius,
                                                         MakeFixtureDefinition(*target.body));
    AdoptFixtures(target, &fixture, 1);
}
