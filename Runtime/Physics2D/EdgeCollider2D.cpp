/*
 * Builds the fixtures of an open polyline. Points arrive by SetPoints, by a message with collider
 * paths, from a renderer's bounds or from stored data, and stay in the collider's local space.
 * Create maps them into the body's space, thins them out and hands the result to Box2D.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include <type_traits>

#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Physics2D/ColliderShapeMapping.h"

namespace
{
// A squared length: points closer than about 0.0071 count as one.
constexpr float kDropSquaredDistance = 0.00005025f;
// The same number, but compared with a plain length.
constexpr float kMinRendererHalfWidth = 0.00005025f;

// Takes the first path and ignores the others. A missing or empty list changes nothing, and a path
// of fewer than two points is refused by SetPoints.
void HandleUpdateCollider(Object& receiver, int32_t, MessageData& data)
{
    const auto* paths = static_cast<const ColliderPaths*>(data.value.pointer);
    if (paths && !paths->empty())
        static_cast<EdgeCollider2D&>(receiver).SetPoints((*paths)[0].data(), int32_t((*paths)[0].size()));
}
} // namespace

void EdgeCollider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnUpdateCollider2D, &HandleUpdateCollider, kOnUpdateCollider2D.parameterType);
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    SetDefaultPoints();
}

void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::ResetHook()
{
    AABB bounds;
    if (!CalculateRendererAABB(GetGameObject(), bounds))
        return;
    const Vector3f& c = bounds.m_Center;
    const float e = bounds.m_Extent.x;
    if (e < kMinRendererHalfWidth)
    {
        SetDefaultPoints();
        return;
    }
    // A centre of (1, 2) with a half width of 3 gives the points (-2, 2) and (4, 2).
    const Vector2f points[2] = {Vector2f(c.x - e, c.y), Vector2f(c.x + e, c.y)};
    SetPoints(points, 2);
}

template <class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
        transfer.Transfer(m_Points, "m_Points", kPointsMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(EdgeCollider2D)

bool EdgeCollider2D::SetPoints(const Vector2f* points, int32_t count)
{
    if (count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::Create(const Rigidbody2D* ignore)
{
    // Stored points do not pass through SetPoints, so the count is checked here too.
    if (m_Points.size() < 2)
        return;
    const ColliderBody2D target = FindBodyAndMatrix(ignore);
    if (!target.body)
        return;
    dynamic_array<Vector2f> mapped(kMemTempAlloc);
    mapped.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        // The offset is added before the mapping, so it turns and scales with the collider.
        const Vector2f bodyPoint = MapToBody(target.matrix, point + GetOffset());
        if (!mapped.empty())
        {
            const Vector2f step = bodyPoint - mapped.back();
            // Measured from the last kept point, so small steps add up instead of vanishing: with
            // a spacing of 0.005 every second point stays.
            if (step.x * step.x + step.y * step.y <= kDropSquaredDistance)
                continue;
        }
        mapped.push_back(bodyPoint);
    }
    // Reached when the points collapse, for example under a scale of zero.
    if (mapped.size() < 2)
        return;
    b2Fixture* fixtures[2] = {nullptr, nullptr};
    if (Box2DLayer::CreateEdgeFixtures(*target.body, mapped.data(), int32_t(mapped.size()),
                                       MakeFixtureDefinition(*target.body), fixtures))
        AdoptFixtures(target, fixtures, 2);
}
