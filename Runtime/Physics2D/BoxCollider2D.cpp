/*
 * Keeps a box collider's size valid and builds its fixture. The size comes from Reset, the
 * renderer bounds or the transfer, and CheckConsistency brings it into range. Create then maps the
 * four corners into the space of the body it finds and makes one polygon of them.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Physics2D/ColliderShapeMapping.h"
#include "Runtime/Physics2D/PolygonShapeValidity.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

namespace
{
constexpr int32_t kBoxVersion = 2;
constexpr float kMinSize = 0.0001f;
} // namespace

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Has to come before the clamp: std::max with NaN as its first argument returns NaN. So (NaN,
    // 3) becomes (1, 1), while (-2, 3) becomes (0.0001, 3).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    m_Size.x = std::max(m_Size.x, kMinSize);
    m_Size.y = std::max(m_Size.y, kMinSize);
}

void BoxCollider2D::ResetHook()
{
    AABB bounds;
    if (!CalculateRendererAABB(GetGameObject(), bounds))
        return;
    m_Size = Vector2f(2.0f * bounds.m_Extent.x, 2.0f * bounds.m_Extent.y);
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

template <class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBoxVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Size, "m_Size", kShapeVectorMetaFlags);
        TransferOldCenter(transfer, *this);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(BoxCollider2D)

void BoxCollider2D::Create(const Rigidbody2D* ignore)
{
    const ColliderBody2D target = FindBodyAndMatrix(ignore);
    if (!target.body)
        return;
    const Vector2f& o = GetOffset();
    const Vector2f h = m_Size * 0.5f;
    // Counter-clockwise from the lower left, before mapping. Offset (1, 0) with size (2, 4) gives
    // (0, -2), (2, -2), (2, 2), (0, 2). Each corner is mapped on its own, which is what keeps
    // shear.
    const Vector2f corners[4] = {
        MapToBody(target.matrix, Vector2f(o.x - h.x, o.y - h.y)),
        MapToBody(target.matrix, Vector2f(o.x + h.x, o.y - h.y)),
        MapToBody(target.matrix, Vector2f(o.x + h.x, o.y + h.y)),
        MapToBody(target.matrix, Vector2f(o.x - h.x, o.y + h.y)),
    };
    // Tested after mapping, because a size that passed the minimum can still collapse under the
    // hierarchy's scale.
    if (!IsValidPolygonShape(corners, 4))
        return;
    b2Fixture* fixture =
        Box2DLayer::CreatePolygonFixture(*target.body, corners, 4, MakeFixtureDefinition(*target.body));
    AdoptFixtures(target, &fixture, 1);
}
