/*
 * Checks the 2D settings through their effects: layer queries, stored data of both versions,
 * clamping, the tuning record, logged warnings and a live Box2D world. Most tests fill a
 * StoredSettings2D and pass it to Load, which reads, checks consistency and awakes in that order.
 * Those that call ReadCheckedFromStoredLayout directly look at the read alone. The fixture
 * supplies a freshly reset m_Settings in the manager slot, so a test states just the values that
 * differ from the defaults.
 */
#include <cmath>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Testing/LogCapture.h"

namespace
{
using Physics2DSettingsTest = Physics2DTest;

} // namespace

// Relies on the Reset in the fixture's SetUp: the member initialisers leave the matrix empty, and
// Reset fills it. The loops ask all 1024 ordered pairs.
TEST_F(Physics2DSettingsTest, AfterResetEveryLayerCollidesWithEveryLayer)
{
    for (int32_t a = 0; a < 32; ++a)
        for (int32_t b = 0; b < 32; ++b)
            ASSERT_FALSE(m_Settings->GetIgnoreLayerCollision(a, b)) << a << " " << b;
}

TEST_F(Physics2DSettingsTest, ALayerOutsideTheRangeIsReportedAndNotIgnored)
{
    // Each case has one bad layer, so both arguments are tried just below and just above the
    // range.
    const std::pair<int32_t, int32_t> cases[] = {{32, 0}, {-1, 5}, {0, 32}, {5, -1}};
    for (const auto& [a, b] : cases)
    {
        // A new capture for each case keeps the expected count at one.
        LogCapture capture;
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(a, b));
        EXPECT_EQ(capture.CountMessage("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 1u)
            << a << " " << b;
    }
}

TEST_F(Physics2DSettingsTest, OnlyTheRowOfTheFirstLayerIsRead)
{
    StoredSettings2D stored;
    // Leaves row 3 as 0xFFFFFFDF and row 5 untouched, so the matrix is deliberately asymmetric.
    stored.matrix[3] &= ~(1u << 5);
    Load(*m_Settings, stored);
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(5, 3));
}

TEST_F(Physics2DSettingsTest, RowsAShortStoredMatrixLacksCollideWithEveryLayer)
{
    StoredSettings2D stored;
    // Rows 0 and 1 exist and ignore every layer; row 2 is the first one past the end. The zeros
    // make a present row answer true and an absent one false, which tells the two paths apart.
    stored.matrix = {0u, 0u};
    Load(*m_Settings, stored);
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(1, 7));
    for (int32_t layer = 0; layer < 32; ++layer)
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(2, layer)) << layer;
}

TEST_F(Physics2DSettingsTest, TheQueryFlagsKeepTheirOldNamesInVersionOneOnly)
{
    for (const int32_t version : {1, 2})
    {
        StoredSettings2D stored;
        stored.version = version;
        // Both flags default to true, so a name that failed to match would leave true behind and
        // fail the test.
        stored.queriesHitTriggers = false;
        stored.queriesStartInColliders = false;
        // A separate object for each version, so that a value read in the first round cannot hide
        // a miss in the second.
        Physics2DSettings* read = CreateObject<Physics2DSettings>(kMemManager);
        read->Reset();
        ReadCheckedFromStoredLayout(*read, stored);
        EXPECT_FALSE(read->GetQueriesHitTriggers()) << version;
        EXPECT_FALSE(read->GetQueriesStartInColliders()) << version;
        // This object never enters the manager slot, so the fixture's TearDown does not destroy
        // it.
        Object::DestroySingle(read);
    }
}

TEST_F(Physics2DSettingsTest, TheOldRaycastsNameIsNotReadFromVersionTwoData)
{
    // Version 2 data whose flags sit under the old names: the current names are absent, the values stay.
    StoredSettings2D stored;
    stored.raycastsNames = true;
    stored.queriesHitTriggers = false;
    stored.queriesStartInColliders = false;
    // Reset left both flags true in m_Settings, so true afterwards shows that the stored false
    // values were not picked up.
    ReadCheckedFromStoredLayout(*m_Settings, stored);
    EXPECT_TRUE(m_Settings->GetQueriesHitTriggers());
    EXPECT_TRUE(m_Settings->GetQueriesStartInColliders());
}

// The rename comes from the registry entry made in InitializeClass, not from Transfer, so it works
// here because the fixture's environment initialises the class.
TEST_F(Physics2DSettingsTest, TheDeleteStopsCallbacksNameLoadsIntoChangeStopsCallbacks)
{
    StoredSettings2D stored;
    stored.changeStopsName = "m_DeleteStopsCallbacks";
    // The opposite of the default, so an unmatched name would show.
    stored.changeStopsCallbacks = true;
    Load(*m_Settings, stored);
    EXPECT_TRUE(m_Settings->GetChangeStopsCallbacks());
}

TEST_F(Physics2DSettingsTest, TheConsistencyCheckBringsStoredValuesIntoRange)
{
    struct Case
    {
        int32_t velocityIterations;
        float penalty;
        float timeToSleep;
        int32_t expectedIterations;
        float expectedPenalty;
        float expectedTimeToSleep;
    };
    // The rows cover values at or beyond a limit in both directions and one row already in range.
    // In the first, 0 iterations rise to 1, a penalty of 5 falls to 1 and a time of 0 rises to
    // 0.0001.
    const Case cases[] = {
        {0, 5.0f, 0.0f, 1, 1.0f, 0.0001f},
        {-4, 0.0f, 2000000.0f, 1, 0.0001f, 1000000.0f},
        {12, 0.5f, 0.7f, 12, 0.5f, 0.7f},
    };
    // None of the three times to sleep ends at the default 0.5, so each load logs a warning; the
    // capture takes them and nothing is asserted about them.
    LogCapture capture;
    for (const Case& c : cases)
    {
        StoredSettings2D stored;
        stored.velocityIterations = c.velocityIterations;
        stored.positionIterations = c.velocityIterations;
        // Indices follow the name table in StoredSettings2D: 5 is m_MinPenetrationForPenalty and 8
        // is m_TimeToSleep.
        stored.tuning[5] = c.penalty;
        stored.tuning[8] = c.timeToSleep;
        Load(*m_Settings, stored);
        EXPECT_EQ(m_Settings->GetVelocityIterations(), c.expectedIterations);
        EXPECT_EQ(m_Settings->GetPositionIterations(), c.expectedIterations);
        EXPECT_FLOAT_EQ(m_Settings->GetMinPenetrationForPenalty(), c.expectedPenalty);
        EXPECT_FLOAT_EQ(m_Settings->GetTimeToSleep(), c.expectedTimeToSleep);
        // The record holds the clamped value, which shows that the consistency check ran before
        // the tuning was written.
        EXPECT_FLOAT_EQ(GetBox2DTuning().polygonRadius, c.expectedPenalty);
    }
}

TEST_F(Physics2DSettingsTest, TheTuningRecordTakesRadiansAndTheSquaresOfThePerStepLimits)
{
    StoredSettings2D stored;
    // Index 0 is m_VelocityThreshold, which is copied without conversion; the other expectations
    // come from the defaults.
    stored.tuning[0] = 2.0f;
    Load(*m_Settings, stored);
    const Box2DTuning& tuning = GetBox2DTuning();
    EXPECT_FLOAT_EQ(tuning.velocityThreshold, 2.0f);
    // 8 degrees in radians. Likewise 360 degrees give 6.2832, whose square is 39.478, and 2
    // degrees give 0.0349; the translation limit of 100 squares to 10000.
    EXPECT_NEAR(tuning.maxAngularCorrection, 0.1396f, 0.0001f);
    EXPECT_NEAR(tuning.maxRotation, 6.2832f, 0.0001f);
    EXPECT_NEAR(tuning.maxRotationSquared, 39.478f, 0.001f);
    EXPECT_FLOAT_EQ(tuning.maxTranslationSquared, 10000.0f);
    EXPECT_NEAR(tuning.angularSleepTolerance, 0.0349f, 0.0001f);
}

TEST_F(Physics2DSettingsTest, AValueTheSolverCannotTakeIsReportedByName)
{
    StoredSettings2D stored;
    // m_TimeToSleep is the one value off its default, so exactly one warning is due.
    stored.tuning[8] = 0.8f;
    LogCapture capture;
    Load(*m_Settings, stored);
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    // An assertion rather than an expectation, because the next lines index the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("m_TimeToSleep"), std::string::npos);
    EXPECT_EQ(messages[0].type, kLogTypeWarning);
    // Clearing first makes the final check cover just the Reset, whose defaults must warn about
    // nothing.
    capture.Clear();
    m_Settings->Reset();
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST_F(Physics2DSettingsTest, LoadedGravityWakesSleepingDynamicBodiesWithAGravityScale)
{
    struct Case
    {
        Vector2f gravity;
        bool wakes;
    };
    // The zero-gravity case is the counterpart: the world still takes the value, but the sleeper
    // is left asleep.
    for (const Case& c : {Case{{0.0f, -20.0f}, true}, Case{{0.0f, 0.0f}, false}})
    {
        b2World& world = *GetWorld2D();
        Box2DLayer::BodyDefinition sleeping;
        sleeping.awake = false;
        b2Body* scaled = Box2DLayer::CreateBody(world, sleeping);
        // The same definition is reused, so the second body also starts asleep and differs in its
        // gravity scale alone.
        sleeping.gravityScale = 0.0f;
        b2Body* unscaled = Box2DLayer::CreateBody(world, sleeping);
        StoredSettings2D stored;
        stored.gravity = c.gravity;
        Load(*m_Settings, stored);
        EXPECT_EQ(Box2DLayer::GetGravity(world).y, c.gravity.y);
        EXPECT_EQ(Box2DLayer::IsAwake(*scaled), c.wakes);
        EXPECT_FALSE(Box2DLayer::IsAwake(*unscaled));
        // Removed in each round, so the next case starts without these two bodies.
        Box2DLayer::DestroyBody(world, scaled);
        Box2DLayer::DestroyBody(world, unscaled);
    }
}

TEST_F(Physics2DSettingsTest, AnEmptyWorldIsMadeAgainWithTheConfiguredGravityAfterAnUnload)
{
    StoredSettings2D stored;
    stored.gravity = Vector2f(1.0f, -3.0f);
    Load(*m_Settings, stored);
    b2World* before = GetWorld2D();
    // Zeroed behind the settings' back. If (1, -3) shows up afterwards, it was applied again from
    // the settings to a remade world. Comparing pointers would prove less, since a new world may
    // get the old address.
    Box2DLayer::SetGravity(*before, Vector2f(0.0f, 0.0f));
    // Reaches the recreation through the callback that InitializeClass registered, not by a direct
    // call.
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    ASSERT_NE(GetWorld2D(), nullptr);
    EXPECT_EQ(Box2DLayer::GetGravity(*GetWorld2D()).x, 1.0f);
    EXPECT_EQ(Box2DLayer::GetGravity(*GetWorld2D()).y, -3.0f);
    // A world just made already counts one body, before the test adds its own.
    EXPECT_EQ(Box2DLayer::GetBodyCount(*GetWorld2D()), 1);

    // A body left behind keeps the world.
    b2World* kept = GetWorld2D();
    // Zero serves as a marker again: it survives only if the world is not remade.
    Box2DLayer::SetGravity(*kept, Vector2f(0.0f, 0.0f));
    b2Body* body = Box2DLayer::CreateBody(*kept, Box2DLayer::BodyDefinition());
    PhysicsWorld2D::RecreateWorldIfEmpty();
    EXPECT_EQ(GetWorld2D(), kept);
    EXPECT_EQ(Box2DLayer::GetGravity(*kept).y, 0.0f);
    Box2DLayer::DestroyBody(*kept, body);
}

TEST_F(Physics2DSettingsTest, TheModuleRegistersItsClassesUnderTheirBasesAndFillsBothHooks)
{
    // Each pair is a class ID and a base it must derive from. Intermediate bases such as 53, 229
    // and 230 have their own pairs, so each link of a chain is checked.
    const std::pair<int32_t, int32_t> classes[] = {{19, kClassID_GlobalGameManager}, {50, kClassID_Component},
                                                   {62, kClassID_NamedObject},       {53, kClassID_Behaviour},
                                                   {58, 53}, {61, 53}, {68, 53}, {60, 53},
                                                   // The joints over their two abstract bases.
                                                   {230, kClassID_Behaviour}, {229, 230}, {233, 229}, {234, 229},
                                                   {235, 229}, {255, 229}, {232, 229}, {231, 229}, {256, 229},
                                                   {254, 230}, {257, 230},
                                                   // Constant forces over their fixed-update base.
                                                   {246, kClassID_Behaviour}, {247, 246},
                                                   // The effectors over their abstract base.
                                                   {248, kClassID_Behaviour}, {249, 248}, {250, 248}, {251, 248},
                                                   {252, 248}, {253, 248}};
    for (const auto& [classID, base] : classes)
    {
        // Expectations do not stop the loop, so one run names each class ID that fails.
        EXPECT_NE(FindClassRecord(classID), nullptr) << classID;
        EXPECT_TRUE(IsDerivedFrom(classID, base)) << classID;
    }
    // The hooks are looked at after the fixture has started the module.
    EXPECT_NE(GetPlayerLoopHooks().Physics2DFixedUpdate, nullptr);
    EXPECT_NE(GetPlayerLoopHooks().Physics2DInterpolation, nullptr);
}
