/*
 * Tests the physics manager's settings, the start and stop of the physics kit, and the main and
 * cloth scenes. The settings tests put values into a StoredSettings, read it into a manager by the
 * plain or the checked read, and compare what the getters return. Reading alone does not change
 * the kit's scene, so the scene tests go on to call AwakeFromLoad or fire the sceneUnloaded
 * callback. Fixture tests work on the manager the fixture provides, while the two plain TEST cases
 * build their own environment because they watch the kit start, fail to start or shut down.
 */
#include <cstring>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "Host/PhysicsKit/KitTestSupport.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using PhysicsSettingsTest = PhysicsManagerTest;
using PhysicsStartupTest = PhysicsManagerTest;
using PhysicsSceneTest = PhysicsManagerTest;

// Gives the exact bit pattern of a float, for checks where EXPECT_FLOAT_EQ is too lenient because
// it accepts neighbouring values. memcpy avoids the undefined behaviour of reading a float through
// an integer pointer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST_F(PhysicsSettingsTest, TheOldBounceThresholdNameLoadsIntoTheField)
{
    StoredSettings stored;
    // PhysicsManager::Transfer asks for "m_BounceThreshold" alone, so this passes only if the
    // older spelling is matched to that name outside the method.
    stored.bounceName = "m_BounceTreshold";
    stored.bounce = 3.0f;
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    EXPECT_FLOAT_EQ(m_Manager->GetBounceThreshold(), 3.0f);
}

TEST_F(PhysicsSettingsTest, VersionOneReadsQueriesHitTriggersFromTheRaycastsName)
{
    // Both versions must load the same value, version 1 from the older field name and version 2
    // from the current one.
    for (const int32_t version : {1, 2})
    {
        StoredSettings stored;
        stored.version = version;
        // The default is true, so false is the value that proves the field was found; a name that
        // did not match would leave true.
        stored.queriesHitTriggers = false;
        // A new manager for each round, since one already read would hold false whatever the
        // second read did.
        PhysicsManager* read = CreateObject<PhysicsManager>(kMemBaseObject);
        ASSERT_TRUE(read->GetQueriesHitTriggers());
        ReadCheckedFromStoredLayout(*read, stored);
        EXPECT_FALSE(read->GetQueriesHitTriggers()) << version;
        Object::DestroySingle(read);
    }
}

TEST_F(PhysicsSettingsTest, SolverIterationsAreClampedToOneToOneHundred)
{
    // Pairs of stored and expected values: below the range, at both limits, inside it and above
    // it.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {42, 42}, {100, 100}, {250, 100}};
    for (const auto& [stored, loaded] : cases)
    {
        StoredSettings settings;
        settings.solverIterations = stored;
        // The plain read is used here, so the clamp is shown to belong to reading in general and
        // not to the checked path.
        ReadFromStoredLayout(*m_Manager, settings);
        EXPECT_EQ(m_Manager->GetSolverIterationCount(), loaded) << stored;
    }
}

TEST_F(PhysicsSettingsTest, AContactOffsetOfZeroIsRefusedWithAnError)
{
    LogCapture capture;
    StoredSettings stored;
    stored.contactOffset = 0.0f;
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    EXPECT_EQ(capture.CountMessage("The default contact offset must be greater than zero"), 1u);
    // 0.01 is the field's initial value, kept because the setter returns before it stores
    // anything.
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.01f);
    stored.contactOffset = 0.02f;
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.02f);
    // Still the one message from the zero offset: the valid 0.02 was taken without logging.
    EXPECT_EQ(capture.GetMessages().size(), 1u);
}

TEST_F(PhysicsSettingsTest, TheMatrixKeepsThirtyTwoRowsWhateverIsStored)
{
    StoredSettings shorter;
    // Rows 0 to 4 get values different from the all-ones default, so stored rows and filled rows
    // can be told apart.
    shorter.matrix = {1, 2, 3, 4, 5};
    ReadFromStoredLayout(*m_Manager, shorter);
    const auto& matrix = m_Manager->GetLayerCollisionMatrix();
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(matrix[size_t(row)], uint32_t(row + 1));
    for (int row = 5; row < 32; ++row)
        EXPECT_EQ(matrix[size_t(row)], 0xFFFFFFFFu) << row;

    StoredSettings longer;
    // Each of the 40 rows holds its own index, so a shifted or wrongly cut copy would show. This
    // read must also replace the all-ones rows the shorter matrix left behind.
    longer.matrix.assign(40, 0);
    for (uint32_t row = 0; row < 40; ++row)
        longer.matrix[row] = row;
    ReadCheckedFromStoredLayout(*m_Manager, longer);
    for (uint32_t row = 0; row < 32; ++row)
        EXPECT_EQ(m_Manager->GetLayerCollisionMatrix()[row], row);
}

TEST_F(PhysicsSettingsTest, AHugeMatrixCountIsRefusedAndTheDefaultsStay)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The bytes come from a manager with default settings and are then damaged by hand, so
    // everything ahead of the matrix stays valid.
    WriteObjectToMemory(*m_Manager, bytes, 0);
    // Gravity 12, default material 12, four values 16, two bools and their padding 4: the count at 44.
    ASSERT_EQ(bytes.size(), 44u + 4u + 32u * 4u);
    // Overwrites the row count, 32 as written, with about two thousand million rows.
    const uint32_t hugeCount = 0x80000000u;
    std::memcpy(bytes.data() + 44, &hugeCount, sizeof(hugeCount));
    // Cuts the data to 100 bytes: after the count at 44 to 47 there are 52 bytes left, enough for
    // 13 rows and far fewer than the count claims.
    bytes.resize_uninitialized(100);
    PhysicsManager* read = CreateObject<PhysicsManager>(kMemBaseObject);
    {
        // Catches whatever the read logs; the test does not check the messages, just the state
        // that is left.
        LogCapture capture;
        ReadObjectFromMemory(*read, bytes, 0);
    }
    EXPECT_EQ(read->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    // The matrix field is replaced only when a value was read, so the rows set by the constructor
    // must still be there.
    for (const uint32_t row : read->GetLayerCollisionMatrix())
        EXPECT_EQ(row, 0xFFFFFFFFu);
    Object::DestroySingle(read);
}

TEST_F(PhysicsSettingsTest, ResetRestoresTheSimulationValuesAndKeepsSleepAndContactOffset)
{
    StoredSettings stored;
    // Every value stored here differs from its default, so what Reset restores and what it leaves
    // alone can both be seen.
    stored.gravity = Vector3f(1, 2, 3);
    stored.bounce = 7;
    stored.sleep = 0.5f;
    stored.contactOffset = 0.3f;
    stored.solverIterations = 20;
    stored.queriesHitTriggers = false;
    stored.adaptiveForce = true;
    stored.matrix.assign(32, 0);
    ReadFromStoredLayout(*m_Manager, stored);
    m_Manager->Reset();
    EXPECT_EQ(m_Manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_FLOAT_EQ(m_Manager->GetBounceThreshold(), 2.0f);
    EXPECT_EQ(m_Manager->GetSolverIterationCount(), 6);
    for (const uint32_t row : m_Manager->GetLayerCollisionMatrix())
        EXPECT_EQ(row, 0xFFFFFFFFu);
    // From here on the loaded values are expected: Reset does not write to these four fields.
    EXPECT_FLOAT_EQ(m_Manager->GetSleepThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.3f);
    EXPECT_FALSE(m_Manager->GetQueriesHitTriggers());
    EXPECT_TRUE(m_Manager->GetEnableAdaptiveForce());
}

TEST_F(PhysicsSettingsTest, EveryTransferKindCarriesTheSettings)
{
    StoredSettings stored;
    stored.gravity = Vector3f(1, 2, 3);
    stored.bounce = 4;
    stored.sleep = 0.25f;
    stored.contactOffset = 0.125f;
    stored.solverIterations = 9;
    stored.queriesHitTriggers = false;
    stored.adaptiveForce = true;
    stored.matrix.assign(32, 0x0F0F0F0Fu);
    ReadFromStoredLayout(*m_Manager, stored);
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    // Gives the manager a real reference, so the transfers below run with a default material that
    // is not null.
    m_Manager->SetDefaultMaterial(material);

    // Compares a copy with the stored values; the kind is printed on failure to tell which
    // transfer lost something.
    auto expectSame = [&](PhysicsManager& copy, const char* kind) {
        EXPECT_EQ(copy.GetGravity(), Vector3f(1, 2, 3)) << kind;
        EXPECT_FLOAT_EQ(copy.GetBounceThreshold(), 4) << kind;
        EXPECT_FLOAT_EQ(copy.GetSleepThreshold(), 0.25f) << kind;
        EXPECT_FLOAT_EQ(copy.GetDefaultContactOffset(), 0.125f) << kind;
        EXPECT_EQ(copy.GetSolverIterationCount(), 9) << kind;
        EXPECT_FALSE(copy.GetQueriesHitTriggers()) << kind;
        EXPECT_TRUE(copy.GetEnableAdaptiveForce()) << kind;
        // The last row stands for the matrix: it is right only if the count and the rows before it
        // were read at the right places.
        EXPECT_EQ(copy.GetLayerCollisionMatrix()[31], 0x0F0F0F0Fu) << kind;
    };
    // Write and read, the byte-swapped pair, the checked read against the generated tree.
    for (const uint32_t flags : {0u, uint32_t(kTransferSwapEndian)})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The same flags are used to write and to read, so the swapped round must undo its own
        // byte order.
        WriteObjectToMemory(*m_Manager, bytes, flags);
        PhysicsManager* copy = CreateObject<PhysicsManager>(kMemBaseObject);
        ReadObjectFromMemory(*copy, bytes, flags);
        expectSame(*copy, flags ? "swapped" : "binary");
        Object::DestroySingle(copy);
    }
    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree, 0);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "PhysicsManager");
    EXPECT_STREQ(root.FindChildByPath("m_Gravity").Type(), "Vector3f");
    // 0x200800 is 0x800 and 0x200000 together, the flags Transfer passes for gravity.
    EXPECT_EQ(root.FindChildByPath("m_Gravity").GetNode().m_MetaFlag, 0x200800u);
    EXPECT_STREQ(root.FindChildByPath("m_DefaultMaterial").Type(), "PPtr<PhysicMaterial>");
    EXPECT_STREQ(root.FindChildByPath("m_LayerCollisionMatrix").Type(), "vector");
    PhysicsManager* checked = CreateObject<PhysicsManager>(kMemBaseObject);
    // Here the manager itself is the source, so the names and types its own Transfer produces are
    // matched against what reading asks for.
    ReadCheckedFromStoredLayout(*checked, *m_Manager);
    expectSame(*checked, "checked");
    Object::DestroySingle(checked);
    // The manager keeps a plain pointer to its default material, so it has to let go before the
    // material is destroyed.
    m_Manager->SetDefaultMaterial(nullptr);
    Object::DestroySingle(material);
}

TEST_F(PhysicsStartupTest, TheKitStartsWithTheEnginesSettings)
{
    ASSERT_NE(GetKitFoundation(), nullptr);
    const physicskit::TolerancesScale& scale = GetKitPhysics()->getTolerancesScale();
    EXPECT_EQ(scale.length, 1.0f);
    EXPECT_EQ(scale.mass, 1000.0f);
    EXPECT_EQ(scale.speed, 10.0f);
    ASSERT_NE(GetKitCooking(), nullptr);
    EXPECT_EQ(GetKitCooking()->getParams().targetPlatform, physicskit::kCookingPlatformARM);
    EXPECT_FLOAT_EQ(GetKitCooking()->getParams().skinWidth, 0.025f);
    physicskit::Scene* scene = GetKitScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getFlags(), 4u);
    // Compared bit for bit: 0.4f is 0x3ECCCCCD, one step above this value, and EXPECT_FLOAT_EQ
    // would accept either.
    EXPECT_EQ(FloatBits(scene->getWakeCounterResetValue()), 0x3ECCCCCCu);
    EXPECT_EQ(scene->getGravity(), (physicskit::Vec3{0.0f, -9.81f, 0.0f}));
    // The scene's dispatcher must report as many workers as the engine's job system.
    EXPECT_EQ(scene->getCpuDispatcher()->getWorkerCount(), GetJobWorkerCount());
    physicskit::Material* material = GetDefaultKitMaterial();
    ASSERT_NE(material, nullptr);
    // Index 0 shows that the default material was the first one made in the kit.
    EXPECT_EQ(material->getIndex(), 0);
    EXPECT_FLOAT_EQ(material->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(material->getStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(material->getRestitution(), 0.0f);

    // The adaptive-force choice is made at creation, so the scene has to be made again to see it:
    // flag 16 then joins the usual 4.
    ReleasePhysicsScene();
    CreatePhysicsScene(true);
    EXPECT_EQ(GetKitScene()->getFlags(), 4u | 16u);
}

TEST_F(PhysicsStartupTest, AwakeFromLoadGivesTheSceneTheStoredGravityAndBounceThreshold)
{
    StoredSettings stored;
    stored.gravity = Vector3f(0.0f, -3.0f, 1.0f);
    stored.bounce = 5.0f;
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    // The read has changed the manager's fields but not the scene, which still has the default
    // gravity.
    EXPECT_EQ(GetKitScene()->getGravity(), (physicskit::Vec3{0.0f, -9.81f, 0.0f}));
    // This is the step that carries the stored values over to the scene.
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(GetKitScene()->getGravity(), (physicskit::Vec3{0.0f, -3.0f, 1.0f}));
    EXPECT_FLOAT_EQ(GetKitScene()->getBounceThresholdVelocity(), 5.0f);
}

// Counts live blocks around a whole engine life, from before start-up until after clean-up, which
// is why it builds the environment itself.
TEST(PhysicsStartup, EveryKitAndBulletBlockIsTheAllocatorsAndNoneIsLeftAfterCleanup)
{
    const int64_t before = GetKitAllocator().GetLiveBlockCount();
    {
        ObjectModelEnvironment environment(&RegisterPhysicsManagerClasses);
        const int64_t started = GetKitAllocator().GetLiveBlockCount();
        EXPECT_GT(started, before);
        // A Bullet shape made with plain new must raise the kit allocator's count by exactly one,
        // which shows that Bullet's memory goes through it too.
        btBoxShape* box = new btBoxShape(btVector3(1, 1, 1));
        EXPECT_EQ(GetKitAllocator().GetLiveBlockCount(), started + 1);
        delete box;
        // Declared after the environment, so the boxes are destroyed before the kit shuts down.
        FallingBoxes boxes(3);
        EXPECT_GT(GetKitAllocator().GetLiveBlockCount(), started);
    }
    // Compared with zero and not with the count at the start, so a block already alive before the
    // environment would fail the test as well.
    EXPECT_EQ(GetKitAllocator().GetLiveBlockCount(), 0);
    EXPECT_EQ(GetKitPhysics(), nullptr);
    EXPECT_EQ(GetKitScene(), nullptr);
}

TEST(PhysicsStartup, WithoutAFoundationStartUpStopsAndTheManagerRunsWithoutTheKit)
{
    // The kit gives one foundation at a time: one held here leaves none for the engine.
    physicskit::CountingAllocator allocator;
    // The allocator and the error callback are declared outside the inner block because the held
    // foundation uses them until its release at the end.
    physicskit::RecordingErrorCallback errors;
    physicskit::Foundation* held = physicskit::CreateFoundation(physicskit::kKitVersion, allocator, errors);
    ASSERT_NE(held, nullptr);
    {
        // Capturing begins before the environment is built, as the message is logged during
        // start-up.
        LogCapture capture;
        ObjectModelEnvironment environment(&RegisterPhysicsManagerClasses);
        EXPECT_EQ(capture.CountMessage("Couldn't load physics"), 1u);
        EXPECT_EQ(GetKitFoundation(), nullptr);
        EXPECT_EQ(GetKitPhysics(), nullptr);
        EXPECT_EQ(GetKitScene(), nullptr);
        PhysicsManager* manager = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, manager);
        // The value is stored although there is no scene to give it to. Reset then returns early,
        // and neither AwakeFromLoad nor the unload may touch the missing kit, so (1, 2, 3) is
        // still there below.
        manager->SetGravity(Vector3f(1, 2, 3));
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        GlobalCallbacks::Get().sceneUnloaded.Invoke(1);
        EXPECT_EQ(manager->GetGravity(), Vector3f(1, 2, 3));
        EXPECT_EQ(manager->GetClothScene(), nullptr);
        StoredSettings stored;
        // Neither value may get through without the kit: the solver count stays 6 where 50 was
        // stored, and the zero offset is dropped before the check that would log an error.
        stored.solverIterations = 50;
        stored.contactOffset = 0.0f;
        ReadCheckedFromStoredLayout(*manager, stored);
        EXPECT_EQ(manager->GetSolverIterationCount(), 6);
        EXPECT_EQ(capture.CountMessage("The default contact offset must be greater than zero"), 0u);
        // The fixed step only logs what colliders left for it.
        DeferredColliderMessage refused(nullptr);
        refused.text = "Refused shape.";
        manager->AddDeferredColliderMessage(refused);
        // With no kit there is nothing to step, yet the message must be logged once and taken off
        // the list, and the simulated time must stay at zero.
        manager->FixedUpdate();
        EXPECT_EQ(capture.CountMessage("Refused shape."), 1u);
        EXPECT_FALSE(manager->HasDeferredColliderMessages());
        EXPECT_EQ(manager->GetSimulatedTime(), 0.0);
        Object::DestroySingle(manager);
    }
    // Released after the environment has gone; as long as it is held, no later test could start
    // the kit.
    held->release();
}

TEST_F(PhysicsSceneTest, AnUnloadLeavesASceneThatStillHoldsAnActor)
{
    physicskit::Scene* scene = GetKitScene();
    // The actor is made directly in the kit, without any component: what counts is that the scene
    // holds it.
    physicskit::RigidDynamic* survivor = GetKitPhysics()->createRigidDynamic({});
    survivor->createShape(physicskit::SphereGeometry{0.5f}, *GetDefaultKitMaterial());
    scene->addActor(*survivor);
    // A marker: a new or re-awakened scene would have the manager's own threshold of 2.
    scene->setBounceThresholdVelocity(7.0f);
    GlobalCallbacks::Get().sceneUnloaded.Invoke(1);
    EXPECT_EQ(GetKitScene(), scene);
    EXPECT_FLOAT_EQ(GetKitScene()->getBounceThresholdVelocity(), 7.0f);
    // Removes the actor so that it does not outlive the test in the shared scene.
    survivor->release();
}

TEST_F(PhysicsSceneTest, UnloadingTheLastSceneWithActorsMakesAFreshSceneAndMaterialsAgain)
{
    StoredSettings stored;
    stored.adaptiveForce = true;
    stored.bounce = 3.0f;
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    material->SetDynamicFriction(0.25f);
    // Waking the material creates its kit material, as the next line requires.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // Puts 7 into the old scene while the manager holds 3, which was read but never awakened.
    // Finding 3 after the unload therefore proves that the manager was awakened again.
    GetKitScene()->setBounceThresholdVelocity(7.0f);

    GlobalCallbacks::Get().sceneUnloaded.Invoke(1);
    ASSERT_NE(GetKitScene(), nullptr);
    // Flag 16 identifies the new scene, since the old one was made before adaptive force was
    // loaded. Comparing pointers would prove little, as a new scene may land at the same address.
    EXPECT_EQ(GetKitScene()->getFlags(), 4u | 16u);
    EXPECT_FLOAT_EQ(GetKitScene()->getBounceThresholdVelocity(), 3.0f);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // The friction lives in the PhysicMaterial object, so the kit material made for it after the
    // unload must have it too.
    EXPECT_FLOAT_EQ(material->GetKitMaterial()->getDynamicFriction(), 0.25f);
    EXPECT_EQ(GetDefaultKitMaterial()->getIndex(), 0);
    Object::DestroySingle(material);
}

TEST_F(PhysicsSceneTest, TheClothSceneTakesTheGravityOnceAndHasNoSceneFlags)
{
    m_Manager->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    physicskit::Scene* cloth = m_Manager->GetClothScene();
    ASSERT_NE(cloth, nullptr);
    // A second call must return the same scene and not make another.
    EXPECT_EQ(m_Manager->GetClothScene(), cloth);
    EXPECT_EQ(cloth->getFlags(), 0u);
    EXPECT_EQ(cloth->getGravity(), (physicskit::Vec3{0.0f, -5.0f, 0.0f}));
    // A later change of gravity reaches the main scene alone; the cloth scene keeps the -5 it was
    // created with.
    m_Manager->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(cloth->getGravity(), (physicskit::Vec3{0.0f, -5.0f, 0.0f}));
    EXPECT_EQ(GetKitScene()->getGravity(), (physicskit::Vec3{0.0f, -1.0f, 0.0f}));
    // Without a callback the cloth scene sends no contact or trigger events to the manager's
    // reports.
    EXPECT_EQ(cloth->getSimulationEventCallback(), nullptr);
}

TEST_F(PhysicsSceneTest, TheClothHookReleasesAClothSceneWithoutClothAndAnotherIsMadeOnDemand)
{
    ASSERT_NE(m_Manager->GetClothScene(), nullptr);
    ASSERT_NE(GetPlayerLoopHooks().PhysicsPreRender, nullptr);
    // The cloth scene holds no cloth, so this run of the hook releases it. GetExistingClothScene
    // is used to look because GetClothScene would create one.
    GetPlayerLoopHooks().PhysicsPreRender();
    EXPECT_EQ(GetExistingClothScene(), nullptr);
    // The second run starts without a cloth scene and must neither fail nor make one.
    GetPlayerLoopHooks().PhysicsPreRender();
    EXPECT_EQ(GetExistingClothScene(), nullptr);
    EXPECT_NE(m_Manager->GetClothScene(), nullptr);
    EXPECT_NE(GetExistingClothScene(), nullptr);
}

TEST_F(PhysicsSettingsTest, TheLayerTestReadsTheMatrixAndRefusesLayersOutsideIt)
{
    StoredSettings stored;
    // Row 3 becomes 0xFFFFFF7F: bit 7 is clear and the others are set, so of these two pairs just
    // 3 and 7 is ignored.
    stored.matrix[3] = ~(1u << 7);
    ReadFromStoredLayout(*m_Manager, stored);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(3, 7));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(3, 6));
    LogCapture capture;
    // 32 is the first layer past the end and -1 the last before the start, tried once in each
    // argument. Both answers are false, meaning the layers collide, and each call logs one error.
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(0, -1));
    EXPECT_EQ(capture.CountMessage("layer numbers must be between 0 and 31"), 2u);
}
