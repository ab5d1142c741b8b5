// Scene loads run their reads on the loading thread, so these tests live with the concurrency
// tests.
#include <algorithm>
#include <thread>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Scenes/SceneTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr uint32_t kSurviveSceneChange = 4;

// Level 0: "Start" with a child "StartChild"; level 1: "Level1Root" with "Level1Child" and a scene
// settings manager; level 2: "Extra". Each level's shared assets hold one texture.
class SceneLoadingTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        WriteLevel(0, {&MakeListeningHierarchy("Start", {"StartChild"})}, {{"Texture2D", 2, Named("shared0")}});
        WriteLevel(1, {&MakeListeningHierarchy("Level1Root", {"Level1Child"})}, {{"Texture2D", 2, Named("shared1")}},
                   {CreateObject<StandIn::SceneSettings>(kMemBaseObject)});
        WriteLevel(2, {&MakeListeningHierarchy("Extra")}, {{"Texture2D", 2, Named("shared2")}});
    }

    // Frames of the player loop until the operation is done.
    static void RunFramesUntilDone(AsyncOperation& operation)
    {
        while (!operation.IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::yield();
        }
    }

    static std::vector<std::string> ConsoleLinesStartingWith(const LogCapture& capture,
                                                             std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> found;
        for (const CapturedConsoleLine& line : capture.GetConsoleLines())
            for (const char* prefix : prefixes)
                if (line.text.rfind(prefix, 0) == 0)
                    found.push_back(prefix);
        return found;
    }
};
} // namespace

TEST_F(SceneLoadingTest, TheFirstSceneReplacesTheEmptySceneAndBecomesActive)
{
    RuntimeScene* scene = LoadFirstScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(Scenes().GetSceneCount(), 1);
    EXPECT_EQ(Scenes().GetSceneAt(0), scene);
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    EXPECT_EQ(scene->loadingState, kSceneLoaded);
    EXPECT_EQ(scene->name, "Lobby");
    EXPECT_EQ(scene->buildIndex, 0);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Start"}));
    Kolvi::GameObject* child = FindLiveGameObject("StartChild");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(child->IsPersistent());
    // The shared assets are loaded as stored objects; the scene's managers of the classes linked
    // here are made and installed.
    const int32_t sharedTexture = InstanceIDOf("sharedassets0.assets", 2);
    ASSERT_TRUE(IsAlive(sharedTexture));
    EXPECT_TRUE(InstanceIDToObject(sharedTexture, kInstanceIDLookupLocked)->IsPersistent());
    for (int32_t slot = kSceneSettingsSlot; slot < kManagerCount; ++slot)
    {
        // The navigation module, which holds the navigation settings, is not linked below it.
        if (slot == kNavMeshSettingsSlot)
            continue;
        ASSERT_NE(scene->GetLevelManager(slot), nullptr) << slot;
        EXPECT_EQ(GetManagerAt(slot), scene->GetLevelManager(slot)) << slot;
    }
    // Only single loads tell the game objects.
    EXPECT_TRUE(LevelLoadListener::s_Received.empty());
}

TEST_F(SceneLoadingTest, ThePreloadListLoadsInLocalIdentifierOrder)
{
    // Listed in file order: texture 5, then texture 4.
    WriteLevel(0, {&MakeListeningHierarchy("Start")}, {{"Texture2D", 5, Named("late")}, {"Texture2D", 4, Named("early")}});
    AssetStandInWakeLog().clear();
    ASSERT_NE(LoadFirstScene(), nullptr);
    EXPECT_EQ(AssetStandInWakeLog(),
              (std::vector<int32_t>{InstanceIDOf("sharedassets0.assets", 4), InstanceIDOf("sharedassets0.assets", 5)}));
}

TEST_F(SceneLoadingTest, ASingleLoadReplacesTheWorldExceptTheSurvivorsThenUnloadsUnusedAssets)
{
    LoadFirstScene();
    Kolvi::GameObject& survivor = MakeListeningHierarchy("Survivor");
    const uint32_t survivorHideFlags = survivor.GetHideFlags();
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*survivor.QueryTransform()));
    Kolvi::GameObject& doomed = CreateGameObject("Doomed", {"Transform"});
    const int32_t doomedID = doomed.GetInstanceID();
    const int32_t unusedMaterial = CreateObject<Material>(kMemBaseObject)->GetInstanceID();
    const int32_t oldTexture = InstanceIDOf("sharedassets0.assets", 2);

    LogCapture capture;
    RuntimeScene* level1 = nullptr;
    LoadSceneOperation* operation = LoadByName("Level1", kSceneLoadSingle, &level1);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();

    ASSERT_EQ(Scenes().GetSceneCount(), 1);
    EXPECT_EQ(Scenes().GetActiveScene(), level1);
    EXPECT_EQ(RootNames(*level1), (std::vector<std::string>{"Level1Root"}));
    EXPECT_EQ(FindLiveGameObject("Start"), nullptr);
    EXPECT_EQ(FindLiveGameObject("StartChild"), nullptr);
    EXPECT_FALSE(IsAlive(doomedID));
    // The survivor keeps its flags and belongs to no scene.
    ASSERT_EQ(FindLiveGameObject("Survivor"), &survivor);
    EXPECT_EQ(survivor.GetHideFlags(), survivorHideFlags);
    EXPECT_EQ(survivor.QueryTransform()->GetScene(), nullptr);
    // Every active game object hears the build index of the new scene.
    std::vector<std::pair<std::string, int32_t>> received;
    for (const auto& entry : LevelLoadListener::s_Received)
        received.emplace_back(entry.gameObject, entry.buildIndex);
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::pair<std::string, int32_t>>{
                            {"Level1Child", 1}, {"Level1Root", 1}, {"Survivor", 1}}));
    // The level file's scene settings are installed; the old scene's are gone.
    ASSERT_NE(level1->GetLevelManager(kSceneSettingsSlot), nullptr);
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), level1->GetLevelManager(kSceneSettingsSlot));
    // The unused-asset pass ran after the world was replaced.
    EXPECT_FALSE(IsAlive(unusedMaterial));
    EXPECT_FALSE(IsAlive(oldTexture));
    EXPECT_EQ(ConsoleLinesStartingWith(capture, {"UnloadTime: ", "\nUnloading "}),
              (std::vector<std::string>{"UnloadTime: ", "\nUnloading "}));
}

TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsBothScenesAndTheActiveOne)
{
    RuntimeScene* lobby = LoadFirstScene();
    Object* managerBefore = GetManagerAt(kSceneSettingsSlot);
    const int32_t unusedMaterial = CreateObject<Material>(kMemBaseObject)->GetInstanceID();
    static std::vector<int32_t> s_Awoken;
    s_Awoken.clear();
    auto recordAwake = [](int32_t handle, AwakeFromLoadQueue*, int32_t mode) {
        s_Awoken.insert(s_Awoken.end(), {handle, mode});
    };
    GlobalCallbacks::Get().afterSceneAwake.Register(recordAwake);

    LogCapture capture;
    RuntimeScene* extra = nullptr;
    LoadSceneOperation* operation = LoadByName("extra", kSceneLoadAdditive, &extra);
    ASSERT_NE(operation, nullptr);
    RunFramesUntilDone(*operation);
    operation->Release();
    GlobalCallbacks::Get().afterSceneAwake.Unregister(recordAwake);

    ASSERT_EQ(Scenes().GetSceneCount(), 2);
    EXPECT_EQ(Scenes().GetActiveScene(), lobby);
    EXPECT_EQ(extra->loadingState, kSceneLoaded);
    // Loaded by name, the scene carries the name asked for.
    EXPECT_EQ(extra->name, "extra");
    EXPECT_EQ(extra->path, kScenePaths[2]);
    EXPECT_EQ(RootNames(*lobby), (std::vector<std::string>{"Start"}));
    EXPECT_EQ(RootNames(*extra), (std::vector<std::string>{"Extra"}));
    EXPECT_EQ(s_Awoken, (std::vector<int32_t>{extra->handle, kSceneLoadAdditive}));
    // Nothing was destroyed, unloaded or told.
    EXPECT_TRUE(IsAlive(unusedMaterial));
    EXPECT_TRUE(LevelLoadListener::s_Received.empty());
    EXPECT_TRUE(ConsoleLinesStartingWith(capture, {"UnloadTime: ", "\nUnloading "}).empty());
    // The additive scene's managers wait until it is made active.
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), managerBefore);
    ASSERT_TRUE(Scenes().SetActiveScene(extra));
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), extra->GetLevelManager(kSceneSettingsSlot));

    // Unloading by build index gives the lobby back its place.
    EXPECT_FALSE(Scenes().UnloadSceneByNameOrIndex("Missing", -1));
    EXPECT_TRUE(Scenes().UnloadSceneByNameOrIndex("", 2));
    EXPECT_EQ(Scenes().GetActiveScene(), lobby);
    EXPECT_EQ(FindLiveGameObject("Extra"), nullptr);
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), managerBefore);
}

TEST_F(SceneLoadingTest, HeldBackActivationStaysAtNinetyPercent)
{
    RuntimeScene* lobby = LoadFirstScene();
    RuntimeScene* extra = nullptr;
    LoadSceneOperation* operation = LoadByName("Extra", kSceneLoadAdditive, &extra);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    while (operation->GetStatus() != kPreloadOperationPerformed)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::yield();
    }
    for (int32_t frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(extra->loadingState, kSceneLoading);
    EXPECT_EQ(FindLiveGameObject("Extra"), nullptr);
    EXPECT_EQ(Scenes().GetActiveScene(), lobby);

    operation->SetAllowSceneActivation(true);
    RunFramesUntilDone(*operation);
    EXPECT_EQ(extra->loadingState, kSceneLoaded);
    EXPECT_NE(FindLiveGameObject("Extra"), nullptr);
    operation->Release();
}

TEST_F(SceneLoadingTest, ADestroyedSurvivorLeavesTheListAtTheNextSingleLoad)
{
    LoadFirstScene();
    Kolvi::GameObject& gone = CreateGameObject("Gone", {"Transform"});
    Kolvi::GameObject& kept = CreateGameObject("Kept", {"Transform"});
    kept.SetHideFlags(kSurviveSceneChange);
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(gone));
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(kept));
    DestroyGameObjectHierarchy(gone);

    LoadSceneOperation* operation = LoadByName("level1", kSceneLoadSingle);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    EXPECT_EQ(Scenes().GetDontDestroyOnLoadList(), (std::vector<int32_t>{kept.GetInstanceID()}));
    // Already marked before, it stays marked.
    EXPECT_EQ(FindLiveGameObject("Kept"), &kept);
    EXPECT_EQ(kept.GetHideFlags() & kSurviveSceneChange, kSurviveSceneChange);
}

TEST_F(SceneLoadingTest, ASingleLoadUnloadsEachOldSceneOnceBeforeTheNewSceneWakesAndAnAdditiveLoadNone)
{
    const int32_t lobby = LoadFirstScene()->handle;
    static std::vector<std::pair<std::string, int32_t>> s_Steps;
    s_Steps.clear();
    auto recordUnload = [](int32_t handle) {
        const bool oldObjectsLive = FindLiveGameObject("Start") || FindLiveGameObject("Extra");
        s_Steps.emplace_back(oldObjectsLive ? "unloaded before its objects went" : "unloaded", handle);
    };
    auto recordAwake = [](int32_t handle, AwakeFromLoadQueue*, int32_t) { s_Steps.emplace_back("awake", handle); };
    GlobalCallbacks::Get().sceneUnloaded.Register(recordUnload);
    GlobalCallbacks::Get().beforeSceneAwake.Register(recordAwake);

    RuntimeScene* extraScene = nullptr;
    LoadSceneOperation* operation = LoadByName("extra", kSceneLoadAdditive, &extraScene);
    ASSERT_NE(operation, nullptr);
    RunFramesUntilDone(*operation);
    operation->Release();
    const int32_t extra = extraScene->handle;
    const std::vector<std::pair<std::string, int32_t>> afterAdditive = s_Steps;
    s_Steps.clear();

    RuntimeScene* level1 = nullptr;
    operation = LoadByName("Level1", kSceneLoadSingle, &level1);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    GlobalCallbacks::Get().sceneUnloaded.Unregister(recordUnload);
    GlobalCallbacks::Get().beforeSceneAwake.Unregister(recordAwake);

    using Steps = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(afterAdditive, (Steps{{"awake", extra}})) << "an additive load unloads nothing";
    EXPECT_EQ(s_Steps, (Steps{{"unloaded", lobby}, {"unloaded", extra}, {"awake", level1->handle}}))
        << "every old scene once, in list order, after its objects went and before the new scene's objects wake";
}
