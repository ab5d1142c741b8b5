#pragma once
// What loading asks of the procedural-material system, which lives above serialization: loads
// count themselves as they start, integration waits while the system is busy and runs its
// main-thread step meanwhile, and a resource load waits for it. The system installs the hooks
// when it is made and clears them when it goes; without them every call does nothing.

struct ProceduralWorkHooks
{
    void (*loadStarted)();
    bool (*isBusy)();
    // Bit 0 of the loading queue's step flags: the animated materials are not advanced.
    void (*update)(bool skipAnimated);
    void (*waitForAll)();
};

// Null clears. The hooks are installed and cleared on the main thread before and after any load.
void SetProceduralWorkHooks(const ProceduralWorkHooks* hooks);

// Called by every load operation on the loading thread before it loads its objects.
void NoteProceduralLoadStarted();
bool IsProceduralWorkBusy();
// Main thread: one step of the system while it is busy.
void UpdateProceduralWorkWhileBusy(bool skipAnimated);
void WaitForProceduralWork();
