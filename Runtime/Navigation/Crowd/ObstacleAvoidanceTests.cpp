// Velocity sampling: an agent with nothing around keeps its velocity, the sample counts of the
// four qualities, a touching wall, circles and obstacle edges in the way, and full lists.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Navigation/Crowd/ObstacleAvoidance.h"

namespace
{
// The rows the crowd samples with, by avoidance quality.
ObstacleAvoidanceParams QualityRow(int quality)
{
    // Columns are divisions, rings and depth; the weights and bias keep their defaults.
    const uint8_t shapes[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    ObstacleAvoidanceParams row;
    row.divisions = shapes[quality][0];
    row.rings = shapes[quality][1];
    row.depth = shapes[quality][2];
    return row;
}

constexpr float kHorizon = 2.0f;

TEST(ObstacleAvoidanceTest, AnAgentWithNothingAroundKeepsItsDesiredVelocity)
{
    ObstacleAvoidanceQuery query;
    query.Reset({0, 0});
    const AvoidanceVector desired{0.3f, -1.7f};
    // With empty lists the desired velocity comes back before any scoring, so exact equality and a
    // count of 0 are expected.
    const AvoidanceVector result = query.SampleVelocity(QualityRow(3), desired, {1, 0}, 3.5f, kHorizon);
    EXPECT_EQ(result.x, desired.x);
    EXPECT_EQ(result.z, desired.z);
    EXPECT_EQ(query.GetSampleCount(), 0);
}

TEST(ObstacleAvoidanceTest, TheFourQualitiesScoreTheirSampleCounts)
{
    // Each count is (1 + divisions * rings) * depth: 11 * 1, 11 * 2, 15 * 3 and 22 * 3. Index 0 is
    // not tested.
    const int expected[5] = {0, 11, 22, 45, 66};
    for (int quality = 1; quality <= 4; ++quality)
    {
        ObstacleAvoidanceQuery query;
        query.Reset({0, 0});
        // The far circle makes the lists non-empty, so sampling runs, yet it is too distant to be
        // hit within the horizon.
        query.AddCircle({50, 50}, {0, 0}, 1.0f, 0.5f);
        // A still agent: every candidate lies within reach, so none is skipped.
        query.SampleVelocity(QualityRow(quality), {0, 0}, {0, 0}, 1.0f, kHorizon);
        EXPECT_EQ(query.GetSampleCount(), expected[quality]) << quality;
    }
}

TEST(ObstacleAvoidanceTest, NoSpeedOrNoHorizonGiveStillOrDesired)
{
    ObstacleAvoidanceQuery query;
    query.Reset({0, 0});
    // Without this circle the empty-list exit would return the desired velocity even at zero
    // speed.
    query.AddCircle({2, 0}, {0, 0}, 1.0f, 1.0f);
    const AvoidanceVector still = query.SampleVelocity(QualityRow(3), {1, 0}, {1, 0}, 0.0f, kHorizon);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    // The horizon is tested before the speed, and a zero horizon hands back the desired velocity.
    const AvoidanceVector kept = query.SampleVelocity(QualityRow(3), {1, 0}, {1, 0}, 1.0f, 0.0f);
    EXPECT_EQ(kept.x, 1.0f);
}

TEST(ObstacleAvoidanceTest, ATouchedWallForbidsEveryCandidateIntoIt)
{
    // The wall runs along x; its front (the agent's side) is towards -z.
    ObstacleAvoidanceQuery query;
    query.Reset({0, -0.01f});
    query.AddWallSegment({-5, 0}, {5, 0}, true);
    const AvoidanceVector desired{0, 1};
    // Penalty is called directly below, so the scoring values must be set first. A maximum speed
    // of 1 lets the expected velocity terms go unscaled.
    query.BeginScoring(QualityRow(4), 1.0f, kHorizon);

    const ObstacleAvoidanceParams row = QualityRow(4);
    // The angles run from 0.05 to about 3.05, where the sine stays positive, so each candidate
    // points towards +z and into the wall.
    for (float angle = 0.05f; angle < 3.1f; angle += 0.25f)
    {
        const AvoidanceVector into{std::cos(angle), std::sin(angle)};
        const float moving = row.desiredVelocityWeight * std::hypot(into.x - desired.x, into.z - desired.z) +
                             row.currentVelocityWeight * std::hypot(into.x, into.z);
        // Taking off the velocity terms leaves the impact term for a time of 0, which is 2 / 0.1 =
        // 20.
        EXPECT_NEAR(query.Penalty(into, desired, {0, 0}) - moving, row.impactTimeWeight / 0.1f, 1e-4f) << angle;
    }
    const AvoidanceVector away{0, -1};
    // Leaving costs 0.4 for missing the desired velocity, 0.1 for the change from standing and
    // about 1.82 for impact: about 2.32, below the limit of 4.
    EXPECT_LT(query.Penalty(away, desired, {0, 0}), 2.0f * row.impactTimeWeight);
}

TEST(ObstacleAvoidanceTest, ThingsInTheWayTurnTheVelocityAside)
{
    struct Case
    {
        const char* what;
        bool edge;
    };
    for (const Case& c : {Case{"circle", false}, Case{"edge", true}})
    {
        ObstacleAvoidanceQuery query;
        query.Reset({0, 0});
        // An obstacle's seen edge comes with circles at its two vertices.
        if (c.edge)
        {
            // Straight ahead, this edge is entered at 1.5 and hit in the middle, which halves the
            // time to 0.75. The two vertex circles are missed by that ray, but they also keep the
            // lists from counting as empty.
            query.AddObstacleEdge({2, -1}, {2, 1}, {0, 0}, 0.5f, 1.0f);
            query.AddCircle({2, -1}, {0, 0}, 0.5f, 1.0f);
            query.AddCircle({2, 1}, {0, 0}, 0.5f, 1.0f);
        }
        else
            query.AddCircle({2, 0}, {0, 0}, 1.0f, 1.0f);
        const AvoidanceVector desired{1, 0};
        const AvoidanceVector result = query.SampleVelocity(QualityRow(3), desired, desired, 1.0f, kHorizon);
        // Adds the sideways speed to the forward speed given up, so either turning or slowing
        // passes.
        EXPECT_GT(std::fabs(result.z) + (1.0f - result.x), 0.05f) << c.what;
        // Keeping the desired velocity costs only its impact term: about 3.33 for the circle, hit
        // at 1, and about 4.21 for the edge, hit at 0.75.
        EXPECT_LT(query.Penalty(result, desired, desired), query.Penalty(desired, desired, desired)) << c.what;
    }
}

TEST(ObstacleAvoidanceTest, EntriesBeyondTheListsAreDropped)
{
    ObstacleAvoidanceQuery query;
    query.Reset({0, 0});
    // Offers 114 entries to each list, 10 more than it holds, so the counts must stop at 104.
    for (int k = 0; k < ObstacleAvoidanceQuery::kMaxEntries + 10; ++k)
    {
        query.AddCircle({float(k), 5}, {0, 0}, 0.5f, 1.0f);
        query.AddWallSegment({float(k), 9}, {float(k) + 1, 9}, false);
        query.AddObstacleEdge({float(k), 12}, {float(k) + 1, 12}, {0, 0}, 0.5f, 1.0f);
    }
    EXPECT_EQ(query.GetCircleCount(), ObstacleAvoidanceQuery::kMaxEntries);
    EXPECT_EQ(query.GetWallCount(), ObstacleAvoidanceQuery::kMaxEntries);
    EXPECT_EQ(query.GetEdgeCount(), ObstacleAvoidanceQuery::kMaxEntries);
    // Reset must also empty a list that has been filled to its limit.
    query.Reset({0, 0});
    EXPECT_EQ(query.GetCircleCount(), 0);
}
} // namespace
