#pragma once
// The engine's steps after a scene load replaced the previous scenes. Installed on the scene
// loader's after-single-load list by the engine start and removed at shutdown.

void ResetEngineAfterSceneLoad();
// The time since the level load counts from the current frame.
void RestartTimeAfterSceneLoad();
void InstallSceneLoadSteps();
void RemoveSceneLoadSteps();
