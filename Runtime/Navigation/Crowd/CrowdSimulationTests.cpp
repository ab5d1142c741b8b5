// The crowd: its batches, an empty frame, agents walking to their targets and stopping, two
// agents on one spot pushed apart, priorities, and a connection crossed by one agent at a time.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Navigation/Crowd/CrowdTestSupport.h"

namespace
{
// Thirty frames make one simulated second, so the frame counts in the loops below read as seconds
// times 30.
constexpr float kFrame = 1.0f / 30.0f;

// Two tiles a side, each ten units long, give an open square from 0 to 20 on x and z; start and
// target positions have to lie inside it.
CrowdOnGrid OpenField()
{
    return CrowdOnGrid(WriteTiledGrid(2, 10, [](int, int) { return false; }), 10.0f);
}

// A failed add is reported but does not end the test: gtest's fatal ASSERT macros compile only in
// functions that return void, and this one returns the slot.
int32_t AddWalker(CrowdSimulation& crowd, Vector3f at, CrowdAgentParams params = {})
{
    int32_t slot = -1;
    EXPECT_TRUE(crowd.AddAgent(at, params, &slot));
    return slot;
}

// Leaves y out, so a difference between the height an agent has on the mesh and the 0 written in
// the tests does not count as distance.
float HorizontalDistance(const Vector3f& a, const Vector3f& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(CrowdSimulationTest, BatchesFollowTheAgentAndWorkerCounts)
{
    struct Case
    {
        int agents;
        uint32_t workers;
        int batches;
    };
    // With 3 workers the cap is 4 x (3 + 1) = 16: 1000 agents would fill 1000 / 50 = 20 batches
    // and are held to 16, while 100 fill only 2. With 1 worker, 500 agents would fill 10 but are
    // held to 4 x 2 = 8. 49 agents, no agents or no workers give the single batch.
    for (const Case& c : {Case{49, 3, 1}, Case{100, 3, 2}, Case{1000, 3, 16}, Case{1000, 0, 1}, Case{500, 1, 8}, Case{0, 3, 1}})
        EXPECT_EQ(CrowdSimulation::GetCrowdBatchCount(c.agents, c.workers), c.batches) << c.agents << " " << c.workers;
}

TEST(CrowdSimulationTest, AFrameWithoutActiveAgentsSchedulesNothing)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.LastScheduledPasses(), 0);
    int32_t slot = AddWalker(crowd, Vector3f(2, 0, 2));
    crowd.Update(kFrame);
    // An agent without a target is still active, so all six per-agent passes are scheduled even
    // for one batch holding one idle agent.
    EXPECT_EQ(crowd.LastScheduledPasses(), 6);
    EXPECT_EQ(crowd.LastBatchCount(), 1);
    crowd.RemoveAgent(&slot);
    // RemoveAgent takes the slot by pointer and overwrites it with -1, so the caller is not left
    // holding the number of a freed slot.
    EXPECT_EQ(slot, -1);
    crowd.Update(kFrame);
    // The count belongs to the last update alone; if it added up over frames, the 6 from before
    // would still show here.
    EXPECT_EQ(crowd.LastScheduledPasses(), 0);
}

TEST(CrowdSimulationTest, AnAgentWalksToItsTargetAndStops)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    const int32_t slot = AddWalker(crowd, Vector3f(1.5f, 0, 1.5f));
    const Vector3f target(17.5f, 0, 15.5f);
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, target));
    // The request itself switches the state to Walking; no update has run yet at this point.
    EXPECT_EQ(crowd.Agent(slot).state, CrowdAgentState::Walking);
    // The way is about 21.3 long, some 6 seconds at speed 3.5, so 20 seconds leave ample time to
    // speed up, brake and come to rest.
    for (int frame = 0; frame < 30 * 20; ++frame)
        crowd.Update(kFrame);
    EXPECT_LT(HorizontalDistance(crowd.Agent(slot).position, target), 0.1f);
    EXPECT_LT(std::sqrt(Dot(crowd.Agent(slot).velocity, crowd.Agent(slot).velocity)), 0.01f);
}

TEST(CrowdSimulationTest, AStoppingDistanceBeyondTheRemainingDistanceStopsTheAgent)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    CrowdAgentParams params;
    params.stoppingDistance = 100.0f;
    const int32_t slot = AddWalker(crowd, Vector3f(1.5f, 0, 1.5f), params);
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(15.5f, 0, 1.5f)));
    for (int frame = 0; frame < 30; ++frame)
        crowd.Update(kFrame);
    // Corners show that the agent has a path and that steering looked along it. Without this
    // check, a zero speed could just as well mean that no path had been found.
    EXPECT_GT(crowd.Agent(slot).corners.count, 0);
    EXPECT_EQ(crowd.Agent(slot).desiredSpeed, 0.0f);
    EXPECT_LT(HorizontalDistance(crowd.Agent(slot).position, Vector3f(1.5f, 0, 1.5f)), 0.01f);
}

TEST(CrowdSimulationTest, TwoAgentsOnOneSpotArePushedToOppositeSides)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    CrowdAgentParams params;
    params.avoidanceQuality = 0;
    // Auto braking is missing from this flag set and from the later one, so braking cannot lower
    // the desired speed below the 3.5 that the expected push is worked out from.
    params.updateFlags = kCrowdAutoRepath;
    const int32_t first = AddWalker(crowd, Vector3f(2.5f, 0, 5.5f), params);
    const int32_t second = AddWalker(crowd, Vector3f(2.5f, 0, 5.5f), params);
    // Neighbours are gathered only with avoidance on; here both see each other through it.
    params.avoidanceQuality = 1;
    params.updateFlags = kCrowdObstacleAvoidance | kCrowdAutoRepath;
    crowd.UpdateAgentParameters(first, params);
    crowd.UpdateAgentParameters(second, params);
    ASSERT_TRUE(crowd.RequestMoveTarget(first, Vector3f(15.5f, 0, 5.5f)));
    ASSERT_TRUE(crowd.RequestMoveTarget(second, Vector3f(15.5f, 0, 5.5f)));
    crowd.Update(kFrame);
    // The first of the four rounds moves each sideways by 0.01 x the desired speed 3.5, in
    // opposite directions; each later round closes 0.7 of what is left of the radius sum 1.
    float apart = 2.0f * 0.01f * 3.5f;
    // Traced: 0.07, then 0.07 + 0.7 x 0.93 = 0.721, then about 0.916, then about 0.975. The two
    // end just short of the radius sum, not exactly on it.
    for (int round = 1; round < 4; ++round)
        apart += 0.7f * (1.0f - apart);
    // Both agents head along +x, so sideways is z, and the offset from the shared starting z is
    // the push alone.
    const float a = crowd.Agent(first).position.z - 5.5f;
    const float b = crowd.Agent(second).position.z - 5.5f;
    EXPECT_LT(a * b, 0.0f) << "pushed to opposite sides of their way";
    // The sign matters too: the first agent has to end on the lower z side and the second on the
    // higher one.
    EXPECT_NEAR(b - a, apart, 1e-4f);
    // Equal priorities share the push evenly, so the midpoint between the two stays at z 5.5.
    EXPECT_NEAR(a, -b, 1e-5f);
}

TEST(CrowdSimulationTest, OfTwoOverlappingAgentsOnlyTheLessImportantMoves)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    CrowdAgentParams important;
    important.priority = 90;
    CrowdAgentParams minor;
    minor.priority = 10;
    const int32_t big = AddWalker(crowd, Vector3f(5.5f, 0, 5.5f), important);
    // The centres are 0.4 apart with a radius sum of 1, so the two overlap from the start. Neither
    // gets a target, which leaves the collision step as the cause of any movement.
    const int32_t small = AddWalker(crowd, Vector3f(5.9f, 0, 5.5f), minor);
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.Agent(big).neighbourCount, 0) << "the important one does not list the other";
    EXPECT_EQ(crowd.Agent(small).neighbourCount, 1);
    EXPECT_FLOAT_EQ(crowd.Agent(big).position.x, 5.5f);
    // The push leads away from the other agent, which stands at the smaller x.
    EXPECT_GT(crowd.Agent(small).position.x, 5.9f);
}

TEST(CrowdSimulationTest, TheSecondAgentAtAConnectionWaitsAndATenLongCrossingTakesTenSeventhsOfASecond)
{
    // Two tiles of 10 x 10 with a gap of 10 between them, joined by one connection.
    std::vector<std::vector<uint8_t>> tiles;
    for (int tx : {0, 2})
    {
        NavTileGridDescription grid;
        grid.tileX = tx;
        grid.cellsX = 10;
        grid.cellsZ = 10;
        // The origin has to agree with the tile index: tile 2 starts at x 20, which leaves x 10 to
        // 20 empty.
        grid.originX = float(tx * 10);
        tiles.push_back(WriteNavMeshTile(grid));
    }
    CrowdOnGrid field(std::move(tiles), 10.0f);
    // The connection runs 10 units along x; that length is the distance the crossing time below is
    // worked out from.
    ASSERT_NE(field.Mesh().addConnection(GroundConnection(9.5f, 5.0f, 19.5f, 5.0f)), 0u);
    CrowdSimulation& crowd = field.Crowd();
    CrowdAgentParams params;
    params.avoidanceQuality = 0;
    params.updateFlags = kCrowdAutoTraverseOffMeshLink | kCrowdAutoRepath;
    const int32_t first = AddWalker(crowd, Vector3f(8.5f, 0, 5.0f), params);
    // The first agent starts 1 unit from the entry and this one about 1.41, so with equal
    // parameters the first gets there earlier and takes the connection.
    const int32_t second = AddWalker(crowd, Vector3f(8.5f, 0, 6.0f), params);
    ASSERT_TRUE(crowd.RequestMoveTarget(first, Vector3f(25.5f, 0, 5.0f)));
    ASSERT_TRUE(crowd.RequestMoveTarget(second, Vector3f(25.5f, 0, 6.0f)));

    int crossingFrames = 0;
    bool secondWaited = false;
    // The frame limit turns an agent that never enters the connection into a failed assertion
    // after 10 seconds instead of an endless loop.
    for (int frame = 0; frame < 300 && crowd.Agent(first).state != CrowdAgentState::OnOffMeshLink; ++frame)
        crowd.Update(kFrame);
    ASSERT_EQ(crowd.Agent(first).state, CrowdAgentState::OnOffMeshLink);
    while (crowd.Agent(first).state == CrowdAgentState::OnOffMeshLink && crossingFrames < 300)
    {
        crowd.Update(kFrame);
        ++crossingFrames;
        // The result is latched, because the second agent may be at the entry in only some of the
        // frames of the crossing.
        secondWaited = secondWaited || crowd.Agent(second).state == CrowdAgentState::AtOffMeshLinkEntry;
    }
    EXPECT_TRUE(secondWaited);
    // elapsed grows by 2 x 3.5 x dt from the entering frame on; the crossing ends once it
    // reaches 10.
    EXPECT_EQ(crossingFrames + 1, int(std::ceil(10.0f / (7.0f * kFrame))));
    EXPECT_NEAR(crowd.Agent(first).position.x, 19.5f, 0.5f);
}
} // namespace

namespace
{
// The wall fills z 50 to 51 up to x 60. The agents start below it and their goals lie above it,
// most of them behind the wall, so the crowd has to squeeze round the one open end.
TEST(CrowdSimulationTest, FortyAgentsRoundAWallReachTheirGoalsWithoutCrowdingOrCrossingIt)
{
    CrowdOnGrid walled(WriteWalledGrid(1), 100.0f);
    CrowdSimulation& crowd = walled.Crowd();
    CrowdAgentParams params;
    params.radius = 0.4f;
    std::vector<int32_t> slots;
    std::vector<Vector3f> goals;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 10; ++column)
        {
            slots.push_back(AddWalker(crowd, Vector3f(48.0f + 2.0f * float(column), 0, 42.0f + 2.0f * float(row)), params));
            goals.push_back(Vector3f(50.0f + 1.5f * float(column), 0, 53.0f + 1.5f * float(row)));
        }
    for (size_t k = 0; k < slots.size(); ++k)
        ASSERT_TRUE(crowd.RequestMoveTarget(slots[k], goals[k]));

    float closest = 1e9f;
    bool crossedTheWall = false;
    for (int frame = 0; frame < 30 * 30; ++frame)
    {
        crowd.Update(kFrame);
        for (size_t a = 0; a < slots.size(); ++a)
        {
            const Vector3f& p = crowd.Agent(slots[a]).position;
            // This stands before the skip of the first second, so the wall is checked in every
            // frame and the distances only from frame 30 on.
            crossedTheWall = crossedTheWall || (p.z > 50.0f && p.z < 51.0f && p.x < 60.0f);
            if (frame < 30)
                continue;
            // Starting at a + 1 looks at each pair once. The positions belong to the same frame,
            // because Update has finished before the loop starts.
            for (size_t b = a + 1; b < slots.size(); ++b)
                closest = std::min(closest, HorizontalDistance(p, crowd.Agent(slots[b]).position));
        }
    }
    EXPECT_FALSE(crossedTheWall);
    // Two radii of 0.4 touch at 0.8, so 0.64 lets a pair overlap by a fifth of that while squeezed
    // at the wall's end.
    EXPECT_GE(closest, 0.64f);
    for (size_t k = 0; k < slots.size(); ++k)
        EXPECT_LT(HorizontalDistance(crowd.Agent(slots[k]).position, goals[k]), 0.5f) << k;
}

TEST(CrowdSimulationTest, AWallReachedBetweenTwoCollectionsOfTheBoundaryIsTouched)
{
    // An agent walking along the wall towards its open end, then put 0.02 from the wall's face
    // (z 50) before it has gone a quarter of its boundary's range: the boundary is not collected
    // again, yet the wall is touched, so only velocities leaving it may be taken.
    CrowdOnGrid walled(WriteWalledGrid(1), 100.0f);
    CrowdSimulation& crowd = walled.Crowd();
    const int32_t slot = AddWalker(crowd, Vector3f(30.0f, 0, 49.0f));
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(70.0f, 0, 55.0f)));
    // The reference points into the crowd's vector of agents, so it shows fresh values after each
    // update. Adding an agent while it is held could reallocate the vector and leave it dangling.
    const CrowdAgent& agent = crowd.Agent(slot);
    int frame = 0;
    for (; frame < 120; ++frame)
    {
        crowd.Update(kFrame);
        const Vector3f center(agent.boundary.Center()[0], 0.0f, agent.boundary.Center()[2]);
        // The first second is left for speeding up. After that the loop stops at a frame where the
        // boundary's centre is within 0.3 of the agent, which leaves room for the warp before a
        // new collection is due.
        if (frame >= 30 && !agent.boundary.IsEmpty() && HorizontalDistance(center, agent.position) < 0.3f)
            break;
    }
    ASSERT_LT(frame, 120) << "no boundary collected next to the agent";
    ASSERT_GT(agent.boundary.Count(), 0);
    ASSERT_GT(agent.velocity.x, 3.0f);
    // Copied by value, since Center() returns a pointer into the live agent and a new collection
    // would change what it points at.
    const float center[3] = {agent.boundary.Center()[0], agent.boundary.Center()[1], agent.boundary.Center()[2]};
    // Only z changes; x stays, so the move towards the wall is all that is added to the distance
    // from the boundary's centre.
    crowd.WarpAgent(slot, Vector3f(agent.position.x, agent.position.y, 49.98f));
    crowd.Update(kFrame);
    EXPECT_EQ(agent.boundary.Center()[0], center[0]) << "the boundary was collected again";
    EXPECT_EQ(agent.boundary.Center()[2], center[2]);
    // The wall lies on the +z side, so a negative z velocity is one that leads away from it.
    EXPECT_LT(agent.newVelocity.z, -0.1f) << "the new velocity leaves the wall";
    EXPECT_LE(agent.position.z, 50.0f);
}
} // namespace

namespace
{
// 40 tiles of one cell in a row along x, each linked to the next.
CrowdOnGrid Corridor()
{
    std::vector<std::vector<uint8_t>> tiles;
    for (int x = 0; x < 40; ++x)
    {
        NavTileGridDescription grid;
        grid.tileX = x;
        grid.originX = float(x);
        // Sides 0 and 4 are the opposite sides facing along x; without portals on both,
        // neighbouring tiles would not link and no path could run down the row.
        grid.portalSides[0] = true;
        grid.portalSides[4] = true;
        tiles.push_back(WriteNavMeshTile(grid));
    }
    return CrowdOnGrid(std::move(tiles), 1.0f);
}

// An agent at the row's start with a path to its end (served in one frame).
int32_t WalkerAlongTheRow(CrowdSimulation& crowd)
{
    CrowdAgentParams params;
    params.avoidanceQuality = 0;
    // At this speed the agent stays in the first polygon for the length of the tests, so the path
    // keeps its 40 entries and its indices do not shift.
    params.maxSpeed = 0.01f;
    crowd.SetPathSearchBudget(100000);
    const int32_t slot = AddWalker(crowd, Vector3f(0.5f, 0, 0.5f), params);
    EXPECT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(39.5f, 0, 0.5f)));
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.Agent(slot).corridor.PathCount(), 40);
    return slot;
}

TEST(CrowdSimulationTest, ARequestToThePolygonAlreadyHeadedForOnlyMovesTheTarget)
{
    CrowdOnGrid row = Corridor();
    CrowdSimulation& crowd = row.Crowd();
    const int32_t slot = WalkerAlongTheRow(crowd);
    // 39.2 and 39.5 both fall in the last cell, so the polygon is the same and the corridor can
    // take the new target without a search.
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(39.2f, 0, 0.7f)));
    EXPECT_EQ(crowd.Agent(slot).requestState, PathRequestState::None);
    EXPECT_FLOAT_EQ(crowd.Agent(slot).corridor.Target()[0], 39.2f);
    EXPECT_EQ(crowd.Agent(slot).corridor.PathCount(), 40);
}

TEST(CrowdSimulationTest, ASecondRequestWhileSearchingCancelsTheSearchAndWaitsAtTheEnd)
{
    CrowdOnGrid row = Corridor();
    CrowdSimulation& crowd = row.Crowd();
    // Five iterations a frame cannot cover the 40 polygons to the first target, so that search is
    // still running after the update and the second request has not had its turn.
    crowd.SetPathSearchBudget(5);
    const int32_t first = AddWalker(crowd, Vector3f(0.5f, 0, 0.5f));
    const int32_t second = AddWalker(crowd, Vector3f(1.5f, 0, 0.5f));
    ASSERT_TRUE(crowd.RequestMoveTarget(first, Vector3f(39.5f, 0, 0.5f)));
    ASSERT_TRUE(crowd.RequestMoveTarget(second, Vector3f(30.5f, 0, 0.5f)));
    crowd.Update(kFrame);
    ASSERT_EQ(crowd.Agent(first).requestState, PathRequestState::Searching);
    EXPECT_EQ(crowd.Agent(second).requestState, PathRequestState::Queued);
    ASSERT_TRUE(crowd.RequestMoveTarget(first, Vector3f(20.5f, 0, 0.5f)));
    EXPECT_EQ(crowd.Agent(first).requestState, PathRequestState::Queued);
    // Had the first agent kept its place at the front of the queue, it would be the one searching
    // after this update.
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.Agent(second).requestState, PathRequestState::Searching) << "the other agent is served first now";
    EXPECT_EQ(crowd.Agent(first).requestState, PathRequestState::Queued);
}

TEST(CrowdSimulationTest, AnImpassablePolygonFiveAheadIsBridgedAndOneThirtyAheadWaits)
{
    CrowdOnGrid row = Corridor();
    CrowdSimulation& crowd = row.Crowd();
    const int32_t slot = WalkerAlongTheRow(crowd);
    // The refs are saved before the tiles are put in again, because a polygon put in again comes
    // back under a new ref.
    const PolyRef oldFifth = crowd.Agent(slot).corridor.Path()[5];
    const PolyRef oldThirtieth = crowd.Agent(slot).corridor.Path()[30];
    row.ReinsertTile(5, 5, 0);
    row.ReinsertTile(30, 30, 0);
    crowd.Update(kFrame);
    const PathCorridor& corridor = crowd.Agent(slot).corridor;
    // One polygon is swapped for one, so the length stays at 40 and the entries behind the repair
    // keep their places.
    ASSERT_EQ(corridor.PathCount(), 40);
    EXPECT_NE(corridor.Path()[5], oldFifth);
    EXPECT_TRUE(row.Mesh().isValidRef(corridor.Path()[5]));
    EXPECT_EQ(corridor.Path()[30], oldThirtieth) << "not looked at beyond the first 8";
    EXPECT_EQ(crowd.Agent(slot).requestState, PathRequestState::None) << "no full replan";
}
} // namespace

namespace
{
TEST(CrowdSimulationTest, AStalePartialCorridorReplansWhenItsEndIsReached)
{
    // Two rows of ten cells that nothing joins: a target on the far row gives a partial path
    // to the near row's end.
    NavTileGridDescription grid;
    grid.cellsX = 10;
    grid.cellsZ = 6;
    // Cells are numbered x + z x 10, so this takes out rows 1 to 4 and leaves row 0, where the
    // agent starts, and row 5, where the target lies.
    for (int z = 1; z <= 4; ++z)
        for (int x = 0; x < 10; ++x)
            grid.removedCells.push_back(x + z * 10);
    std::vector<std::vector<uint8_t>> tiles = {WriteNavMeshTile(grid)};
    CrowdOnGrid rows(std::move(tiles), 16.0f);
    CrowdSimulation& crowd = rows.Crowd();
    CrowdAgentParams params;
    params.avoidanceQuality = 0;
    const int32_t slot = AddWalker(crowd, Vector3f(0.5f, 0, 0.5f), params);
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(9.5f, 0, 5.5f)));
    crowd.Update(kFrame);
    const PathCorridor& corridor = crowd.Agent(slot).corridor;
    ASSERT_TRUE(corridor.IsPartial());
    const int32_t madeAt = corridor.MeshVersion();
    ASSERT_NE(madeAt, 0);

    // Half way along, the mesh's connections change: the corridor goes stale but is kept.
    for (int frame = 0; frame < 40; ++frame)
        crowd.Update(kFrame);
    // 40 frames at 3.5 cover at most about 4.7 units, so the agent is still well short of the
    // row's end when the mesh changes.
    ASSERT_LT(crowd.Agent(slot).position.x, 8.0f);
    // Both ends lie on the far row, so the two rows stay apart and the path can only be partial
    // again; what changes for the agent is the mesh's counter.
    ASSERT_NE(rows.Mesh().addConnection(GroundConnection(0.5f, 5.5f, 3.5f, 5.5f)), 0u);
    ASSERT_TRUE(corridor.IsStale());
    crowd.Update(kFrame);
    EXPECT_EQ(corridor.MeshVersion(), madeAt);

    // Near its end it asks again, and the new path carries the new counter.
    for (int frame = 0; frame < 150 && corridor.MeshVersion() == madeAt; ++frame)
        crowd.Update(kFrame);
    EXPECT_EQ(corridor.MeshVersion(), rows.Mesh().connectionChangeCounter());
    EXPECT_GT(crowd.Agent(slot).position.x, 8.5f);
}
} // namespace

namespace
{
TEST(CrowdSimulationTest, AutoBrakingHalfAMetreFromTheGoalAtFullSpeedSlowsTo3255)
{
    CrowdOnGrid field = OpenField();
    CrowdSimulation& crowd = field.Crowd();
    CrowdAgentParams params;
    params.avoidanceQuality = 0;
    params.radius = 0.5f;
    params.maxSpeed = 3.5f;
    // At 1000 a single 0.02 step allows a change of 20, so full speed is reached at once; the
    // default of 8 would give at most 0.8 in these five frames.
    params.maxAcceleration = 1000.0f;
    const int32_t slot = AddWalker(crowd, Vector3f(1.5f, 0, 5.5f), params);
    ASSERT_TRUE(crowd.RequestMoveTarget(slot, Vector3f(18.5f, 0, 5.5f)));
    for (int frame = 0; frame < 5; ++frame)
        crowd.Update(0.02f);
    ASSERT_NEAR(std::sqrt(Dot(crowd.Agent(slot).velocity, crowd.Agent(slot).velocity)), 3.5f, 1e-4f);

    // At full speed, put half a metre before the goal: range 2 x 0.5 = 1, so it brakes to
    // 3.5 - 0.02 x 3.5^2 / (2 x 0.5).
    crowd.WarpAgent(slot, Vector3f(18.0f, 0, 5.5f));
    crowd.Update(0.02f);
    // 3.5^2 / 1 = 12.25 is the constant deceleration that stops 3.5 within half a metre, and one
    // step of 0.02 takes off 0.245.
    EXPECT_NEAR(crowd.Agent(slot).desiredSpeed, 3.255f, 1e-4f);
    EXPECT_NE(crowd.Agent(slot).flags & kAgentBraking, 0);
}
} // namespace
