#pragma once
// Velocity sampling of local avoidance: candidates in rings round a biased centre, refined over
// a few levels, each scored by its distance from the desired and current velocities and by the
// time until it would hit a neighbour circle, an obstacle edge or a wall. All horizontal (x, z).
// One query object per job invocation, refilled for each agent; no allocation.
#include <cstdint>

#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

struct ObstacleAvoidanceParams
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float impactTimeWeight = 2.0f;
    uint8_t divisions = 7;
    uint8_t rings = 3;
    uint8_t depth = 3;
};

// A horizontal vector (x, z), the footprints' point type.
using AvoidanceVector = FootprintPoint;

class ObstacleAvoidanceQuery
{
public:
    // Entries beyond this many in a list are dropped.
    static constexpr int32_t kMaxEntries = 104;

    // Empties the lists and takes the agent's own position (x, z).
    void Reset(AvoidanceVector position);
    // radius: both agents' radii together; weight: the share of the avoiding this agent takes.
    void AddCircle(AvoidanceVector position, AvoidanceVector velocity, float radius, float weight);
    // A wall of the agent's boundary (weight 0.5); touching when the agent is within 0.05 of it.
    void AddWallSegment(AvoidanceVector start, AvoidanceVector end, bool touching);
    // An edge of an obstacle, swept by radius.
    void AddObstacleEdge(AvoidanceVector start, AvoidanceVector end, AvoidanceVector velocity, float radius, float weight);

    // The new velocity for an agent whose path asks for `desired` while it moves at `current`.
    AvoidanceVector SampleVelocity(const ObstacleAvoidanceParams& params, AvoidanceVector desired, AvoidanceVector current,
                                   float maxSpeed, float horizon);
    // Takes the row, speed and horizon the penalties are scored with (SampleVelocity does it).
    void BeginScoring(const ObstacleAvoidanceParams& params, float maxSpeed, float horizon);
    // The score of one candidate (smaller is better) under the last scoring parameters.
    float Penalty(AvoidanceVector candidate, AvoidanceVector desired, AvoidanceVector current) const;

    int32_t GetCircleCount() const { return m_CircleCount; }
    int32_t GetWallCount() const { return m_WallCount; }
    int32_t GetEdgeCount() const { return m_EdgeCount; }
    // Candidates scored by the last SampleVelocity.
    int32_t GetSampleCount() const { return m_SampleCount; }

private:
    struct Circle
    {
        AvoidanceVector position, velocity;
        float radius, weight;
    };
    struct Wall
    {
        AvoidanceVector start, end;
        float weight;
        bool touching;
    };
    struct Edge
    {
        AvoidanceVector start, end, velocity, centre, direction;
        float halfLength, radius, weight;
    };

    float CircleHitTime(AvoidanceVector centre, float radius, AvoidanceVector relativeVelocity) const;
    float EdgeHitTime(const Edge& edge, AvoidanceVector relativeVelocity) const;
    void PrepareEdges();

    AvoidanceVector m_Position;
    Circle m_Circles[kMaxEntries];
    Wall m_Walls[kMaxEntries];
    Edge m_Edges[kMaxEntries];
    int32_t m_CircleCount = 0;
    int32_t m_WallCount = 0;
    int32_t m_EdgeCount = 0;
    int32_t m_SampleCount = 0;
    // Of the sampling in progress.
    ObstacleAvoidanceParams m_Params;
    float m_Horizon = 0.0f;
    float m_InverseHorizon = 0.0f;
    float m_InverseMaxSpeed = 0.0f;
};
