#pragma once
// The first and the last engine calls of the process. RuntimeInitialize records the main
// thread, sets up its memory and runs the start-up list; RuntimeCleanup undoes it. Each does its
// work once: a second call, or a cleanup without initialisation, does nothing.

void RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();
