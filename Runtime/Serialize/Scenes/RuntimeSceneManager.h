#pragma once
// The scene manager: the list of scenes, the active one, the stack of scenes being activated,
// and the list of root game objects that survive single scene loads. It resolves a scene name
// or build index to its files and loads scenes through the loading queue. Main thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/Scenes/RuntimeScene.h"

class LoadSceneOperation;
class Object;

struct LevelPaths
{
    std::string path;
    std::string levelFile;
    std::string sharedAssetsPath;
    int32_t buildIndex = -1;
};

class RuntimeSceneManager
{
public:
    // Installs itself as the source of the scenes new root transforms join, and marks every
    // scene's managers as used for the unused-asset pass.
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual RuntimeScene* GetSceneByHandle(int32_t handle) const;
    // Moves the source's roots to the destination, then unloads the source.
    virtual bool MergeScenes(RuntimeScene& source, RuntimeScene& destination);

    // By name (index -1) among the scenes of loaded bundles, then through the build settings; or
    // by build index. False when none finds a scene (a name is reported, an index out of range
    // is not).
    bool ResolveLevelPaths(const std::string& name, int32_t buildIndex, LevelPaths& out) const;
    // A new scene record and its queued load; the caller holds the returned operation.
    LoadSceneOperation* LoadSceneAsync(const std::string& path, const std::string& levelFile,
                                       const std::string& sharedAssetsPath, const uint8_t (&guid)[16],
                                       int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame,
                                       RuntimeScene** outScene);
    // Loads and activates the scene before returning it.
    RuntimeScene* LoadScene(const std::string& path, const std::string& levelFile, const std::string& sharedAssetsPath,
                            const uint8_t (&guid)[16], int32_t buildIndex, int32_t mode);
    // A single load also queues an unused-asset pass right behind the scene's load.
    LoadSceneOperation* QueueLoadSceneOperation(RuntimeScene& scene, const std::string& levelFile, int32_t mode,
                                                bool mustCompleteNextFrame);

    // What scripts load and unload by: a name (build index -1) or a build index. A load by name
    // names the scene as asked; null or false when no scene is found.
    LoadSceneOperation* LoadSceneByNameOrIndex(const std::string& name, int32_t buildIndex, bool additive,
                                               bool mustCompleteNextFrame);
    bool UnloadSceneByNameOrIndex(const std::string& name, int32_t buildIndex);

    RuntimeScene* CreateEmptyScene();
    RuntimeScene* CreateAndActivateEmptyScene();
    bool UnloadScene(RuntimeScene& scene);
    // Forgets every scene that is not loading: the loaded ones lose their managers and roots.
    void UnloadAllScenes();

    RuntimeScene* GetSceneByName(const std::string& name) const;
    RuntimeScene* GetSceneByBuildIndex(int32_t buildIndex) const;
    int32_t GetSceneCount() const { return int32_t(m_Scenes.size()); }
    RuntimeScene* GetSceneAt(int32_t index) const { return m_Scenes[size_t(index)]; }
    // The active scene, else the one being activated, else null.
    RuntimeScene* GetActiveScene() const;
    bool SetActiveScene(RuntimeScene* scene);

    // Only root game objects and components of them; the object leaves its scene's roots.
    bool DontDestroyOnLoad(Object& object);
    // The surviving game objects with their components and children; entries of destroyed
    // objects leave the list.
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& objects);
    const std::vector<int32_t>& GetDontDestroyOnLoadList() const { return m_DontDestroyOnLoad; }
    void ClearDontDestroyOnLoadList() { m_DontDestroyOnLoad.clear(); }

    // The scene a load is activating.
    void PushIntegratingScene(RuntimeScene& scene) { m_IntegratingScenes.push_back(&scene); }
    void PopIntegratingScene() { m_IntegratingScenes.pop_back(); }
    RuntimeScene* GetIntegratingScene() const;

    // Takes the record of a load that never activated out of the list.
    void RemoveNeverLoadedScene(RuntimeScene& scene);
    void MarkLevelManagersReachable(GenericSlowGarbageCollector& marker) const;

private:
    RuntimeScene* AddScene(const std::string& path, const std::string& sharedAssetsPath, int32_t buildIndex);
    static void FreeScene(RuntimeScene* scene);

    std::vector<RuntimeScene*> m_Scenes;
    RuntimeScene* m_ActiveScene = nullptr;
    std::vector<RuntimeScene*> m_IntegratingScenes;
    std::vector<int32_t> m_DontDestroyOnLoad;
};

// The process-wide manager (label "SceneManager"), made by the engine's start-up list; null
// outside.
RuntimeSceneManager* GetRuntimeSceneManager();
void CreateRuntimeSceneManager();
void DestroyRuntimeSceneManager();

// Every live game object that is neither persistent nor marked to survive (hide-flag value 4).
void CollectWorldGameObjects(std::vector<int32_t>& instanceIDs);
// Destroys the old world before a single scene load: every collected game object, roots
// first, then the records of the old scenes; prints "UnloadTime: %f ms".
void DestroyWorld();
