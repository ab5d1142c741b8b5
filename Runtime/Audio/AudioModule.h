#pragma once
// The audio module: its classes, and its start and end, which make and drop the process-wide
// audio manager and hand the player loop the module interface that drives it (one audio update
// a frame, over the frame's unscaled time; the player's pause).
class ClassRegistry;

void RegisterAudioClasses(ClassRegistry& registry);
void InitializeAudioModule();
void CleanupAudioModule();
