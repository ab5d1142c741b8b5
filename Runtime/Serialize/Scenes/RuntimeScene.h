#pragma once
// One scene: the game objects loaded from one level file (its root transforms in an intrusive
// list) and its four managers (scene, render, lightmap and navigation settings).
#include <cstdint>
#include <string>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Transform/SceneRoots.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"

class GenericSlowGarbageCollector;

enum SceneLoadingState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
};

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

struct RuntimeScene
{
    static constexpr int32_t kFirstLevelManagerSlot = kSceneSettingsSlot;
    static constexpr int32_t kLevelManagerCount = kManagerCount - kSceneSettingsSlot;

    // From the run-time identifier counter: negative, even, never reused.
    int32_t handle = 0;
    std::string path;
    std::string name;
    std::string sharedAssetsPath;
    uint8_t guid[16] = {};
    int32_t buildIndex = -1;
    int32_t loadingState = kSceneNotLoaded;
    int32_t levelManagers[kLevelManagerCount] = {};
    SceneRootList roots;

    // The manager of slot 23 to 26, null when it has none.
    Object* GetLevelManager(int32_t slot) const;
    // Every root leaves the list; the game objects stay.
    void DetachAllRoots();
    // Destroys the game object of the first root until no root is left.
    void DestroyRoots();
    // Takes the scene's managers from the awake queue's manager bucket and makes the missing
    // ones; several of one class log an error and the first is kept.
    void ExtractLevelManagers(const std::vector<AwakeFromLoadQueue::Item>& managers);
    void CreateLevelManagers() { ExtractLevelManagers({}); }
    // Puts the existing managers into their slots of the managers table.
    void InstallLevelManagers() const;
    void DestroyLevelManagers();
    void MarkLevelManagersReachable(GenericSlowGarbageCollector& marker) const;
};
