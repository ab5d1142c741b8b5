/*
 * Picks an agent's next velocity by scoring candidate velocities and keeping the cheapest. The
 * caller empties the query with Reset, adds circles, walls and edges, then samples; the scoring
 * setup in between derives the edge data, so everything has to be added before it runs. A score
 * joins how far the candidate strays from the desired and current velocities with the earliest hit
 * found in the three lists. The hit-time helpers can answer FLT_MAX or a negative time when no hit
 * lies ahead, and the scoring ignores both.
 */
#include "Runtime/Navigation/Crowd/ObstacleAvoidance.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// Unit directions of the divisions of a ring, from angle 0 and from half a step.
struct RingDirections
{
    AvoidanceVector whole[7];
    AvoidanceVector halfStep[7];
};

// The tables are built on the first call, which C++ makes thread-safe for a static local, and are
// only read afterwards. divisions must be 1 to 7: entry 0 holds only zeros, and the caller clamps
// before indexing.
const RingDirections& RingDirectionsFor(int32_t divisions)
{
    static const auto tables = [] {
        std::array<RingDirections, 8> made {};
        for (int d = 1; d <= 7; ++d)
        {
            // For 7 divisions a step is about 51.4 degrees, so halfStep begins at about 25.7
            // degrees, between two directions of whole.
            const float step = 2.0f * kPi / float(d);
            for (int k = 0; k < d; ++k)
            {
                made[size_t(d)].whole[k] = {std::cos(step * float(k)), std::sin(step * float(k))};
                made[size_t(d)].halfStep[k] = {std::cos(step * (float(k) + 0.5f)), std::sin(step * (float(k) + 0.5f))};
            }
        }
        return made;
    }();
    return tables[size_t(divisions)];
}

float Length(AvoidanceVector a) { return std::sqrt(Dot2D(a, a)); }

// The time at which p + t v crosses the segment, or FLT_MAX when it never does.
float RaySegmentHitTime(AvoidanceVector p, AvoidanceVector v, AvoidanceVector start, AvoidanceVector end)
{
    // Solves p + t v = start + s segment with cross products. From (0, 0) at (1, 0) against (2,
    // -1) to (2, 1), the denominator is 2, t = 4 / 2 = 2 and s = 1 / 2, the middle of the segment.
    const AvoidanceVector segment = (end - start);
    const float denominator = Cross2D(v, segment);
    // Catches a ray parallel to the segment and a zero velocity, and keeps the divisions below
    // from blowing up.
    if (std::fabs(denominator) < 1e-6f)
        return FLT_MAX;
    const AvoidanceVector toStart = (start - p);
    const float t = Cross2D(toStart, segment) / denominator;
    const float s = Cross2D(toStart, v) / denominator;
    if (t < 0.0f || s < 0.0f || s > 1.0f)
        return FLT_MAX;
    return t;
}
} // namespace

void ObstacleAvoidanceQuery::Reset(AvoidanceVector position)
{
    // Only the counts are cleared; old entries stay in the arrays until they are overwritten.
    m_Position = position;
    m_CircleCount = 0;
    m_WallCount = 0;
    m_EdgeCount = 0;
}

void ObstacleAvoidanceQuery::AddCircle(AvoidanceVector position, AvoidanceVector velocity, float radius, float weight)
{
    if (m_CircleCount < kMaxEntries)
        m_Circles[m_CircleCount++] = Circle{position, velocity, radius, weight};
}

void ObstacleAvoidanceQuery::AddWallSegment(AvoidanceVector start, AvoidanceVector end, bool touching)
{
    if (m_WallCount < kMaxEntries)
        m_Walls[m_WallCount++] = Wall{start, end, 0.5f, touching};
}

void ObstacleAvoidanceQuery::AddObstacleEdge(AvoidanceVector start, AvoidanceVector end, AvoidanceVector velocity,
                                             float radius, float weight)
{
    // Centre, direction and half length are placeholders until PrepareEdges fills them in.
    if (m_EdgeCount < kMaxEntries)
        m_Edges[m_EdgeCount++] = Edge{start, end, velocity, {}, {}, 0.0f, radius, weight};
}

void ObstacleAvoidanceQuery::PrepareEdges()
{
    for (int32_t k = 0; k < m_EdgeCount; ++k)
    {
        Edge& edge = m_Edges[k];
        edge.centre = (edge.start + edge.end) * 0.5f;
        const AvoidanceVector along = (edge.end - edge.start);
        const float length = Length(along);
        // A zero half length marks an edge shrunk to a point, which EdgeHitTime treats as a
        // circle. This avoids dividing by its length here and by its squared length there.
        if (length < 1e-6f)
        {
            edge.direction = {};
            edge.halfLength = 0.0f;
        }
        else
        {
            edge.direction = along * (1.0f / length);
            edge.halfLength = 0.5f * length;
        }
    }
}

float ObstacleAvoidanceQuery::CircleHitTime(AvoidanceVector centre, float radius, AvoidanceVector relativeVelocity) const
{
    // Solves |s - t v| = radius for t. With the centre 2 ahead, radius 1 and speed 1: a = 1, b =
    // 2, the discriminant is 1, so contact starts at t = 1 and ends at t = 3.
    const float a = Dot2D(relativeVelocity, relativeVelocity);
    if (a < 0.0001f)
        return FLT_MAX;
    const AvoidanceVector s = (centre - m_Position);
    const float b = Dot2D(s, relativeVelocity);
    const float discriminant = b * b - a * (Dot2D(s, s) - radius * radius);
    if (discriminant < 0.0f)
        return FLT_MAX;
    const float root = std::sqrt(discriminant);
    float t = (b - root) / a;
    // When both times are negative the circle lies behind, and the negative result is dropped by
    // Penalty. Inside the circle the time is remapped by heading: with radius 1, speed 1 and the
    // centre 0.5 ahead, -0.5 and 1.5 become 0.67; with the centre 0.5 behind, -1.5 and 0.5 become
    // 6, so moving out costs less.
    const float leaving = (b + root) / a;
    // Already overlapping: the deeper inside, the sooner it counts.
    if (t < 0.0f && leaving > 0.0f)
        t = -2.0f * t / leaving;
    return t;
}

float ObstacleAvoidanceQuery::EdgeHitTime(const Edge& edge, AvoidanceVector relativeVelocity) const
{
    if (edge.halfLength == 0.0f)
        return CircleHitTime(edge.centre, edge.radius, relativeVelocity);

    // The ray in the edge's frame against the slabs along it (half length) and across it
    // (radius).
    const AvoidanceVector across{-edge.direction.z, edge.direction.x};
    const AvoidanceVector relative = (m_Position - edge.centre);
    const float offsets[2] = {Dot2D(relative, edge.direction), Dot2D(relative, across)};
    const float speeds[2] = {Dot2D(relativeVelocity, edge.direction), Dot2D(relativeVelocity, across)};
    const float halfSizes[2] = {edge.halfLength, edge.radius};
    // The ray is inside the swept box between the latest entry and the earliest exit over both
    // axes; an entry after the exit is a miss.
    float entry = -FLT_MAX;
    float exit = FLT_MAX;
    bool limited = false;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (std::fabs(speeds[axis]) <= 1e-6f)
            continue;
        limited = true;
        float t0 = (-halfSizes[axis] - offsets[axis]) / speeds[axis];
        float t1 = (halfSizes[axis] - offsets[axis]) / speeds[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
    }
    if (!limited || entry > exit)
        return FLT_MAX;
    if (exit > 0.0f && entry < 0.0f)
        entry = -2.0f * entry / exit;

    // A hit near the edge's middle counts fully, one near its ends half.
    const AvoidanceVector hit = m_Position + relativeVelocity * entry;
    const AvoidanceVector along = (edge.end - edge.start);
    const float projection = Dot2D(hit - edge.start, along) / Dot2D(along, along);
    // The factor scales the time, not the penalty: 0.5 at the middle and 1 at the ends. An entry
    // at 1.5 becomes 0.75 in the middle, so it scores as more urgent than the same entry at an
    // end.
    const float u = std::clamp(projection, 0.0f, 1.0f);
    const float fromMiddle = 1.0f - 2.0f * u;
    return entry * (fromMiddle * fromMiddle * 0.5f + 0.5f);
}

float ObstacleAvoidanceQuery::Penalty(AvoidanceVector candidate, AvoidanceVector desired, AvoidanceVector current) const
{
    // Starting at the horizon means later hits change nothing, and a free candidate still pays the
    // smallest impact term.
    float tmin = m_Horizon;
    for (int32_t k = 0; k < m_CircleCount; ++k)
    {
        const Circle& circle = m_Circles[k];
        // The weight blends the two velocities: at 1 the candidate is measured against the
        // neighbour's velocity alone; at 0.5, with current (1, 0) and neighbour (-1, 0), it is
        // measured against (0, 0).
        const AvoidanceVector shared = current * (1.0f - circle.weight) + circle.velocity * circle.weight;
        const float t = CircleHitTime(circle.position, circle.radius, candidate - shared);
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int32_t k = 0; k < m_EdgeCount; ++k)
    {
        const Edge& edge = m_Edges[k];
        const AvoidanceVector shared = current * (1.0f - edge.weight) + edge.velocity * edge.weight;
        const float t = EdgeHitTime(edge, candidate - shared);
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int32_t k = 0; k < m_WallCount; ++k)
    {
        const Wall& wall = m_Walls[k];
        if (wall.touching)
        {
            // Only a candidate leaving the wall's front is allowed.
            if (!(Cross2D(candidate, wall.end - wall.start) > 0.0f))
            {
                // No time can be lower than 0, so the remaining walls need no look. A candidate
                // parallel to the wall, or a zero one, has a cross product of 0 and ends up here
                // too.
                tmin = 0.0f;
                break;
            }
            continue;
        }
        const float t = RaySegmentHitTime(m_Position, candidate, wall.start, wall.end);
        // Dividing by the weight of 0.5 doubles the time, so a wall 0.5 away in time counts as 1.
        if (t != FLT_MAX)
            tmin = std::min(tmin, t / wall.weight);
    }
    // With impactTimeWeight 2 the last term runs from 2 / 0.1 = 20 for an immediate hit down to 2
    // / 1.1, about 1.82, at the horizon. The 0.1 keeps the division finite.
    return m_Params.desiredVelocityWeight * Length(candidate - desired) * m_InverseMaxSpeed +
           m_Params.currentVelocityWeight * Length(candidate - current) * m_InverseMaxSpeed +
           m_Params.impactTimeWeight / (tmin * m_InverseHorizon + 0.1f);
}

void ObstacleAvoidanceQuery::BeginScoring(const ObstacleAvoidanceParams& params, float maxSpeed, float horizon)
{
    // maxSpeed and horizon must not be zero; SampleVelocity returns early for such values before
    // calling this.
    m_Params = params;
    m_Horizon = horizon;
    m_InverseHorizon = 1.0f / horizon;
    m_InverseMaxSpeed = 1.0f / maxSpeed;
    PrepareEdges();
}

AvoidanceVector ObstacleAvoidanceQuery::SampleVelocity(const ObstacleAvoidanceParams& params, AvoidanceVector desired,
                                                       AvoidanceVector current, float maxSpeed, float horizon)
{
    m_SampleCount = 0;
    // Edges are not counted here, so a query holding edges alone returns the desired velocity
    // unsampled.
    if (horizon < 1e-5f || (m_CircleCount == 0 && m_WallCount == 0))
        return desired;
    if (maxSpeed < 1e-5f)
        return {};
    BeginScoring(params, maxSpeed, horizon);

    // Slot 0 stands for the centre itself and is not written by the ring loop, so it needs the
    // vector type to start at zero. The clamps below keep the rings within the other 21 slots.
    AvoidanceVector pattern[1 + 3 * 7];
    int32_t patternCount = 1;
    const int32_t divisions = std::clamp(int32_t(params.divisions), 1, 7);
    const int32_t rings = std::clamp(int32_t(params.rings), 1, 3);
    // The rings turned to the desired heading: the unit directions of each division count come
    // from a table, so a sampling takes no trigonometry beyond the heading's.
    const RingDirections& directions = RingDirectionsFor(divisions);
    const float headingLength = Length(desired);
    const float headingCos = headingLength > 0.0f ? desired.x / headingLength : 1.0f;
    const float headingSin = headingLength > 0.0f ? desired.z / headingLength : 0.0f;
    for (int32_t ring = 0; ring < rings; ++ring)
    {
        // Three rings get radii 1, 2/3 and 1/3, outermost first.
        const float radius = float(rings - ring) / float(rings);
        const AvoidanceVector* unit = (ring & 1) ? directions.halfStep : directions.whole;
        for (int32_t k = 0; k < divisions; ++k)
            pattern[patternCount++] = {(headingCos * unit[k].x - headingSin * unit[k].z) * radius,
                                       (headingSin * unit[k].x + headingCos * unit[k].z) * radius};
    }

    const float bias = params.velocityBias;
    // The 0.04 terms push the centre slightly sideways, so candidates left and right of the
    // heading are not mirror images. Desired (1, 0) with bias 0.7 gives (0.7, -0.04).
    AvoidanceVector centre{bias * desired.x + 0.04f * desired.z, bias * desired.z - 0.04f * desired.x};
    float spread = (1.0f - bias) * maxSpeed;
    const float reachSquared = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    // Stays the result when depth is 0.
    AvoidanceVector best{};
    for (int32_t level = 0; level < int32_t(params.depth); ++level)
    {
        float bestPenalty = FLT_MAX;
        AvoidanceVector levelBest{};
        for (int32_t k = 0; k < patternCount; ++k)
        {
            AvoidanceVector candidate;
            // The very first candidate is the desired velocity itself, exempt from the reach
            // check.
            if (level == 0 && k == 0)
                candidate = desired;
            else
            {
                candidate = centre + pattern[k] * spread;
                if (Dot2D(candidate, candidate) > reachSquared)
                    continue;
            }
            ++m_SampleCount;
            const float penalty = Penalty(candidate, desired, current);
            // The strict comparison lets the earlier candidate win a tie, so desired is kept
            // unless something scores lower.
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                levelBest = candidate;
            }
        }
        // The next level searches half as wide round this level's winner, which slot 0 scores
        // again if it is within reach.
        spread *= 0.5f;
        centre = levelBest;
        best = levelBest;
    }
    return best;
}
