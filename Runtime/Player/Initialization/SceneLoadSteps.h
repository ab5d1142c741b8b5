#pragma once
// The engine's steps after a scene load replaced the previous scenes. Installed on the scene
// loader's after-single-load list by the engine start and removed at shutdown. Before the
// objects of such a load wake up, the on-screen keyboard is hidden (an additive load leaves it),
// so a keyboard their wake-up opens stays open.
#include <cstdint>

class AwakeFromLoadQueue;

void ResetEngineAfterSceneLoad();
// The time since the level load counts from the current frame.
void RestartTimeAfterSceneLoad();
// On the scene manager's before-awake list: hides the keyboard for a load that replaces the scenes.
void HideKeyboardBeforeReplacingSceneAwakes(int32_t sceneHandle, AwakeFromLoadQueue* queue, int32_t loadMode);
void InstallSceneLoadSteps();
void RemoveSceneLoadSteps();
