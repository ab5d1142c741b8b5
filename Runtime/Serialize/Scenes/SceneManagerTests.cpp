/*
 * Exercises the process-wide scene manager through the SceneTest fixture, whose build settings
 * list Lobby, Level1 and Extra as scenes 0, 1 and 2. One group of tests covers resolving a name or
 * index to level files. Another creates, activates, merges and unloads scenes, checking which one
 * is active and what becomes of its game objects. New root game objects go to whichever scene is
 * active, so the order of activation and creation calls decides each test's layout. Log text and
 * callback order are checked as part of the behaviour.
 */
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/SceneTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"

namespace
{
// Hide flag bit that keeps a game object out of the world collection and alive through
// DestroyWorld.
constexpr uint32_t kSurviveSceneChange = 4;

// The index appears in the text as the caller passed it, so a lookup by name alone reports -1.
std::string NotInBuildMessage(const std::string& name, int32_t index)
{
    return "Scene '" + name + "' (" + std::to_string(index) +
           ") couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been "
           "loaded.\nTo add a scene to the build settings use the menu File->Build Settings...";
}

using SceneManagerTest = SceneTest;
} // namespace

TEST_F(SceneManagerTest, ASceneNameResolvesIgnoringCaseByNameOrByPathBelowTheFirstFolder)
{
    // Index -1 asks for a lookup by name. "Assets/Scenes/Lobby.kolvi" answers to its bare name
    // "Lobby" and to "Scenes/Lobby", which is the path without its first folder and extension.
    for (const char* name : {"lobby", "scenes/lobby", "LOBBY", "Scenes/Lobby"})
    {
        LevelPaths paths;
        ASSERT_TRUE(Scenes().ResolveLevelPaths(name, -1, paths)) << name;
        EXPECT_EQ(paths.path, "Assets/Scenes/Lobby.kolvi");
        EXPECT_EQ(paths.levelFile, "level0");
        EXPECT_EQ(paths.sharedAssetsPath, "sharedassets0.assets");
        EXPECT_EQ(paths.buildIndex, 0);
    }
    LevelPaths byIndex;
    // An index of 0 or more selects the entry and needs no name. The file names are built from it,
    // so 2 gives "level2" and "sharedassets2.assets".
    ASSERT_TRUE(Scenes().ResolveLevelPaths("", 2, byIndex));
    EXPECT_EQ(byIndex.levelFile, "level2");
    EXPECT_EQ(byIndex.sharedAssetsPath, "sharedassets2.assets");
}

TEST_F(SceneManagerTest, AnUnknownSceneIsReportedAndABadIndexRefusedSilently)
{
    {
        LogCapture capture;
        LevelPaths paths;
        EXPECT_FALSE(Scenes().ResolveLevelPaths("Missing", -1, paths));
        EXPECT_EQ(capture.CountMessage(NotInBuildMessage("Missing", -1)), 1u);
        // "Assets/..." is the whole path, not the path below the first folder.
        EXPECT_FALSE(Scenes().ResolveLevelPaths("assets/scenes/lobby", -1, paths));
    }
    // With three scenes the valid indices are 0 to 2, so 3 is the first one past the end, and -2
    // lies below the -1 that means "by name". "Lobby" would resolve by itself, which shows that a
    // bad index is not rescued by a good name.
    for (const int32_t index : {-2, 3, 100})
    {
        LogCapture capture;
        LevelPaths paths;
        EXPECT_FALSE(Scenes().ResolveLevelPaths("Lobby", index, paths)) << index;
        EXPECT_TRUE(capture.GetMessages().empty()) << index;
    }
    // Nothing was queued or recorded.
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(SceneManagerTest, WithoutBuildSettingsNoSceneResolves)
{
    // Empties the slot that SetUp filled. The lookup then has no scene list and must fail with the
    // same message as an unknown name.
    SetManagerAt(kBuildSettingsSlot, nullptr);
    LogCapture capture;
    LevelPaths paths;
    EXPECT_FALSE(Scenes().ResolveLevelPaths("Lobby", -1, paths));
    EXPECT_EQ(capture.CountMessage(NotInBuildMessage("Lobby", -1)), 1u);
}

TEST_F(SceneManagerTest, AnEmptySceneHasItsManagersAndBecomesActiveWithThem)
{
    RuntimeScene* scene = Scenes().CreateAndActivateEmptyScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_LT(scene->handle, 0);
    // Together with the check above, this pins handles of empty scenes to negative even numbers:
    // -2 would pass, while -3 fails because -3 % 2 is -1.
    EXPECT_EQ(scene->handle % 2, 0);
    EXPECT_EQ(scene->buildIndex, -1);
    EXPECT_EQ(scene->loadingState, kSceneLoaded);
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    // Slots from kSceneSettingsSlot up belong to a scene. Activation puts the scene's own objects
    // into the global table, so both lookups must give the same pointer.
    for (int32_t slot = kSceneSettingsSlot; slot < kManagerCount; ++slot)
    {
        Object* manager = scene->GetLevelManager(slot);
        if (slot == kNavMeshSettingsSlot)
        {
            // The navigation module, which holds that class, is not linked below it.
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        EXPECT_STREQ(manager->GetName(), kManagerClassNames[slot]);
        EXPECT_EQ(GetManagerAt(slot), manager);
    }
    // New root game objects join the active scene.
    Kolvi::GameObject& root = CreateGameObject("Root", {"Transform"});
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Root"}));
    // A transform refers to its scene by the address of the root list, not of the RuntimeScene.
    EXPECT_EQ(root.QueryTransform()->GetScene(), &scene->roots);
}

TEST_F(SceneManagerTest, UnloadingTheActiveOfTwoScenesActivatesTheOther)
{
    RuntimeScene* first = Scenes().CreateAndActivateEmptyScene();
    // CreateEmptyScene leaves the first scene active, so "InFirst" below lands in the first scene.
    RuntimeScene* second = Scenes().CreateEmptyScene();
    // Copied before the unload, because first must not be read once its scene is gone.
    const int32_t firstHandle = first->handle;
    CreateGameObject("InFirst", {"Transform"});
    // Static so that the lambdas can reach it without a capture, and cleared because it outlives a
    // single run of the test.
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    auto recordChange = [](int32_t previous, int32_t next) { s_Events.insert(s_Events.end(), {previous, next}); };
    auto recordUnload = [](int32_t handle) { s_Events.push_back(handle); };
    GlobalCallbacks::Get().activeSceneChanged.Register(recordChange);
    GlobalCallbacks::Get().sceneUnloaded.Register(recordUnload);

    EXPECT_TRUE(Scenes().UnloadScene(*first));
    // The callbacks are process-wide, so they are removed before the checks; left registered, they
    // would also record scene changes made by later tests.
    GlobalCallbacks::Get().activeSceneChanged.Unregister(recordChange);
    GlobalCallbacks::Get().sceneUnloaded.Unregister(recordUnload);
    EXPECT_EQ(Scenes().GetActiveScene(), second);
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
    // The active scene switches first, giving the pair (first, second), and only then is the first
    // reported as unloaded.
    EXPECT_EQ(s_Events, (std::vector<int32_t>{firstHandle, second->handle, firstHandle}));
    EXPECT_EQ(FindLiveGameObject("InFirst"), nullptr);
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), second->GetLevelManager(kSceneSettingsSlot));
}

TEST_F(SceneManagerTest, TheLastLoadedSceneIsNotUnloaded)
{
    RuntimeScene* only = Scenes().CreateAndActivateEmptyScene();
    CreateGameObject("Stays", {"Transform"});
    LogCapture capture;
    EXPECT_FALSE(Scenes().UnloadScene(*only));
    EXPECT_EQ(capture.CountMessage("Unloading the last scene (build index: -1), is not supported. Please use "
                                   "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another "
                                   "scene."),
              1u);
    EXPECT_EQ(Scenes().GetActiveScene(), only);
    EXPECT_NE(FindLiveGameObject("Stays"), nullptr);
}

TEST_F(SceneManagerTest, ScenesAreFoundByNameHandleAndIndex)
{
    uint8_t guid[16] = {};
    RuntimeScene* lobby = nullptr;
    // The record is handed out through the last argument while the load is still queued, so it can
    // be looked up by name, handle and build index before anything is read.
    LoadSceneOperation* operation = Scenes().LoadSceneAsync("Assets/Scenes/Lobby.kolvi", "level0",
                                                            "sharedassets0.assets", guid, 0, kSceneLoadAdditive,
                                                            false, &lobby);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->loadingState, kSceneLoading);
    EXPECT_EQ(Scenes().GetSceneByName("lobby"), lobby);
    EXPECT_EQ(Scenes().GetSceneByName("LOBBY"), lobby);
    EXPECT_EQ(Scenes().GetSceneByName("Other"), nullptr);
    EXPECT_EQ(Scenes().GetSceneByHandle(lobby->handle), lobby);
    EXPECT_EQ(Scenes().GetSceneByBuildIndex(0), lobby);
    EXPECT_EQ(Scenes().GetSceneByBuildIndex(1), nullptr);
    // A scene still loading is not unloaded; dropping its never-run load removes the record.
    EXPECT_FALSE(Scenes().UnloadScene(*lobby));
    GetPreloadManager().Stop();
    // Gives back the caller's reference to the operation. The lobby pointer must not be used after
    // this.
    operation->Release();
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
}

TEST_F(SceneManagerTest, OnlyRootGameObjectsAndTheirComponentsSurviveSceneChanges)
{
    RuntimeScene* scene = Scenes().CreateAndActivateEmptyScene();
    Kolvi::GameObject& root = MakeListeningHierarchy("Root", {"Child"});
    Kolvi::GameObject& child = *FindLiveGameObject("Child");
    LogCapture capture;
    EXPECT_FALSE(Scenes().DontDestroyOnLoad(child));
    EXPECT_FALSE(Scenes().DontDestroyOnLoad(*child.QueryTransform()));
    Material* asset = CreateObject<Material>(kMemBaseObject);
    EXPECT_FALSE(Scenes().DontDestroyOnLoad(*asset));
    // One message per refusal: the child, the child's transform and the asset, which has no game
    // object at all.
    EXPECT_EQ(capture.CountMessage("DontDestroyOnLoad only work for root GameObjects or components on root "
                                   "GameObjects."),
              3u);
    EXPECT_TRUE(Scenes().GetDontDestroyOnLoadList().empty());

    // Passing a component registers its game object, so the list holds the root's ID rather than
    // the listener's. The root also leaves the scene's root list.
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*root.QueryComponentExact(LevelLoadListener::kClassID)));
    EXPECT_EQ(Scenes().GetDontDestroyOnLoadList(), (std::vector<int32_t>{root.GetInstanceID()}));
    EXPECT_TRUE(RootNames(*scene).empty());
    std::set<int32_t> collected;
    Scenes().CollectDontDestroyOnLoadObjects(collected);
    // The collection covers the whole hierarchy: both game objects and each of their components,
    // although only the root was registered.
    std::set<int32_t> expected = {root.GetInstanceID(), child.GetInstanceID()};
    for (Kolvi::GameObject* gameObject : {&root, &child})
        for (int32_t index = 0; index < gameObject->GetComponentCount(); ++index)
            expected.insert(gameObject->GetComponentAtIndex(index).GetInstanceID());
    EXPECT_EQ(collected, expected);
}

TEST_F(SceneManagerTest, DestroyingTheWorldSparesSurvivorsAndPersistentObjectsAndReportsItsTime)
{
    Scenes().CreateAndActivateEmptyScene();
    MakeListeningHierarchy("World", {"WorldChild"});
    Kolvi::GameObject& survivor = CreateGameObject("Survivor", {"Transform"});
    survivor.SetHideFlags(kSurviveSceneChange);
    Kolvi::GameObject& prefab = CreateGameObject("Prefab", {"Transform"});
    prefab.SetPersistent(true);
    std::vector<int32_t> world;
    CollectWorldGameObjects(world);
    // Four game objects are alive, but the flagged survivor and the persistent prefab are not
    // counted as world.
    EXPECT_EQ(world.size(), 2u);

    FakeClock time;
    // Faking the clock makes the measured time repeatable, so the console line can be compared
    // exactly.
    FakeMachineClock clock(time);
    LogCapture capture;
    DestroyWorld();
    EXPECT_EQ(FindLiveGameObject("World"), nullptr);
    EXPECT_EQ(FindLiveGameObject("WorldChild"), nullptr);
    EXPECT_EQ(FindLiveGameObject("Survivor"), &survivor);
    EXPECT_EQ(FindLiveGameObject("Prefab"), &prefab);
    // Unlike UnloadScene, which refuses the last loaded scene, DestroyWorld leaves no scene and no
    // active one.
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0].text, "UnloadTime: 0.000000 ms\n");
    prefab.SetPersistent(false);
}

TEST(BuildSceneListTest, TheFirstMatchingEntryGivesTheIndex)
{
    const std::vector<std::string> scenes = {"Assets/Menu.kolvi", "Assets/Scenes/Menu.kolvi", "Other/Level.scene"};
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // "menu" fits entries 0 and 1 and takes the first, while "scenes/menu" fits only entry 1.
    // "level.scene" fails because it keeps the extension, and "Other/Level" because it includes
    // the first folder.
    for (const Case c : {Case{"menu", 0}, Case{"scenes/menu", 1}, Case{"LEVEL", 2}, Case{"level.scene", -1},
                         Case{"Other/Level", -1}, Case{"", -1}})
        EXPECT_EQ(GetSceneIndexByName(scenes, c.name), c.index) << c.name;
    EXPECT_EQ(GetSceneIndexByName({}, "menu"), -1);
}

TEST_F(SceneManagerTest, MergingMovesTheRootsInOrderAndUnloadsTheSource)
{
    RuntimeScene* destination = Scenes().CreateAndActivateEmptyScene();
    CreateGameObject("A", {"Transform"});
    RuntimeScene* source = Scenes().CreateEmptyScene();
    // The source is made active just long enough for B and C to be created in it.
    ASSERT_TRUE(Scenes().SetActiveScene(source));
    CreateGameObject("B", {"Transform"});
    CreateGameObject("C", {"Transform"});
    ASSERT_TRUE(Scenes().SetActiveScene(destination));

    EXPECT_TRUE(Scenes().MergeScenes(*source, *destination));
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
    // The moved roots are appended behind the destination's own A and keep their order.
    EXPECT_EQ(RootNames(*destination), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(FindLiveGameObject("B")->QueryTransform()->GetScene(), &destination->roots);
}
