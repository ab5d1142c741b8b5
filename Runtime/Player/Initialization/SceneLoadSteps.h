#pragma once
// The engine steps the scene loader runs around a scene change.
#include <cstdint>
#include <vector>

// After a non-additive load replaced the previous scenes.
void ResetEngineAfterSceneLoad();
// Appends the game objects a scene unload destroys: those neither persistent nor surviving.
void CollectSceneGameObjects(std::vector<int32_t>& instanceIDs);
// Empty steps before and after the scene change; each returns its argument.
int32_t LevelChangeHookA(int32_t value);
int32_t LevelChangeHookB(int32_t value);
int32_t LevelChangeHookC(int32_t value);
