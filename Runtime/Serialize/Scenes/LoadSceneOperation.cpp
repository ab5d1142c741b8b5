/*
 * Loads a scene's files and then brings the scene to life, either beside the current world or in
 * its place. Perform loads the preload list, the shared assets and the level file, sending scene
 * objects to m_AwakeQueue and the other waiting identifiers to m_Queues. IntegrateTimeSliced works
 * on the integration in slices, and IntegrateMainThread finishes it, awakes the scene and marks it
 * loaded. m_Scene stays set until then, which tells the destructor whether the scene record was
 * ever completed.
 */
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"

#include <functional>
#include <set>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"

namespace
{
// Progress reached when Perform ends; the rest is added once IntegrateMainThread has finished.
constexpr float kLoadedProgress = 0.9f;
// Hide-flag value of game objects that survive the destruction of the old world.
constexpr uint32_t kSurviveSceneChangeHideFlag = 4;

// Scene objects are what the level file holds besides its assets.
bool IsSceneObjectClass(int32_t classID)
{
    for (const int32_t asset :
         {kClassID_Material, kClassID_Sprite, kClassID_AnimationClip, kClassID_Texture, kClassID_Mesh})
        if (IsDerivedFrom(classID, asset))
            return false;
    return true;
}

std::vector<int32_t> LoadPreloadList(PersistentManager& manager, const std::string& sharedAssetsPath)
{
    if (sharedAssetsPath.empty())
        return {};
    // The preload data is expected at local identifier 1 of the shared assets file. If nothing
    // loads there, or an object of another class does, the cast gives null and the list is empty.
    const int32_t preloadID = manager.GetInstanceIDFromPathAndFileID(sharedAssetsPath, 1);
    Object* object = InstanceIDToObject(preloadID, kInstanceIDLookupLocked);
    if (!object)
        object = manager.LoadObject(preloadID);
    const PreloadData* preload = dynamic_cast<PreloadData*>(object);
    if (!preload)
        return {};
    // Scripts first, then by file and position, with what the named bundles add.
    std::vector<int32_t> assets = preload->GetAssetInstanceIDs();
    std::vector<std::string> dependencies(preload->m_Dependencies.begin(), preload->m_Dependencies.end());
    GetAssetBundleManager().CollectPreloadDependencies(nullptr, dependencies, false, assets);
    return assets;
}

void SendLevelWasLoaded(int32_t buildIndex)
{
    // Identifiers are gathered before any message goes out, because a receiver may change the
    // linked lists while they are being walked.
    std::vector<int32_t> active;
    if (ActiveGameObjectLists* lists = GetActiveGameObjectLists())
        for (ListNode<Kolvi::GameObject>* list : {&lists->tagged, &lists->untagged})
            for (ListNode<Kolvi::GameObject>* node = list->GetNext(); node != list; node = node->GetNext())
                active.push_back(node->GetOwner()->GetInstanceID());
    // Receivers may destroy game objects: each is looked up again before it is told.
    for (const int32_t instanceID : active)
    {
        auto* gameObject = dynamic_cast<Kolvi::GameObject*>(InstanceIDToObject(instanceID, kInstanceIDLookupLocked));
        // A game object that an earlier receiver deactivated gets no message either.
        if (!gameObject || !gameObject->IsActive())
            continue;
        MessageData data = MessageData::Int(buildIndex);
        gameObject->SendMessageAny(kOnLevelWasLoaded, data);
    }
}

// What the player does after a single or first-scene activation.
void PlayerAfterSceneLoad()
{
    GlobalCallbacks::Get().afterLevelLoaded.Invoke();
    if (Object* physics = GetManagerAt(kPhysicsManagerSlot))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace

LoadSceneOperation::LoadSceneOperation(RuntimeScene& scene, std::string levelFile, int32_t mode,
                                       bool mustCompleteNextFrame)
    : LoadOperation({}), m_Scene(&scene), m_LevelFile(std::move(levelFile)), m_Mode(mode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    // The records belong to the scene manager: without it there is nothing to look at.
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    // After a completed IntegrateMainThread m_Scene is null, so the record is removed only for an
    // operation dropped while its scene was still loading.
    if (manager && m_Scene && m_Scene->loadingState == kSceneLoading)
        manager->RemoveNeverLoadedScene(*m_Scene);
}

void LoadSceneOperation::Perform()
{
    NoteProceduralLoadStarted();
    PersistentManager& manager = *GetPersistentManager();
    const std::string& sharedAssetsPath = m_Scene->sharedAssetsPath;
    std::vector<int32_t> preload = LoadPreloadList(manager, sharedAssetsPath);

    const std::string error = manager.GetLoadErrorMessage(m_LevelFile);
    // The message is only logged; the load goes on with whatever the file yields.
    if (!error.empty())
        KV_LOG_ERROR(error);

    manager.Lock();
    std::vector<int64_t> localIdentifiers;
    std::vector<int32_t> classIDs;
    manager.GetLocalIDsAndClassIDsAtPath(m_LevelFile, localIdentifiers, classIDs);
    std::vector<int64_t> loadList;
    // Positions in loadList, not in localIdentifiers, because the global managers are left out.
    // For a file holding a global manager, a material and a game object, loadList gets two entries
    // and scenePositions holds 1.
    std::vector<size_t> scenePositions;
    for (size_t index = 0; index < localIdentifiers.size(); ++index)
    {
        if (IsDerivedFrom(classIDs[index], kClassID_GlobalGameManager))
            continue;
        if (IsSceneObjectClass(classIDs[index]))
            scenePositions.push_back(loadList.size());
        loadList.push_back(localIdentifiers[index]);
    }
    manager.Unlock();

    LoadProgress progress;
    progress.target = &GetProgressField();
    progress.scale = kLoadedProgress;
    progress.total = float(loadList.size() + preload.size());
    progress.callbacks.push_back({&ClassifyLoadedObject, &m_Queues});
    manager.LoadObjects(preload.data(), int32_t(preload.size()), &progress);
    // Swapping with an empty vector gives the memory back before the larger loads; clear would
    // keep the capacity.
    std::vector<int32_t>().swap(preload);

    std::vector<int64_t> sharedLocalIdentifiers;
    std::vector<int32_t> sharedInstanceIDs;
    if (!sharedAssetsPath.empty())
        manager.LoadFileCompletely(sharedAssetsPath, sharedLocalIdentifiers, sharedInstanceIDs, true, false, &progress);
    // Collected twice, after the shared assets and again after the level file, so that objects
    // from both loads reach m_Queues.
    std::vector<int32_t> waiting;
    manager.CopyIntegrationIDs(waiting);

    // Held from loading the level to closing its streams, so that no other holder of the lock
    // comes between loading the scene objects and extracting them.
    manager.Lock();
    std::vector<int32_t> instanceIDs;
    manager.LoadFileCompletely(m_LevelFile, loadList, instanceIDs, false, true, &progress);
    std::vector<int32_t> sceneObjects;
    // Relies on instanceIDs running parallel to loadList.
    for (const size_t position : scenePositions)
        sceneObjects.push_back(instanceIDs[position]);
    manager.ExtractIntegrationObjects(sceneObjects.data(), int32_t(sceneObjects.size()), m_AwakeQueue);
    manager.CopyIntegrationIDs(waiting);
    // std::cref keeps the list from copying both strings. The shared assets path may be empty and
    // is then skipped.
    for (const std::string& path : {std::cref(m_LevelFile), std::cref(sharedAssetsPath)})
        if (!path.empty() && !manager.IsExternalStreamPath(path))
            manager.UnloadStream(path, true);
    manager.Unlock();

    // An identifier copied twice is integrated once; the second try finds nothing to do.
    for (const int32_t instanceID : waiting)
        m_Queues.objects.Push(instanceID);
    SetProgress(kLoadedProgress);
}

// Holds a performed operation back for one more call: the first time the base class is done,
// m_Delay is set and false returned, and the next call gives true. With any other status the
// result is true at once.
bool LoadSceneOperation::IntegrateTimeSliced(int32_t budgetMilliseconds)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMilliseconds))
        return false;
    if (m_Delay || GetStatus() != kPreloadOperationPerformed)
        return true;
    m_Delay = true;
    return false;
}

void LoadSceneOperation::AwakeScene()
{
    // The level managers leave the queue before it is awakened. An additive load does not install
    // its own, so those of the running world stay in place; otherwise they are installed before
    // any callback or object awakes.
    m_Scene->ExtractLevelManagers(m_AwakeQueue.GetBucket(0));
    if (m_Mode != kSceneLoadAdditive)
        m_Scene->InstallLevelManagers();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeSceneAwake.Invoke(m_Scene->handle, &m_AwakeQueue, m_Mode);
    m_AwakeQueue.PersistentManagerAwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    callbacks.afterSceneAwake.Invoke(m_Scene->handle, &m_AwakeQueue, m_Mode);
}

// The order matters: survivors are marked, the old world is destroyed, the marks are taken off,
// and only then are the new scene's objects registered and awakened.
void LoadSceneOperation::ActivateReplacingWorld()
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    std::set<int32_t> surviving;
    scenes.CollectDontDestroyOnLoadObjects(surviving);
    // Marked for the destruction to pass them over, unmarked again afterwards.
    std::vector<int32_t> marked;
    for (const int32_t instanceID : surviving)
    {
        Object* object = InstanceIDToObject(instanceID, kInstanceIDLookupLocked);
        // An object that already carries the flag is not put in marked, so it keeps the flag
        // afterwards.
        if (!object || (object->GetHideFlags() & kSurviveSceneChangeHideFlag))
            continue;
        object->SetHideFlags(object->GetHideFlags() | kSurviveSceneChangeHideFlag);
        marked.push_back(instanceID);
    }
    DestroyWorld();
    // Looked up again by identifier, since a pointer kept from before DestroyWorld could be stale.
    for (const int32_t instanceID : marked)
        if (Object* object = InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
            object->SetHideFlags(object->GetHideFlags() & ~kSurviveSceneChangeHideFlag);

    m_AwakeQueue.RegisterObjectInstanceIDs();
    AwakeScene();
    PlayerAfterSceneLoad();
    // The first scene sends no level message; only a single load does.
    if (m_Mode == kSceneLoadSingle)
        SendLevelWasLoaded(m_Scene->buildIndex);
    GlobalCallbacks::Get().afterSingleSceneLoad.Invoke();
    if (m_Mode == kSceneLoadFirstScene)
        if (Object* physics = GetManagerAt(kPhysicsManagerSlot))
            physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    // Paired with PopIntegratingScene below; the scene stays pushed through integration and
    // awakening.
    scenes.PushIntegratingScene(*m_Scene);
    LoadOperation::IntegrateMainThread();
    if (m_Mode == kSceneLoadAdditive)
    {
        m_AwakeQueue.RegisterObjectInstanceIDs();
        AwakeScene();
    }
    else
    {
        ActivateReplacingWorld();
    }
    scenes.PopIntegratingScene();
    m_Scene->loadingState = kSceneLoaded;
    // An additive scene becomes active only when there is no active scene yet.
    if (!scenes.GetActiveScene())
        scenes.SetActiveScene(m_Scene);
    // From here the destructor leaves the scene record alone.
    m_Scene = nullptr;
    // Drops the queue's entries, which have been awakened by now.
    m_AwakeQueue = AwakeFromLoadQueue();
    SetProgress(1.0f);
}
