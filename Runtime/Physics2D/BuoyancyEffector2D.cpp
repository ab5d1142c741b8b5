/*
 * Computes how much of a shape lies under a horizontal surface and turns that into forces on the
 * touching bodies. ApplyEffects takes the surface height and one flow vector per call, then goes
 * through the effector's contacts, gets the submerged area and centroid from the circle or polygon
 * function, and applies lift, flow and drag at that centroid. The two shape functions depend on
 * their arguments alone and report an area of 0 when nothing is submerged, which ends the work for
 * that contact.
 */
#include "Runtime/Physics2D/BuoyancyEffector2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Box2D/Box2DJoints.h"
#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Polygons of the library have at most eight corners.
constexpr int32_t kMaxPolygonCorners = 8;

// Twice the signed area of the triangle spanned by the two sides, positive when b lies
// counter-clockwise from a.
float CrossOfSides(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float SquaredLengthOf(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}
} // namespace

SubmergedPart2D ComputeSubmergedCircle(const Vector2f& center, float radius, float surface)
{
    SubmergedPart2D part;
    // Height of the surface above the centre: positive means more than half of the circle is
    // under, below -radius means none is.
    const float height = surface - center.y;
    if (height < FLT_MIN - radius)
        return part;
    if (radius < height)
    {
        part.area = kPI * radius * radius;
        part.centroid = center;
        return part;
    }
    const float ratio = std::clamp(height / radius, -1.0f, 1.0f);
    // This is the square of half the chord cut by the surface, kept at 0 or more so that rounding
    // cannot put a negative number under the root.
    const float chord = std::max(radius * radius - height * height, 0.0f);
    // Area of a circular segment. With radius 1 and the surface through the centre, asin gives 0
    // and the area is pi / 2; the centroid then lies (2/3) / (pi / 2), about 0.424, below the
    // centre.
    part.area = radius * radius * float(std::asin(double(ratio)) + double(kPI) * 0.5) + height * std::sqrt(chord);
    // A circle that barely touches the surface can round to no area, which would be a zero divisor
    // in the centroid.
    if (part.area <= 0.0f)
        return SubmergedPart2D();
    part.centroid = Vector2f(center.x, center.y - (2.0f / 3.0f) * std::pow(chord, 1.5f) / part.area);
    return part;
}

// Clips the polygon at the surface in body space, then sums a fan of triangles from the point
// where the outline goes under. The polygon must be convex, so that the outline crosses at most
// twice, and its corners must run counter-clockwise for the area to be positive.
SubmergedPart2D ComputeSubmergedPolygon(const Vector2f* vertices, int32_t count, const Vector2f& position, float angle,
                                        float surface, float fullArea, const Vector2f& fullCentroid)
{
    SubmergedPart2D part;
    if (count <= 0 || count > kMaxPolygonCorners)
        return part;
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    const auto toWorld = [&](const Vector2f& local) {
        return Vector2f(position.x + cosine * local.x - sine * local.y, position.y + sine * local.x + cosine * local.y);
    };
    // The surface in body space: the world up turned back by the body's angle.
    const Vector2f normal(sine, cosine);
    const float offset = surface - position.y;
    float depths[kMaxPolygonCorners];
    bool under[kMaxPolygonCorners];
    int32_t entry = -1;
    int32_t exit = -1;
    int32_t changes = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Signed distance from the surface, negative below it.
        depths[i] = normal.x * vertices[i].x + normal.y * vertices[i].y - offset;
        // A corner on the surface counts as above. The two ends of a crossing edge therefore
        // always have different depths, and the divisions below never get a zero divisor.
        under[i] = depths[i] < -FLT_EPSILON;
        if (i == 0 || under[i] == under[i - 1])
            continue;
        ++changes;
        // Both indices name the corner before the crossing: entry is the last one above, exit the
        // last one under.
        if (under[i])
            entry = i - 1;
        else
            exit = i - 1;
    }
    // No crossing means all corners are on one side, so the last one speaks for all and the
    // precomputed area and centroid can be used.
    if (changes == 0)
    {
        if (under[count - 1])
        {
            part.area = fullArea;
            part.centroid = toWorld(fullCentroid);
        }
        return part;
    }
    // The loop does not compare the last corner with the first, so a single change means the other
    // crossing is on that closing edge. For a square with corners 0 and 1 under, exit is 1 and
    // entry becomes 3.
    if (changes == 1)
    {
        if (entry == -1)
            entry = count - 1;
        else
            exit = count - 1;
    }
    const int32_t entryNext = (entry + 1) % count;
    const int32_t exitNext = (exit + 1) % count;
    // Fraction of the edge at which the depth reaches 0: depths 0.5 and -0.5 give 0.5, the middle
    // of the edge.
    const float entryShare = -depths[entry] / (depths[entryNext] - depths[entry]);
    const float exitShare = -depths[exit] / (depths[exitNext] - depths[exit]);
    const Vector2f entryPoint = vertices[entry] * (1.0f - entryShare) + vertices[entryNext] * entryShare;
    const Vector2f exitPoint = vertices[exit] * (1.0f - exitShare) + vertices[exitNext] * exitShare;
    Vector2f moment(0.0f, 0.0f);
    Vector2f previous = vertices[entryNext];
    // Walks the corners under the surface and closes with the exit point. A unit square centred on
    // the surface gives two triangles of 0.25, so the area is 0.5, and the moment (0, -0.125)
    // divided by it puts the centroid at (0, -0.25).
    for (int32_t i = entryNext; i != exitNext;)
    {
        i = (i + 1) % count;
        const Vector2f next = i == exitNext ? exitPoint : vertices[i];
        const float triangle = CrossOfSides(previous - entryPoint, next - entryPoint) * 0.5f;
        part.area += triangle;
        moment = moment + (entryPoint + previous + next) * (triangle / 3.0f);
        previous = next;
    }
    if (part.area == 0.0f)
        return SubmergedPart2D();
    part.centroid = toWorld(Vector2f(moment.x / part.area, moment.y / part.area));
    return part;
}

template <class TransferFunction>
void BuoyancyEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_SurfaceLevel, "m_SurfaceLevel");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_FlowAngle, "m_FlowAngle");
        transfer.Transfer(m_FlowMagnitude, "m_FlowMagnitude");
        transfer.Transfer(m_FlowVariation, "m_FlowVariation");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(BuoyancyEffector2D)

void BuoyancyEffector2D::Reset()
{
    Super::Reset();
    m_SurfaceLevel = 0.0f;
    m_Density = 2.0f;
    m_LinearDrag = 5.0f;
    m_AngularDrag = 5.0f;
    m_FlowAngle = 0.0f;
    m_FlowMagnitude = 0.0f;
    m_FlowVariation = 0.0f;
}

// Density and both drags may not be negative, while the flow values may, which reverses the flow.
// The last argument of each call repeats the value set in Reset, so the two must change together.
void BuoyancyEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceLevel = ClampOrDefault(m_SurfaceLevel, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
    m_Density = ClampOrDefault(m_Density, 0.0f, kEffectorValueLimit, 2.0f);
    m_LinearDrag = ClampOrDefault(m_LinearDrag, 0.0f, kEffectorValueLimit, 5.0f);
    m_AngularDrag = ClampOrDefault(m_AngularDrag, 0.0f, kEffectorValueLimit, 5.0f);
    m_FlowAngle = ClampOrDefault(m_FlowAngle, -kEffectorAngleLimit, kEffectorAngleLimit, 0.0f);
    m_FlowMagnitude = ClampOrDefault(m_FlowMagnitude, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
    m_FlowVariation = ClampOrDefault(m_FlowVariation, -kEffectorValueLimit, kEffectorValueLimit, 0.0f);
}

float BuoyancyEffector2D::GetSurfaceHeight() const
{
    const Transform& transform = *GetGameObject().QueryTransform();
    return transform.GetPosition().y + transform.GetLossyScale().y * m_SurfaceLevel;
}

void BuoyancyEffector2D::ApplyEffects(float timeStep)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Drawn before the settings are checked, so the random sequence advances once per call in
    // either case, and all contacts of a step share the same flow.
    const float flowMagnitude = m_FlowMagnitude + m_FlowVariation * m_Random.Draw();
    if (!settings)
        return;
    const float flowAngle = m_FlowAngle * kDeg2Rad;
    const Vector2f flow(flowMagnitude * std::cos(flowAngle), flowMagnitude * std::sin(flowAngle));
    const float surface = GetSurfaceHeight();
    const Vector2f gravity = settings->GetGravity();
    const Box2DTuning& tuning = GetBox2DTuning();
    for (const EffectorContact2D& record : GetContacts())
    {
        b2Body& body = *record.otherBody;
        const b2Fixture& fixture = *record.otherFixture;
        const Rigidbody2D* rigidbody = Box2DLayer::GetBodyOwner(body);
        // Leaves out fixtures without an owning rigidbody, bodies that forces cannot move, and
        // sensors.
        if (!rigidbody || !IsDynamicBody(body) || Box2DLayer::IsSensor(fixture))
            continue;
        Vector2f localCentroid;
        const float area = Box2DLayer::GetShapeArea(fixture, localCentroid);
        if (area <= 0.0f || (rigidbody->GetUseAutoMass() && record.otherCollider->GetDensity() == 0.0f))
            continue;
        SubmergedPart2D part;
        if (Box2DLayer::GetShapeKind(fixture) == Box2DLayer::ShapeKind::kCircle)
        {
            Vector2f center;
            Box2DLayer::GetShapePoints(fixture, &center, 1);
            // The circle's centre is in body space and has to be moved to the world, where the
            // surface is given; the polygon function does that step itself.
            part = ComputeSubmergedCircle(Box2DLayer::GetWorldPoint(body, center), Box2DLayer::GetShapeRadius(fixture),
                                          surface);
        }
        else
        {
            Vector2f corners[kMaxPolygonCorners];
            const int32_t count = Box2DLayer::GetShapePoints(fixture, corners, kMaxPolygonCorners);
            part = ComputeSubmergedPolygon(corners, count, Box2DLayer::GetPosition(body), Box2DLayer::GetAngle(body),
                                           surface, area, localCentroid);
        }
        if (part.area < FLT_EPSILON)
            continue;
        // Mass of the displaced fluid times the body's gravity scale. Area 1, density 2 and scale
        // 1 under gravity (0, -9.81) give a lift of (0, 19.62), as the force below subtracts
        // gravity times this value.
        const float lift = part.area * m_Density * rigidbody->GetGravityScale();
        const Vector2f relative = Box2DLayer::GetLinearVelocityAt(body, part.centroid) -
                                  Box2DLayer::GetLinearVelocityAt(*record.effectorBody, part.centroid);
        // Mass over time step is the coefficient that would stop the body in exactly one step;
        // anything larger would throw it backwards. For mass 1 and a step of 0.02 that limit is
        // 50, so area 1 with drag 5 uses 5.
        const float drag = std::min(Box2DLayer::GetMass(body) / timeStep, part.area * m_LinearDrag);
        const Vector2f force = flow * part.area - gravity * lift - relative * drag;
        // Squares are compared to spare the square root.
        if (SquaredLengthOf(force) > tuning.linearSleepTolerance * tuning.linearSleepTolerance)
            Box2DLayer::ApplyForce(body, force, part.centroid);
        // Capped like the linear drag, with inertia in place of mass, but it uses the body's own
        // spin and not the spin relative to the effector.
        const float torque = Box2DLayer::GetAngularVelocity(body) *
                             std::min(Box2DLayer::GetRotationalInertia(body) / timeStep, part.area * m_AngularDrag);
        if (torque * torque > tuning.angularSleepTolerance * tuning.angularSleepTolerance)
            Box2DLayer::ApplyTorque(body, -torque);
    }
}
