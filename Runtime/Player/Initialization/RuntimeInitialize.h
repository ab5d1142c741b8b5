#pragma once
// The first and the last engine calls of the process. RuntimeInitialize records the main
// thread, sets up its memory, creates the file system front and runs the start-up list;
// RuntimeCleanup undoes it. Each does its work once: a second call, or a cleanup without
// initialisation, does nothing.

void RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();

// Sees the allocators' counters at the two ends of the runtime: by RuntimeInitialize right after
// the main thread's memory set-up (starting true), and by RuntimeCleanup after every clean-up
// step and the final upkeep, just before the memory teardown (starting false). Null removes.
using RuntimeMemoryObserver = void (*)(bool starting);
void SetRuntimeMemoryObserver(RuntimeMemoryObserver observer);
