// The demo's script behaviours in the running player: a bundle holding the demo assembly's
// behaviours, started through the shell's entry points and run for frames of the player loop on
// a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "ScriptAPI/Application.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace
{
// The test cases are built around this count: one behaviour stops moving before the fifth frame,
// the other would move for a sixth.
constexpr int32_t kFrames = 5;

// The loaded script behaviour of the demo's game object.
UserBehaviour* FindMoverBehaviour()
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfClass(UserBehaviour::kClassID, behaviours, true);
    for (Object* object : behaviours)
    {
        // The cast is unchecked and rests on the search above asking for this class only.
        auto* behaviour = static_cast<UserBehaviour*>(object);
        // A behaviour without a game object is passed over before its name is read.
        if (behaviour->GetGameObjectPtr() && std::string(behaviour->GetGameObjectPtr()->GetName()) ==
                                                 kDemoMoverObjectName)
            return behaviour;
    }
    return nullptr;
}

// The recorded call names in order; a behaviour whose list was not yet created gives an empty
// result instead of a null access.
std::vector<std::string> CallNames(const KolviDemo::DemoMover& mover)
{
    std::vector<std::string> names;
    for (int32_t index = 0; mover.calls && index < mover.calls->Count(); ++index)
        names.push_back((*mover.calls)[index]->ToUtf8());
    return names;
}

// Each case writes its own player data into the same folder, starts the player and cleans it up
// again, so the next case starts from nothing. The call list is compared whole, which checks the
// order of the calls as well as their number.
TEST_F(PlayerScriptTest, TheDemoBehaviourWakesStartsAndUpdatesWithItsStoredFields)
{
    struct Case
    {
        const char* name;
        DemoMoverFields fields;
    };
    // The first case moves in 3 of the 5 frames and ends at a height of 0.5 * 3 = 1.5. The second
    // could move in 6 but gets only 5, ending at -4 * 5 = -20; its empty label also has to come
    // back as an empty string, not as null.
    const Case cases[] = {
        {"moves for fewer frames than run", {"Lobby mover", 0.5f, 3}},
        {"moves every frame run", {"", -4.0f, kFrames + 1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PlayerDataDescription description = MinimalPlayerData();
        AddDemoScriptScene(description, 1, test.fields);
        LogCapture log;
        StartPlayer(description);
        ASSERT_TRUE(IsRuntimeInitialized());

        UserBehaviour* behaviour = FindMoverBehaviour();
        ASSERT_NE(behaviour, nullptr);
        ASSERT_EQ(behaviour->GetScriptClass(), &KolviDemo::DemoMover::Class());
        // The class comparison above is what makes this unchecked cast valid.
        const auto& mover = *static_cast<KolviDemo::DemoMover*>(behaviour->GetInstance());
        EXPECT_EQ(mover.label ? mover.label->ToUtf8() : std::string("<null>"), test.fields.label);
        EXPECT_EQ(mover.framesToMove, test.fields.framesToMove);
        EXPECT_EQ(CallNames(mover), std::vector<std::string>{"Awake"}) << "the scene's load wakes the behaviour";

        RunFrames(kFrames);
        // Seven entries are expected after five frames: Awake from the load, then Start and the
        // first Update in the same frame, then four more Updates.
        std::vector<std::string> expected = {"Awake", "Start"};
        expected.insert(expected.end(), size_t(kFrames), "Update");
        EXPECT_EQ(CallNames(mover), expected);
        const int32_t moved = std::min(kFrames, test.fields.framesToMove);
        EXPECT_EQ(mover.framesMoved, moved);
        const Vector3f position = behaviour->GetGameObjectPtr()->QueryTransform()->GetPosition();
        EXPECT_FLOAT_EQ(position.x, 0.0f);
        EXPECT_FLOAT_EQ(position.y, test.fields.heightPerFrame * float(moved));
        EXPECT_FLOAT_EQ(position.z, 0.0f);
        ExpectNoScriptTrouble(log);
        // The behaviour and its script instance belong to this run of the player, so the pointers
        // to them must not be used past this call.
        AppCleanup();
    }
}

// The engine object's name behind a script handle; "<none>" for a null or dead handle.
std::string EngineName(KolviEngine::Object* handle)
{
    // The script object stores the address of its engine object as an integer, hence the two
    // casts; zero stands for an engine object that is gone.
    auto* object = handle ? reinterpret_cast<Object*>(intptr_t(handle->m_CachedPtr)) : nullptr;
    return object ? object->GetName() : "<none>";
}

// Null for a null or dead handle, which lets the spawner test use it to ask whether the copy still
// lives.
Transform* EngineTransform(KolviEngine::GameObject* handle)
{
    auto* object = handle ? reinterpret_cast<Kolvi::GameObject*>(intptr_t(handle->m_CachedPtr)) : nullptr;
    return object ? object->QueryTransform() : nullptr;
}

// Follows one prefab copy through its life: the bundle loads in the background, the copy is placed
// under the first tagged object, it survives until its delay can have passed, and it is gone
// shortly after. The last part checks the order of the shutdown.
TEST_F(PlayerScriptTest, TheSpawnerFindsByNameAndTagPlacesAPrefabCopyAndDestroysItAfterItsDelay)
{
    constexpr float kLifetime = 0.5f;
    PlayerDataDescription description = MinimalPlayerData();
    AddDemoSpawnerScene(description, 1, kLifetime);
    LogCapture log;
    StartPlayer(description, {DemoPrefabBundle()}, {kDemoPrefabBundleFile});
    ASSERT_TRUE(IsRuntimeInitialized());
    const auto* spawner = FindDemoBehaviour<KolviDemo::DemoSpawner>(kDemoSpawnerObjectName);
    ASSERT_NE(spawner, nullptr);

    // The number of frames a background load takes is not fixed, so the test waits for the
    // script's own flag.
    ASSERT_TRUE(RunFramesUntil([&] { return spawner->placed; })) << "the prefab bundle's load never finished";
    const double placedAt = GetTimeManager().GetCurTime();
    EXPECT_EQ(EngineName(spawner->landmark.Get()), kDemoLandmarkName);
    ASSERT_NE(spawner->anchors.Get(), nullptr);
    // A multiset ignores the order in which the tag search returned the objects but would still
    // show one returned twice.
    std::multiset<std::string> anchors;
    for (uintptr_t i = 0; i < spawner->anchors->Length(); ++i)
        anchors.insert(EngineName((*spawner->anchors)[i].Get()));
    EXPECT_EQ(anchors, (std::multiset<std::string>{kDemoBeaconNames[0], kDemoBeaconNames[1]}));
    ASSERT_GT(spawner->anchors->Length(), 0u);
    EXPECT_EQ(spawner->anchor.Get(), (*spawner->anchors)[0].Get()) << "the first of the tag is the anchor";

    ASSERT_NE(spawner->spawned.Get(), nullptr);
    EXPECT_EQ(EngineName(spawner->spawned.Get()), std::string(kDemoPrefabName) + "(Clone)");
    Transform* copy = EngineTransform(spawner->spawned.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), EngineTransform(spawner->anchor.Get())) << "the copy sits under the anchor";

    // The delay started in the frame that placed the copy, which may lie one frame before the time
    // read after it; it counts from the earlier of the frame and fixed-step clocks, and the
    // fixed-step clock lags the frame clock by up to one fixed step; sums of frame times round.
    // Every frame that ends before the delay can have passed still has the copy (a slow frame can
    // jump past the delay, so the check is made frame by frame, not at one time).
    constexpr double kDueTimeRounding = 1e-3;
    // With frames of 1/60 s and a fixed step of, say, 0.02 s, the copy must be alive until about
    // 0.5 - 0.0167 - 0.02 - 0.001 = 0.462 s after placedAt.
    RunFramesUntil([&] {
        const TimeManager& time = GetTimeManager();
        const double earliestDue =
            placedAt + kLifetime - time.GetDeltaTime() - time.GetFixedDeltaTime() - kDueTimeRounding;
        // Tested before the expectation, so a frame that has reached the earliest due time makes
        // no claim about the copy.
        if (time.GetCurTime() >= earliestDue)
            return true;
        EXPECT_NE(EngineTransform(spawner->spawned.Get()), nullptr) << "the copy lives until its delay has passed";
        return false;
    });
    // The extra 0.05 s is three frames of 1/60 s, room for the destruction to be carried out after
    // the delay ends.
    RunFramesUntil([&] { return GetTimeManager().GetCurTime() >= placedAt + kLifetime + 0.05; });
    EXPECT_EQ(EngineTransform(spawner->spawned.Get()), nullptr) << "the copy is destroyed once its delay has passed";
    EXPECT_EQ(EngineTransform(spawner->anchor.Get())->GetChildCount(), 0);
    ExpectNoScriptTrouble(log);

    // The script never unloads its bundle: the shutdown does, before it destroys the objects.
    ASSERT_TRUE(GetAssetBundleFileSystem().IsMounted()) << "the loaded bundle's archive is published";
    // Static, because a lambda without captures can still write to it.
    static bool s_ArchiveHeldAtObjectCleanup;
    // Starts as true so that the final expectation also fails when the callback is never run.
    s_ArchiveHeldAtObjectCleanup = true;
    auto recordArchiveHeld = [] { s_ArchiveHeldAtObjectCleanup = GetAssetBundleFileSystem().IsMounted(); };
    GlobalCallbacks::Get().beforeCleanupAllObjects.Register(recordArchiveHeld);
    AppCleanup();
    // The callback list is global and outlives this test, so the entry has to be taken out again.
    GlobalCallbacks::Get().beforeCleanupAllObjects.Unregister(recordArchiveHeld);
    EXPECT_FALSE(s_ArchiveHeldAtObjectCleanup) << "the bundle's archive was still held when the objects went";
}

// The player starts without any bundle file being written, so the spawner's load has to fail. The
// searches by name must have worked all the same.
TEST_F(PlayerScriptTest, AMissingBundleIsLoggedAndTheSpawnerPlacesNothing)
{
    PlayerDataDescription description = MinimalPlayerData();
    AddDemoSpawnerScene(description, 1, 0.5f);
    LogCapture log;
    StartPlayer(description);
    ASSERT_TRUE(IsRuntimeInitialized());
    const auto* spawner = FindDemoBehaviour<KolviDemo::DemoSpawner>(kDemoSpawnerObjectName);
    ASSERT_NE(spawner, nullptr);
    const std::string message =
        "The bundle '" + m_Bundle.Path() + "/Data/" + kDemoPrefabBundleFile + "' could not be read";
    ASSERT_TRUE(RunFramesUntil([&] { return log.CountMessage(message) > 0; }));
    // Further frames after the first message show that the failure is not logged again and that
    // nothing is placed late.
    RunFrames(kFrames);
    EXPECT_EQ(log.CountMessage(message), 1u);
    EXPECT_EQ(EngineName(spawner->landmark.Get()), kDemoLandmarkName) << "the searches ran before the load";
    EXPECT_FALSE(spawner->placed);
    EXPECT_EQ(spawner->spawned.Get(), nullptr);
}

// Two behaviours load at the same time, one a second scene and the other a text from a bundle.
// Both results are null before the first frame, so what is found later must come from the frames
// run here.
TEST_F(PlayerScriptTest, LoadersWaitForAnAdditiveSceneAndReadATextAssetFromABundle)
{
    PlayerDataDescription description = MinimalPlayerData();
    AddDemoLoaderScenes(description, 1);
    LogCapture log;
    StartPlayer(description, {DemoTextBundle()}, {kDemoTextBundleFile});
    ASSERT_TRUE(IsRuntimeInitialized());
    const auto* loader = FindDemoBehaviour<KolviDemo::DemoSceneLoader>(kDemoSceneLoaderObjectName);
    const auto* reader = FindDemoBehaviour<KolviDemo::DemoTextReader>(kDemoTextReaderObjectName);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(loader->found.Get(), nullptr);
    EXPECT_EQ(reader->text.Get(), nullptr);
    EXPECT_EQ(KolviEngine::Application::get_dataPath()->ToUtf8(), m_Bundle.Path() + "/Data")
        << "scripts see the data folder the player started on";

    // Both conditions are awaited together because either load may finish first.
    ASSERT_TRUE(RunFramesUntil([&] { return loader->loadDone && reader->text; })) << "a load never finished";
    EXPECT_EQ(EngineName(loader->found.Get()), kDemoAnnexObjectName) << "the object of the loaded scene was found";
    EXPECT_EQ(reader->text->ToUtf8(), kDemoGreetingText);
    // Comparing addresses shows that the behaviour is the same instance as before the load, not
    // one created anew.
    EXPECT_EQ(FindDemoBehaviour<KolviDemo::DemoSceneLoader>(kDemoSceneLoaderObjectName), loader)
        << "the additive load kept the first scene";
    ExpectNoScriptTrouble(log);
}
} // namespace
