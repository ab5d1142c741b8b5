#pragma once
// The particle module's start and end: its interface, through which other subsystems make the
// frame's particle update complete before they need its results. Main thread.

void InitializeParticlesModule();
void CleanupParticlesModule();
