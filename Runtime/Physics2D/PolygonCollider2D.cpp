/*
 * Builds Box2D fixtures from outline paths. Create maps each path into the body's space and welds
 * its points, hands the surviving contours together to the libtess2 tessellator, and turns the
 * convex pieces that pass IsValidPolygonShape into fixtures. The paths come from loading, from the
 * reset hook, from an update message or from edits through GetPaths; of these, the message handler
 * is the one that asks for a rebuild here by itself. Path 0 decides whether anything is built at
 * all.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Meshes/Sprites/Tess2.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/ColliderShapeMapping.h"
#include "Runtime/Physics2D/PolygonShapeValidity.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// Squared so that MapPath compares without a root: 1e12 stands for a distance of 1000000.
constexpr float kFarthestSquaredDistance = 1e12f;
// Doubles as the stride of the tessellator's element array and must stay within the eight corners
// IsValidPolygonShape accepts.
constexpr int32_t kMaxPieceCorners = 8;
// The tessellator's odd winding rule and its mark of an unused corner of a piece.
constexpr int kTessWindingOdd = 0;
constexpr TESSindex kTessUndefined = ~TESSindex(0);
constexpr int32_t kOutlineAlphaTolerance = 200;
constexpr float kOutlineDetail = 0.25f;
constexpr int32_t kPentagonSides = 5;

// The paths under the stored structure's name.
struct StoredPolygon2D
{
    // A reference, so a read fills the collider's own paths directly.
    SpriteOutlinePaths& paths;
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};

void HandlePolygonUpdate(Object& receiver, int32_t, MessageData& data)
{
    const auto* paths = static_cast<const ColliderPaths*>(data.value.pointer);
    if (!paths || paths->empty())
        return;
    auto& collider = static_cast<PolygonCollider2D&>(receiver);
    SpriteOutlinePaths& own = collider.GetPaths();
    // After Reset there are no paths, so path 0 must exist before it is assigned.
    if (own.empty())
        own.resize(1);
    // The points are copied; the collider keeps nothing of the sender's list.
    own[0].assign((*paths)[0].begin(), (*paths)[0].end());
    collider.Recreate(true, nullptr);
}

// Appends the welded point when it is the first or far enough from the last kept one.
void AppendWelded(dynamic_array<Vector2f>& kept, const Vector2f& point)
{
    if (!kept.empty())
    {
        // Just the last kept point is compared, so the first and last points of an outline can
        // still lie close together. The limit is a distance of 0.0025: a step of 0.001 has the
        // square 0.000001 and is dropped.
        const Vector2f step = point - kept.back();
        if (step.x * step.x + step.y * step.y <= kPolygonWeldSquaredDistance)
            return;
    }
    kept.push_back(point);
}

// The path in the body's space, welded; empty when any point is not finite or too far away.
void MapPath(const Matrix4x4f& matrix, const Vector2f& offset, const dynamic_array<Vector2f>& path,
             dynamic_array<Vector2f>& mapped)
{
    mapped.clear();
    for (const Vector2f& point : path)
    {
        // The offset is added before the matrix, so it scales and turns with the collider.
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f));
        // The comparison is negated so that a sum that overflows to infinity fails as well. A
        // point at (2000000, 0) gives 4e12 and is too far.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            !(p.x * p.x + p.y * p.y + p.z * p.z <= kFarthestSquaredDistance))
        {
            // Leaving out one corner would make a different shape, so the whole path goes; Create
            // skips it for having fewer than three points.
            mapped.clear();
            return;
        }
        AppendWelded(mapped, Vector2f(p.x, p.y));
    }
}

struct TessellatorDeleter
{
    // Runs on every return from Create. The element and vertex arrays belong to the tessellator,
    // so it has to outlive the loop that reads them.
    void operator()(TESStesselator* tessellator) const { tessDeleteTess(tessellator); }
};
} // namespace

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Paths = Polygon2D().GetPaths();
}

void PolygonCollider2D::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_Poly", "m_Points");
    RegisterMessageHandler(kClassID, kOnUpdateCollider2D, &HandlePolygonUpdate, kOnUpdateCollider2D.parameterType);
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    m_Paths.clear();
}

void PolygonCollider2D::ResetHook()
{
    Polygon2D shape;
    const SpriteRenderer* renderer = GetGameObject().QueryComponent<SpriteRenderer>();
    if (Sprite* sprite = renderer ? renderer->GetSprite() : nullptr)
    {
        shape.GenerateFrom(*sprite, Vector2f(0.0f, 0.0f), kOutlineAlphaTolerance, true, kOutlineDetail);
        // A sprite whose outline yields no path falls through to the pentagon.
        if (shape.GetPathCount() > 0)
        {
            m_Paths = shape.GetPaths();
            return;
        }
    }
    Vector2f centre(0.0f, 0.0f);
    float radius = 1.0f;
    AABB bounds;
    if (CalculateRendererAABB(GetGameObject(), bounds))
    {
        centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        // Extents of (2, 0.5) give radius 2; a zero extent would put all corners on one point,
        // hence the fallback to 1.
        const float larger = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        radius = larger > 0.0f ? larger : 1.0f;
    }
    shape.CreatePrimitive(kPentagonSides, Vector2f(radius, radius), centre);
    m_Paths = shape.GetPaths();
}

template <class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        StoredPolygon2D stored{m_Paths};
        transfer.Transfer(stored, "m_Points", kPointsMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(PolygonCollider2D)

void PolygonCollider2D::Create(const Rigidbody2D* ignore)
{
    // Path 0 gates the build: with fewer than three points there, later paths are not looked at.
    if (m_Paths.empty() || m_Paths[0].size() < 3)
        return;
    const ColliderBody2D target = FindBodyAndMatrix(ignore);
    if (!target.body)
        return;

    std::unique_ptr<TESStesselator, TessellatorDeleter> tessellator(tessNewTess(nullptr));
    if (!tessellator)
        return;
    dynamic_array<Vector2f> mapped(kMemTempAlloc);
    bool anyContour = false;
    for (const dynamic_array<Vector2f>& path : m_Paths)
    {
        if (path.size() < 3)
            continue;
        MapPath(target.matrix, GetOffset(), path, mapped);
        // Counted again because welding can shrink the path: three points with two of them 0.001
        // apart leave two.
        if (mapped.size() < 3)
            continue;
        // All paths enter one tessellator, so the odd rule sees them together and a square inside
        // another becomes a hole. The library copies the points, which lets the next path reuse
        // the buffer.
        tessAddContour(tessellator.get(), 2, mapped.data(), int(sizeof(Vector2f)), int(mapped.size()));
        anyContour = true;
    }
    if (!anyContour ||
        !tessTesselate(tessellator.get(), kTessWindingOdd, TESS_POLYGONS, kMaxPieceCorners, 2, nullptr))
        return;
    const int pieceCount = tessGetElementCount(tessellator.get());
    const TESSindex* elements = tessGetElements(tessellator.get());
    const TESSreal* vertices = tessGetVertices(tessellator.get());
    if (pieceCount <= 0 || !elements || !vertices)
        return;

    dynamic_array<b2Fixture*> fixtures(kMemTempAlloc);
    fixtures.reserve(size_t(pieceCount));
    const Box2DLayer::FixtureDefinition definition = MakeFixtureDefinition(*target.body);
    dynamic_array<Vector2f> corners(kMemTempAlloc);
    corners.reserve(kMaxPieceCorners);
    for (int piece = 0; piece < pieceCount; ++piece)
    {
        corners.clear();
        // Pieces have a fixed stride whatever their corner count: piece 2 starts at index 16.
        const TESSindex* indices = elements + size_t(piece) * kMaxPieceCorners;
        // A full piece of eight corners carries no end mark, so the count must bound the loop too.
        for (int32_t i = 0; i < kMaxPieceCorners && indices[i] != kTessUndefined; ++i)
            AppendWelded(corners, Vector2f(vertices[2 * indices[i]], vertices[2 * indices[i] + 1]));
        if (corners.size() < 3 || !IsValidPolygonShape(corners.data(), int32_t(corners.size())))
            continue;
        if (b2Fixture* fixture =
                Box2DLayer::CreatePolygonFixture(*target.body, corners.data(), int32_t(corners.size()), definition))
            fixtures.push_back(fixture);
    }
    AdoptFixtures(target, fixtures.data(), int32_t(fixtures.size()));
}
