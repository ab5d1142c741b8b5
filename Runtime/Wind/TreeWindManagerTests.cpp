/*
 * Plays the engine and a tree renderer for the process-wide wind manager: the tests place wind
 * zones, move time with Update and ask for a tree's wind with Query. A query returns a wind and
 * flags it, and the next Update advances what was flagged, so a change in the zones reaches a
 * shared wind one frame later. The expected numbers therefore depend on the order of these calls
 * and on their time steps. The sheet tests leave the frame loop out and check the float layouts
 * written into the property sheets.
 */
#include "Runtime/Wind/TreeWindManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Wind/TreeWindTestSupport.h"
#include "Testing/FakeMachineClock.h"

namespace
{
const AABB kTreeBox{Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)};
// About 103 units from the spherical zone that one test puts at x -3 with radius 10, so this tree
// stays out of its reach.
const AABB kFarTreeBox{Vector3f(100.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)};

// One tree as a tree renderer keeps it.
struct Tree
{
    TreeWindAccumulator accumulator;
    // Passed to the manager by reference: a query fills it while a spherical zone reaches the tree
    // and sets it back to null when the local wind is released.
    LocalTreeWind* local = nullptr;
    AABB box = kTreeBox;
};

class TreeWindManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Asset = CreateObject<TreeWindAsset>(kMemBaseObject);
        // Every oscillator runs at speed 1 at any strength.
        for (auto& row : m_Asset->m_Wind.m_sParams.m_afOscillation)
            for (float& point : row)
                point = 1.0f;
        // With a response of 1 a strength change of a lasts a + 0.5 * (1 - a) seconds: a change of
        // 0.5 takes 0.75 s, which is three of the frames run below.
        m_Asset->m_Wind.m_sParams.m_fStrengthResponse = 1.0f;
        m_Asset->m_Wind.m_sParams.m_fDirectionResponse = 1.0f;
        // Comes last so that the asset wakes with its parameters in place; from here on the
        // manager is expected to hold one shared wind.
        m_Asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    TreeWind* Query(Tree& tree) { return Manager().UpdateTreeWind(tree.accumulator, tree.local, tree.box, *m_Asset); }
    static TreeWindManager& Manager() { return GetTreeWindManager(); }
    // Frames of 0.25 s until the predicate holds; false when it never does within the count.
    template <class Predicate>
    bool RunFrames(Tree& tree, int32_t count, Predicate done)
    {
        // Update has to come before the query in each frame: it uses up the flag left by the
        // previous query, and the new query sets it again. A frame without a query would leave the
        // wind where it is. The time is kept in the fixture, so a later run goes on from the frame
        // at which this one stopped.
        for (int32_t i = 0; i < count; ++i)
        {
            m_Time += 0.25f;
            Manager().Update(m_Time);
            if (done(Query(tree)))
                return true;
        }
        return false;
    }
    static int32_t Id(const char* name) { return PropertyNameToId(name); }

    TreeWindEnvironment m_Environment;
    // Never deleted here: the environment's destructor destroys the live objects before it cleans
    // up the manager.
    TreeWindAsset* m_Asset = nullptr;
    float m_Time = 0.0f;
};
} // namespace

TEST_F(TreeWindManagerTest, StartUpInstallsTheFrameHook)
{
    EXPECT_EQ(GetPlayerLoopHooks().TreeWindUpdate, &TreeWindManager::UpdateHook);
    EXPECT_EQ(Manager().GetSharedWindCount(), 1u);
}

TEST_F(TreeWindManagerTest, WithoutZonesNoTreeHasWind)
{
    Tree tree;
    // A leftover time, to show that a query without wind clears the tree's accumulator.
    tree.accumulator.times[3] = 5.0f;
    EXPECT_EQ(Query(tree), nullptr);
    EXPECT_EQ(tree.accumulator.times[3], 0.0f);
    EXPECT_FALSE(Manager().IsSharedWindFlagged(m_Asset->m_Wind));
    // The wind is not flagged, yet its time must move: steps are measured from the last recorded
    // time, so a later advance would otherwise count the idle second as well.
    Manager().Update(1.0f);
    EXPECT_EQ(Query(tree), nullptr);
    // The frame without a query only moved the wind's time along.
    EXPECT_EQ(m_Asset->m_Wind.m_LastTime, 1.0);

    ShaderPropertySheet sheet(kMemShader);
    SetupTreeWindProperties(sheet, false);
    // One float for the enabled flag and 15 vectors of 4 floats, at 4 bytes each.
    ASSERT_EQ(sheet.GetValueSize(), 61u * 4u);
    // A stray value that the fill has to clear. It can do so because the set-up alone does not
    // leave the hash by which an empty sheet is recognised.
    sheet.GetValuesForWriting()[8] = 1;
    FillTreeWindProperties(sheet, false, nullptr, tree.accumulator);
    EXPECT_EQ(sheet.GetFloat(sheet.FindFloat(Id("_WindEnabled"))), 0.0f);
    EXPECT_EQ(sheet.GetHash(), Manager().GetEmptyLayoutHash(false));
    for (int32_t i = 0; i < 61; ++i)
        EXPECT_EQ(sheet.GetFloat(i * 4), 0.0f) << i;
    // Recognised by its hash: an empty sheet is not written again.
    sheet.GetValuesForWriting()[8] = 1;
    // Writing through the pointer leaves the stored hash as it was, so the fill takes the sheet
    // for empty and the 1 survives. Code that writes values directly must renew the hash itself.
    FillTreeWindProperties(sheet, false, nullptr, tree.accumulator);
    EXPECT_EQ(sheet.GetValuesForWriting()[8], 1);
}

TEST_F(TreeWindManagerTest, ADirectionalZoneDrivesTheSharedWind)
{
    Tree tree;
    // Sums the zones for wind time 0 while there are none. That sum is kept for the whole wind
    // time, so the zone made next shows up after the following Update.
    EXPECT_EQ(Query(tree), nullptr);
    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    zone.SetWindMain(0.5f);
    m_Time = 1.0f;
    Manager().Update(m_Time);
    // The first query sees the zone and flags the wind, which still shows its last advance.
    TreeWind* wind = Query(tree);
    ASSERT_EQ(wind, &m_Asset->m_Wind);
    EXPECT_TRUE(Manager().IsSharedWindFlagged(*wind));
    // Index 3 is the strength, still 0 because no advance has run with the new target yet.
    EXPECT_EQ(wind->GetShaderValues()[3], 0.0f);
    EXPECT_EQ(Manager().GetDirectionalWind(), Vector3f(0.0f, 0.0f, 0.5f));

    m_Time = 1.25f;
    Manager().Update(m_Time);
    // The update has used up the flag; without another query the next frame would not advance this
    // wind.
    EXPECT_FALSE(Manager().IsSharedWindFlagged(*wind));
    // The zone sum (0, 0, 0.5) is split into a unit direction and its length as the strength.
    EXPECT_EQ(wind->m_TargetDirection, Vector3f(0, 0, 1));
    EXPECT_EQ(wind->m_TargetStrength, 0.5f);
    EXPECT_EQ(wind->m_LastTime, 1.25);
    // The quarter turn from the initial +x and the strength change of 0.5 take 0.75 s each, so 40
    // frames (10 s) are ample. The pointer is tested first because a query may return null.
    ASSERT_TRUE(RunFrames(tree, 40, [](TreeWind* w) { return w && !w->IsChanging(); }));
    EXPECT_EQ(wind->GetShaderValues()[3], 0.5f);
    EXPECT_NEAR(wind->GetShaderValues()[2], 1.0f, 1e-6f);

    // Removed: retargeted to calm with the direction kept, used while it settles.
    zone.SetEnabled(false);
    // This frame's update still sums the zones as the frame began; the query after it sees none.
    m_Time += 0.25f;
    // Works with the sum kept from the previous wind time, still 0.5; the query after it sums
    // again at the new time and gets zero.
    Manager().Update(m_Time);
    ASSERT_NE(Query(tree), nullptr);
    EXPECT_EQ(Manager().GetDirectionalWind(), Vector3f::zero);
    m_Time += 0.25f;
    Manager().Update(m_Time);
    EXPECT_EQ(wind->m_TargetStrength, 0.0f);
    // A zero sum has no direction to offer, so the old one stays and the wind dies down without
    // turning.
    EXPECT_EQ(wind->m_TargetDirection, Vector3f(0, 0, 1));
    EXPECT_TRUE(wind->IsChanging());
    // The zones add up to nothing, but the wind is handed out until its transition ends, so the
    // tree does not stop with a jerk.
    EXPECT_NE(Query(tree), nullptr);
    EXPECT_NE(tree.accumulator.times[0], 0.0f);
    ASSERT_TRUE(RunFrames(tree, 40, [](TreeWind* w) { return w == nullptr; }));
    EXPECT_FALSE(m_Asset->m_Wind.IsChanging());
    // The query that returned null also cleared the accumulator, so the next wind starts this
    // tree's oscillators from 0.
    EXPECT_EQ(tree.accumulator.lastTime, 0.0f);
    EXPECT_EQ(tree.accumulator.times[0], 0.0f);
}

TEST_F(TreeWindManagerTest, ASphericalZoneGivesOneTreeAWindOfItsOwn)
{
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero).SetWindMain(0.25f);
    WindZone& sphere = TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f(-3.0f, 3.0f, 0.0f));
    sphere.SetRadius(10.0f);
    Tree reached;
    Tree far;
    far.box = kFarTreeBox;

    TreeWind* local = Query(reached);
    // Both trees share one asset, but the sphere misses this one, so it gets the shared wind and
    // its slot stays empty.
    TreeWind* shared = Query(far);
    ASSERT_NE(reached.local, nullptr);
    EXPECT_EQ(local, &reached.local->wind);
    EXPECT_EQ(shared, &m_Asset->m_Wind);
    EXPECT_EQ(far.local, nullptr);
    EXPECT_EQ(Manager().GetLocalWindCount(), 1u);
    EXPECT_EQ(reached.local->box, kTreeBox);
    // The target is G + L: the directional (0, 0, 0.25) plus 1 along the sphere's direction.
    const Vector3f spherical = Normalize(Vector3f(3.0f, 0.0f, 0.0f));
    // The sum is (1, 0, 0.25): length about 1.031, direction about (0.970, 0, 0.243).
    const Vector3f sum = Vector3f(0.0f, 0.0f, 0.25f) + spherical;
    EXPECT_NEAR(local->m_TargetStrength, Magnitude(sum), 1e-6f);
    EXPECT_NEAR(local->m_TargetDirection.x, sum.x / Magnitude(sum), 1e-6f);
    EXPECT_NEAR(local->m_TargetDirection.z, sum.z / Magnitude(sum), 1e-6f);
    // The local wind copies the asset's parameters.
    EXPECT_EQ(local->m_sParams.m_fStrengthResponse, 1.0f);

    sphere.SetEnabled(false);
    // Without the sphere the local wind heads for the directional wind and goes back to the pool
    // once it has settled, which empties the slot.
    ASSERT_TRUE(RunFrames(reached, 80, [&](TreeWind*) { return reached.local == nullptr; }));
    EXPECT_EQ(Manager().GetLocalWindCount(), 0u);
    // The directional zone still blows, so the tree falls back to the shared wind and not to null.
    EXPECT_EQ(Query(reached), &m_Asset->m_Wind);
    EXPECT_EQ(Query(far), &m_Asset->m_Wind);
}

TEST_F(TreeWindManagerTest, ALocalWindSettlesBackToTheDirectionalWind)
{
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero).SetWindMain(0.5f);
    WindZone& sphere = TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f(0.0f, 3.0f, -2.0f));
    Tree tree;
    ASSERT_NE(Query(tree), nullptr);
    ASSERT_NE(tree.local, nullptr);
    // Read below only while the tree's slot is filled: after the release the block belongs to the
    // pool again and this pointer is stale.
    LocalTreeWind* local = tree.local;
    sphere.SetEnabled(false);
    bool sawRetarget = false;
    const bool released = RunFrames(tree, 80, [&](TreeWind*) {
        if (tree.local)
        {
            const Vector3f target = local->wind.m_TargetDirection * local->wind.m_TargetStrength;
            // Latched, since the slot is already empty in the last frame. The limit is on the
            // squared distance: 1e-10 stands for 1e-5 per unit of wind.
            sawRetarget = sawRetarget || SqrMagnitude(target - Vector3f(0.0f, 0.0f, 0.5f)) <= 1e-10f;
        }
        return tree.local == nullptr;
    });
    ASSERT_TRUE(released);
    EXPECT_TRUE(sawRetarget);
    EXPECT_EQ(Manager().GetLocalWindCount(), 0u);
    // Releasing an empty slot does nothing.
    Manager().ReleaseLocalWind(nullptr);
}

TEST_F(TreeWindManagerTest, TwoQueriesInOneFrameAccumulateOnce)
{
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    Tree tree;
    // Flags the wind at time 0. Without this query the first update would just move the wind's
    // time, and the step of 1 s would be missing from the sum.
    Query(tree);
    Manager().Update(1.0f);
    Query(tree);
    Manager().Update(1.5f);
    ASSERT_NE(Query(tree), nullptr);
    // Steps of 1 s (from the registration at 0) and 0.5 s at speed 1.
    const float once = tree.accumulator.times[kTreeWindOscLeaf1Twitch];
    EXPECT_EQ(once, 1.5f);
    // Same wind time as the query before, so the accumulator's lastTime keeps the steps from being
    // added twice.
    Query(tree);
    EXPECT_EQ(tree.accumulator.times[kTreeWindOscLeaf1Twitch], once);
    EXPECT_EQ(tree.accumulator.lastTime, 1.5f);
}

TEST_F(TreeWindManagerTest, SheetsInBothLayouts)
{
    TreeWind wind;
    for (int32_t i = 0; i < kTreeWindShaderValueCount; ++i)
        wind.m_ShaderValues[i] = float(i) + 100.0f;
    TreeWindAccumulator accumulator;
    for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
        accumulator.times[k] = float(k) + 0.5f;

    ShaderPropertySheet full(kMemShader);
    SetupTreeWindProperties(full, false);
    FillTreeWindProperties(full, false, &wind, accumulator);
    ASSERT_EQ(full.GetValueSize(), 61u * 4u);
    EXPECT_EQ(full.GetFloat(full.FindFloat(Id("_WindEnabled"))), 1.0f);
    EXPECT_EQ(full.FindVector(Id("_ST_WindVector")), 4);
    // The last of the 15 vectors: 4 bytes for the flag plus 14 vectors of 16 bytes, offset 228.
    EXPECT_EQ(full.FindVector(Id("_ST_WindFrondRipple")), 4 + 14 * 16);
    // The table indices that hold oscillator times, in oscillator order. The fill puts the tree's
    // own times there instead of the wind's: index 8 belongs to oscillator 1 and must read 1.5.
    const int32_t timeIndices[kTreeWindOscillatorCount] = {4, 8, 10, 32, 36, 42, 44, 48, 54, 56};
    for (int32_t i = 0; i < kTreeWindShaderValueCount; ++i)
    {
        float expected = float(i) + 100.0f;
        for (int32_t k = 0; k < kTreeWindOscillatorCount; ++k)
            if (timeIndices[k] == i)
                expected = accumulator.times[k];
        // The enabled flag comes first, so table index i sits one float further on.
        EXPECT_EQ(full.GetFloat((i + 1) * 4), expected) << i;
    }
    const int32_t fullHash = full.GetHash();
    // Computing the hash afresh must change nothing: the fill has already stored the hash of what
    // it wrote.
    full.ComputeHash();
    EXPECT_EQ(full.GetHash(), fullHash);

    ShaderPropertySheet billboard(kMemShader);
    SetupTreeWindProperties(billboard, true);
    FillTreeWindProperties(billboard, true, &wind, accumulator);
    ASSERT_EQ(billboard.GetValueSize(), 13u * 4u);
    // The flag, then table indices 0 to 7 and 24 to 27. Index 4, the global oscillator time, is 0
    // here although the tree's time is 0.5.
    const float expectedBillboard[13] = {1, 100, 101, 102, 103, 0, 105, 106, 107, 124, 125, 126, 127};
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(billboard.GetFloat(i * 4), expectedBillboard[i]) << i;
    EXPECT_EQ(billboard.FindVector(Id("_ST_WindBranchAdherences")), 36);

    ShaderPropertySheet copied(kMemShader);
    copied.SetFloat(Id("_Other"), 3.0f);
    CopyTreeWindPropertiesForBillboard(copied, full);
    ASSERT_EQ(copied.GetValueSize(), 13u * 4u);
    EXPECT_FALSE(copied.HasProperty(Id("_Other")));
    for (int32_t i = 0; i < 13; ++i)
    {
        // Floats 0 to 8 keep their place apart from the cleared time at 5. The adherences move
        // down by 16: billboard float 9 comes from full float 25, which is table index 24.
        const float expected = i == 5 ? 0.0f : i < 9 ? full.GetFloat(i * 4) : full.GetFloat((i + 16) * 4);
        EXPECT_EQ(copied.GetFloat(i * 4), expected) << i;
    }

    // Without a wind the billboard layout is zero-filled too.
    FillTreeWindProperties(billboard, true, nullptr, accumulator);
    EXPECT_EQ(billboard.GetHash(), Manager().GetEmptyLayoutHash(true));
    EXPECT_EQ(billboard.GetFloat(0), 0.0f);
}

TEST_F(TreeWindManagerTest, SheetsOfAnotherLayoutAreNeverWrittenPast)
{
    TreeWind wind;
    wind.Advance(true, 0.0);
    const TreeWindAccumulator accumulator;
    ShaderPropertySheet bare(kMemShader);
    bare.SetFloat(Id("_Other"), 3.0f);
    // The sheet holds a single float of another property, so the fill must set up the layout
    // before it writes 61 floats.
    FillTreeWindProperties(bare, false, &wind, accumulator);
    ASSERT_EQ(bare.GetValueSize(), 61u * 4u);
    EXPECT_EQ(bare.GetFloat(0), 1.0f);
    EXPECT_FALSE(bare.HasProperty(Id("_Other")));

    ShaderPropertySheet empty(kMemShader);
    ShaderPropertySheet billboard(kMemShader);
    // The source has no values to copy; the target still gets its 13 floats, with the enabled flag
    // 0.
    CopyTreeWindPropertiesForBillboard(billboard, empty);
    ASSERT_EQ(billboard.GetValueSize(), 13u * 4u);
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(billboard.GetFloat(i * 4), 0.0f) << i;
}

TEST_F(TreeWindManagerTest, TheFrameHookAndTheZoneForceReadTheTimeManager)
{
    FakeClock clock(10.0);
    FakeMachineClock machineClock(clock);
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    SetManagerAt(kTimeManagerSlot, time);
    time->ResetTime(true);
    time->Update();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        clock.Advance(0.25);
        time->Update();
    }
    // Starts the scene time afresh while the current time runs on; the 0.1 s that follow make both
    // positive and different, which the checks below need in order to tell them apart.
    time->RestartAfterSceneLoad();
    time->Update();
    clock.Advance(0.1);
    time->Update();
    ASSERT_GT(time->GetCurTime(), 0.0);
    ASSERT_GT(time->GetTimeSinceLevelLoad(), 0.0);
    ASSERT_LT(time->GetTimeSinceLevelLoad(), time->GetCurTime());

    GetPlayerLoopHooks().TreeWindUpdate();
    EXPECT_EQ(Manager().GetWindTime(), float(time->GetCurTime()));
    // The wind time is a float, so the asset's double holds the rounded value and may differ from
    // the time manager's own double.
    EXPECT_EQ(m_Asset->m_Wind.m_LastTime, double(float(time->GetCurTime())));

    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    // Makes the force vary with time, so that the two clocks give different forces.
    zone.SetWindPulseFrequency(3.0f);
    const AABB box{Vector3f(1.0f, 0.0f, 2.0f), Vector3f(1, 1, 1)};
    // Without a time argument the force uses the time since the scene was loaded, not the current
    // time that drives the wind.
    const Vector4f force = ComputeWindZonesForce(*GetWindZoneList(), box);
    EXPECT_EQ(force, ComputeWindZonesForce(*GetWindZoneList(), box, float(time->GetTimeSinceLevelLoad())));
    EXPECT_NE(force, ComputeWindZonesForce(*GetWindZoneList(), box, float(time->GetCurTime())));
    // The time manager dies with the environment's live objects, so the slot must not keep
    // pointing at it.
    SetManagerAt(kTimeManagerSlot, nullptr);
}
