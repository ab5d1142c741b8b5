#pragma once
// The engine's step after a scene load replaced the previous scenes. Installed on the scene
// loader's after-single-load list by the engine start and removed at shutdown.

void ResetEngineAfterSceneLoad();
void InstallSceneLoadSteps();
void RemoveSceneLoadSteps();
