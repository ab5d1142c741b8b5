#pragma once
// The first and the last engine calls of the process. RuntimeInitialize records the main
// thread, sets up its memory, creates the file system front and runs the start-up list;
// RuntimeCleanup undoes it. Each does its work once: a second call, or a cleanup without
// initialisation, does nothing.

void RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();

// Called by RuntimeCleanup after every engine clean-up step and the allocators' final upkeep,
// just before the main thread's memory is torn down: the last moment the allocators' counters
// can be read. Null removes.
using RuntimeCleanupObserver = void (*)();
void SetRuntimeCleanupObserver(RuntimeCleanupObserver observer);
