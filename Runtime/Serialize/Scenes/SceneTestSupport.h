#pragma once
// Test support of the scene manager: the asset fixture with the level managers, the process-wide
// scene manager and build settings listing three scenes, a component that records the
// "OnLevelWasLoaded" it receives, and writers of level files from live hierarchies. Include it in
// one source file per executable: it fills the listener's transfer slots.
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Resources/AssetTestSupport.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

class LevelLoadListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(LevelLoadListener, Kolvi::Component, 39, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LevelLoadListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    struct Received
    {
        std::string gameObject;
        int32_t buildIndex;
    };
    static inline std::vector<Received> s_Received;

    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnLevelWasLoaded, &Receive, kMessageParameterInt);
    }

protected:
    ~LevelLoadListener() override = default;

private:
    static void Receive(Object& receiver, int32_t, MessageData& data)
    {
        s_Received.push_back({static_cast<Kolvi::Component&>(receiver).GetGameObject().GetName(), data.GetInt()});
    }
};

template <class TransferFunction>
void LevelLoadListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(LevelLoadListener)

inline void RegisterSceneTestClasses(ClassRegistry& registry)
{
    RegisterLevelManagerStandIns(registry);
    RegisterClassCallbacksOf<LevelLoadListener>(registry, &LevelLoadListener::InitializeClass);
}

class SceneTest : public AssetTest
{
protected:
    static inline const std::vector<std::string> kScenePaths = {"Assets/Scenes/Lobby.kolvi",
                                                                "Assets/Scenes/Level1.kolvi",
                                                                "Assets/Scenes/Extra.kolvi"};
    static constexpr uint8_t kZeroGUID[16] = {};

    SceneTest() : AssetTest(&RegisterSceneTestClasses) {}

    void SetUp() override
    {
        AssetTest::SetUp();
        auto* settings = CreateObject<StandIn::BuildSettings>(kMemBaseObject);
        settings->scenes = kScenePaths;
        SetManagerAt(kBuildSettingsSlot, settings);
        GetPreloadManager().SetSleepFunction(&NoPause);
        CreateRuntimeSceneManager();
        LevelLoadListener::s_Received.clear();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        DestroyRuntimeSceneManager();
        AssetTest::TearDown();
    }

    static void NoPause(double) {}
    static RuntimeSceneManager& Scenes() { return *GetRuntimeSceneManager(); }

    // Writes "level%d" from the hierarchies of the roots (then destroys them) and
    // "sharedassets%d.assets" from the assets, and maps both file names into the data folder.
    void WriteLevel(int32_t buildIndex, const std::vector<Kolvi::GameObject*>& roots,
                    const std::vector<PlayerDataObject>& sharedAssets = {}, const std::vector<Object*>& extra = {})
    {
        std::vector<std::pair<int64_t, Object*>> objects;
        for (Kolvi::GameObject* root : roots)
            AddHierarchyObjects(*root, objects);
        for (Object* object : extra)
            objects.emplace_back(int64_t(objects.size() + 1), object);
        const std::string levelFile = GetLevelFileName(buildIndex);
        std::filesystem::create_directories(DataFolder());
        WriteDiskFile(DataFolder() + levelFile, BuildFileOfLiveObjects(SerializedFileLayout(), objects));
        for (Kolvi::GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        for (Object* object : extra)
            Object::DestroySingle(object);

        const std::string sharedAssetsFile = FormatString("sharedassets%d.assets", buildIndex);
        const PlayerDataFiles built = BuildObjectFile(SerializedFileLayout(), sharedAssetsFile, sharedAssets, true);
        ASSERT_EQ(built.error, "");
        WriteDiskFile(DataFolder() + sharedAssetsFile, built.files.at(sharedAssetsFile));
        ASSERT_TRUE(std::filesystem::exists(DataFolder() + levelFile));
        PathRemapTable& remaps = GetPersistentManager()->GetPathRemapTable();
        remaps.SetPathRemap(levelFile, DataFolder() + levelFile);
        remaps.SetPathRemap(sharedAssetsFile, DataFolder() + sharedAssetsFile);
    }

    // A root game object with a transform and a listener, and children of the same kind.
    static Kolvi::GameObject& MakeListeningHierarchy(const char* name, std::initializer_list<const char*> children = {})
    {
        Kolvi::GameObject& root = CreateGameObject(name, {"Transform", "LevelLoadListener"});
        for (const char* child : children)
            CreateGameObject(child, {"Transform", "LevelLoadListener"})
                .QueryTransform()
                ->SetParent(root.QueryTransform(), kLocalPositionStays);
        return root;
    }

    // The root game objects' names of the scene, in list order.
    static std::vector<std::string> RootNames(RuntimeScene& scene)
    {
        std::vector<std::string> names;
        ListNode<Transform>& head = scene.roots.GetHead();
        for (ListNode<Transform>* node = head.GetNext(); node != &head; node = node->GetNext())
            names.push_back(node->GetOwner()->GetGameObject().GetName());
        return names;
    }

    // The first scene, loaded synchronously as the player's start does.
    RuntimeScene* LoadFirstScene()
    {
        Scenes().CreateAndActivateEmptyScene();
        Scenes().ClearDontDestroyOnLoadList();
        return Scenes().LoadScene(kScenePaths[0], "level0", "sharedassets0.assets", kZeroGUID, 0,
                                  kSceneLoadFirstScene);
    }

    // Loads the scene by name as a script does; its record is returned through scene.
    LoadSceneOperation* LoadByName(const std::string& name, int32_t mode, RuntimeScene** scene = nullptr)
    {
        LoadSceneOperation* operation =
            Scenes().LoadSceneByNameOrIndex(name, -1, mode == kSceneLoadAdditive, false);
        if (scene)
            *scene = operation ? operation->GetScene() : nullptr;
        return operation;
    }
};
