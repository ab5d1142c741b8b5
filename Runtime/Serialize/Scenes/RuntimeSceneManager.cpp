#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

namespace
{
RuntimeSceneManager* g_SceneManager = nullptr;

// Hide-flag value of game objects that survive the destruction of the old world.
constexpr uint32_t kSurvivorHideFlag = 4;
// Script references follow into the unused-asset pass queued behind a single load.
constexpr int32_t kUnloadIncludingScriptReferences = 1;

SceneRootList* ActiveSceneRoots()
{
    RuntimeScene* scene = g_SceneManager ? g_SceneManager->GetActiveScene() : nullptr;
    return scene ? &scene->roots : nullptr;
}

SceneRootList* IntegratingSceneRoots()
{
    RuntimeScene* scene = g_SceneManager ? g_SceneManager->GetIntegratingScene() : nullptr;
    return scene ? &scene->roots : nullptr;
}

void MarkProcessSceneManagers(GenericSlowGarbageCollector& marker)
{
    if (g_SceneManager)
        g_SceneManager->MarkLevelManagersReachable(marker);
}

int32_t AllocateSceneHandle()
{
    MutexLock lock(GetInstanceIDLock());
    return AllocateRuntimeInstanceID();
}

Kolvi::GameObject* GameObjectOf(Object& object)
{
    if (auto* gameObject = dynamic_cast<Kolvi::GameObject*>(&object))
        return gameObject;
    auto* component = dynamic_cast<Kolvi::Component*>(&object);
    return component ? component->GetGameObjectPtr() : nullptr;
}

// The game object, its components and its children's, depth first.
void CollectHierarchy(Kolvi::GameObject& gameObject, std::set<int32_t>& objects)
{
    objects.insert(gameObject.GetInstanceID());
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
        objects.insert(gameObject.GetComponentAtIndex(index).GetInstanceID());
    if (const Transform* transform = gameObject.QueryTransform())
        for (int32_t index = 0; index < transform->GetChildCount(); ++index)
            CollectHierarchy(transform->GetChild(index).GetGameObject(), objects);
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager()
{
    SceneRootsHooks hooks;
    hooks.getActiveScene = &ActiveSceneRoots;
    hooks.getIntegratingScene = &IntegratingSceneRoots;
    SetSceneRootsHooks(hooks);
    GlobalCallbacks::Get().markGarbageCollectorRoots.Register(&MarkProcessSceneManagers);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks::Get().markGarbageCollectorRoots.Unregister(&MarkProcessSceneManagers);
    SetSceneRootsHooks(SceneRootsHooks());
    for (RuntimeScene* scene : m_Scenes)
        FreeScene(scene);
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
        if (scene->handle == handle)
            return scene;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetSceneByName(const std::string& name) const
{
    const bool wholeName = name.find('/') != std::string::npos;
    for (RuntimeScene* scene : m_Scenes)
    {
        const std::string compared = wholeName ? scene->name : LastPathComponent(scene->name);
        if (StrICmp(compared.c_str(), name.c_str()) == 0)
            return scene;
    }
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetSceneByBuildIndex(int32_t buildIndex) const
{
    for (RuntimeScene* scene : m_Scenes)
        if (scene->buildIndex == buildIndex)
            return scene;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetIntegratingScene() const
{
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    return m_ActiveScene ? m_ActiveScene : GetIntegratingScene();
}

bool RuntimeSceneManager::ResolveLevelPaths(const std::string& name, int32_t buildIndex, LevelPaths& out) const
{
    out = LevelPaths();
    if (buildIndex == -1)
    {
        // A scene of a loaded bundle is read from the bundle's open serialized file.
        const std::string bundleScene = GetAssetBundleManager().GetScenePath(name);
        PersistentManager* persistent = GetPersistentManager();
        if (!bundleScene.empty() && persistent && persistent->IsExternalStreamPath(bundleScene))
        {
            out.path = out.levelFile = bundleScene;
            out.sharedAssetsPath = bundleScene + ".sharedAssets";
            return true;
        }
    }
    const std::vector<std::string>& scenes = GetBuildScenePaths();
    const int32_t index = buildIndex == -1 ? GetSceneIndexByName(scenes, name) : buildIndex;
    if (buildIndex != -1 && (buildIndex < 0 || size_t(buildIndex) >= scenes.size()))
        return false;
    out.buildIndex = index;
    if (index >= 0 && size_t(index) < scenes.size())
    {
        out.path = scenes[size_t(index)];
        out.levelFile = GetLevelFileName(index);
    }
    if (out.path.empty() && out.levelFile.empty())
    {
        KV_LOG_ERROR(FormatString("Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                                  "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                  "settings use the menu File->Build Settings...",
                                  name.c_str(), buildIndex));
        return false;
    }
    out.sharedAssetsPath = FormatString("sharedassets%d.assets", index);
    return true;
}

RuntimeScene* RuntimeSceneManager::AddScene(const std::string& path, const std::string& sharedAssetsPath,
                                            int32_t buildIndex)
{
    RuntimeScene* scene = KV_NEW(RuntimeScene, kMemSceneManager);
    scene->handle = AllocateSceneHandle();
    scene->path = path;
    scene->name = RemoveExtension(LastPathComponent(path));
    scene->sharedAssetsPath = sharedAssetsPath;
    scene->buildIndex = buildIndex;
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::FreeScene(RuntimeScene* scene)
{
    KV_DELETE(scene, kMemSceneManager);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const std::string& path, const std::string& levelFile,
                                                        const std::string& sharedAssetsPath,
                                                        const uint8_t (&guid)[16], int32_t buildIndex, int32_t mode,
                                                        bool mustCompleteNextFrame, RuntimeScene** outScene)
{
    RuntimeScene* scene = AddScene(path, sharedAssetsPath, buildIndex);
    std::copy(std::begin(guid), std::end(guid), scene->guid);
    if (outScene)
        *outScene = scene;
    return QueueLoadSceneOperation(*scene, levelFile, mode, mustCompleteNextFrame);
}

RuntimeScene* RuntimeSceneManager::LoadScene(const std::string& path, const std::string& levelFile,
                                             const std::string& sharedAssetsPath, const uint8_t (&guid)[16],
                                             int32_t buildIndex, int32_t mode)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(path, levelFile, sharedAssetsPath, guid, buildIndex, mode, true, &scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return scene;
}

LoadSceneOperation* RuntimeSceneManager::QueueLoadSceneOperation(RuntimeScene& scene, const std::string& levelFile,
                                                                 int32_t mode, bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation = new LoadSceneOperation(scene, levelFile, mode, mustCompleteNextFrame);
    scene.loadingState = kSceneLoading;
    GetPreloadManager().AddToQueue(*operation);
    if (mode == kSceneLoadSingle)
        CreateUnloadUnusedAssetsOperation(kUnloadIncludingScriptReferences)->Release();
    return operation;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneByNameOrIndex(const std::string& name, int32_t buildIndex,
                                                                bool additive, bool mustCompleteNextFrame)
{
    LevelPaths paths;
    if (!ResolveLevelPaths(name, buildIndex, paths))
        return nullptr;
    static constexpr uint8_t kZeroGUID[16] = {};
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(paths.path, paths.levelFile, paths.sharedAssetsPath, kZeroGUID, paths.buildIndex,
                       additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame, &scene);
    if (buildIndex == -1)
        scene->name = name;
    return operation;
}

bool RuntimeSceneManager::UnloadSceneByNameOrIndex(const std::string& name, int32_t buildIndex)
{
    RuntimeScene* scene = buildIndex == -1 ? GetSceneByName(name) : GetSceneByBuildIndex(buildIndex);
    return scene && UnloadScene(*scene);
}

RuntimeScene* RuntimeSceneManager::CreateEmptyScene()
{
    RuntimeScene* scene = AddScene("", "", -1);
    scene->CreateLevelManagers();
    scene->loadingState = kSceneLoaded;
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    RuntimeScene* scene = CreateEmptyScene();
    SetActiveScene(scene);
    return scene;
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    if (!scene || scene->loadingState != kSceneLoaded || scene == m_ActiveScene)
        return false;
    RuntimeScene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    scene->InstallLevelManagers();
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous ? previous->handle : 0, scene->handle);
    return true;
}

bool RuntimeSceneManager::UnloadScene(RuntimeScene& scene)
{
    const auto found = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    if (found == m_Scenes.end() || scene.loadingState == kSceneLoading)
        return false;
    if (scene.loadingState == kSceneLoaded)
    {
        const auto isOtherLoaded = [&](const RuntimeScene* other) {
            return other != &scene && other->loadingState == kSceneLoaded;
        };
        const auto other = std::find_if(m_Scenes.begin(), m_Scenes.end(), isOtherLoaded);
        if (other == m_Scenes.end())
        {
            KV_LOG_WARNING(FormatString("Unloading the last scene %s(build index: %d), is not supported. Please use "
                                        "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to "
                                        "another scene.",
                                        scene.path.c_str(), scene.buildIndex));
            return false;
        }
        if (m_ActiveScene == &scene)
            SetActiveScene(*other);
        scene.DestroyRoots();
        GlobalCallbacks::Get().sceneUnloaded.Invoke(scene.handle);
        scene.DestroyLevelManagers();
        scene.loadingState = kSceneNotLoaded;
    }
    m_Scenes.erase(std::find(m_Scenes.begin(), m_Scenes.end(), &scene));
    FreeScene(&scene);
    return true;
}

void RuntimeSceneManager::UnloadAllScenes()
{
    for (const RuntimeScene* scene : m_Scenes)
        if (scene->loadingState == kSceneLoaded)
            GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->handle);
    std::vector<RuntimeScene*> kept;
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->loadingState == kSceneLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->loadingState == kSceneLoaded)
        {
            scene->DestroyLevelManagers();
            scene->DetachAllRoots();
        }
        FreeScene(scene);
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

bool RuntimeSceneManager::MergeScenes(RuntimeScene& source, RuntimeScene& destination)
{
    while (source.roots.GetHead().IsLinked())
        AddRootTransform(destination.roots, *source.roots.GetHead().GetNext()->GetOwner());
    return UnloadScene(source);
}

void RuntimeSceneManager::RemoveNeverLoadedScene(RuntimeScene& scene)
{
    const auto found = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    if (found == m_Scenes.end())
        return;
    m_Scenes.erase(found);
    FreeScene(&scene);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    Kolvi::GameObject* gameObject = GameObjectOf(object);
    Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!transform || transform->GetParent())
    {
        KV_LOG_WARNING("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    m_DontDestroyOnLoad.push_back(gameObject->GetInstanceID());
    RemoveRootTransform(*transform);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& objects)
{
    objects.clear();
    for (size_t index = 0; index < m_DontDestroyOnLoad.size();)
    {
        auto* gameObject =
            dynamic_cast<Kolvi::GameObject*>(InstanceIDToObject(m_DontDestroyOnLoad[index], kInstanceIDLookupLocked));
        if (!gameObject)
        {
            m_DontDestroyOnLoad[index] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        CollectHierarchy(*gameObject, objects);
        ++index;
    }
}

void RuntimeSceneManager::MarkLevelManagersReachable(GenericSlowGarbageCollector& marker) const
{
    for (const RuntimeScene* scene : m_Scenes)
        scene->MarkLevelManagersReachable(marker);
}

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return g_SceneManager;
}

void CreateRuntimeSceneManager()
{
    if (!g_SceneManager)
        g_SceneManager = KV_NEW(RuntimeSceneManager, kMemSceneManager);
}

void DestroyRuntimeSceneManager()
{
    KV_DELETE(g_SceneManager, kMemSceneManager);
    g_SceneManager = nullptr;
}

void CollectWorldGameObjects(std::vector<int32_t>& instanceIDs)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfClass(kClassID_GameObject, gameObjects, false);
    for (const Object* object : gameObjects)
        if (!object->IsPersistent() && !(object->GetHideFlags() & kSurvivorHideFlag))
            instanceIDs.push_back(object->GetInstanceID());
}

void DestroyWorld()
{
    const uint64_t start = GetMachineClock().GetAbsoluteTicks();
    GlobalCallbacks::Get().beforeDestroyWorld.Invoke();
    std::vector<int32_t> world;
    CollectWorldGameObjects(world);
    // Roots first, each with its subtree; what a root's destruction left is destroyed after.
    for (const bool rootsOnly : {true, false})
    {
        for (const int32_t instanceID : world)
        {
            auto* gameObject = dynamic_cast<Kolvi::GameObject*>(InstanceIDToObject(instanceID, kInstanceIDLookupLocked));
            if (!gameObject)
                continue;
            const Transform* transform = gameObject->QueryTransform();
            if (rootsOnly && transform && transform->GetParent())
                continue;
            DestroyGameObjectHierarchy(*gameObject);
        }
    }
    if (g_SceneManager)
        g_SceneManager->UnloadAllScenes();
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    const float seconds = float(double(TicksToNanoseconds(GetMachineClock().GetAbsoluteTicks() - start)) * 1e-9);
    ConsolePrint("UnloadTime: %f ms\n", double(seconds * 1000.0f));
}
