#pragma once
// Native threads other than the main one call into script code only while attached to the
// script runtime (the Game Center's completion handlers, the script audio filters on the mixer
// thread). They attach through one table of four slots, each a thread with its count
// of nested attaches, so a thread attached twice needs two detaches and a fifth thread is refused.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

class ScriptThreadAttachTable
{
public:
    static constexpr int kSlotCount = 4;

    // The calling thread's slot gets one more attach; else the first empty slot is claimed and the
    // thread attached to the runtime. Null (nothing attached) when the four slots hold other threads.
    sr::ThreadRecord* Attach(sr::Domain* domain);
    // One attach of the calling thread less; the last one detaches it from the runtime and empties
    // its slot. False when the thread has no slot.
    bool Detach();
    // The calling thread's count of attaches (0 without a slot).
    int32_t GetAttachCount();

private:
    struct Slot
    {
        ThreadID thread{};
        sr::ThreadRecord* scriptThread = nullptr;
        int32_t count = 0;
        // False for a thread that was attached already: its attachment is not the table's to end.
        bool attachedHere = false;
    };
    Slot* FindSlotOfCallingThread();

    Mutex m_Lock;
    Slot m_Slots[kSlotCount];
};

// The process-wide table.
ScriptThreadAttachTable& GetScriptThreadAttachTable();
sr::ThreadRecord* AttachCurrentThreadToScripting(sr::Domain* domain);
bool DetachCurrentThreadFromScripting();

// For the duration of a callback into script code: a thread other than the main one is attached
// through the table, and detached at the end when it was.
class ScopedScriptThreadAttach
{
public:
    ScopedScriptThreadAttach();
    ~ScopedScriptThreadAttach();
    ScopedScriptThreadAttach(const ScopedScriptThreadAttach&) = delete;
    ScopedScriptThreadAttach& operator=(const ScopedScriptThreadAttach&) = delete;

private:
    bool m_Attached = false;
};
