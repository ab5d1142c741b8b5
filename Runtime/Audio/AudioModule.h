#pragma once
// The audio module: its classes (the audio manager among them, which the player reads from its
// global managers), and its start and end, which hand the player loop the module interface that
// drives the manager (one audio update a frame, over the frame's unscaled time; the player's pause).
class ClassRegistry;

void RegisterAudioClasses(ClassRegistry& registry);
void InitializeAudioModule();
void CleanupAudioModule();
