#pragma once
// The engine's record of one running script coroutine: a script enumerator that its behaviour
// steps over many frames. Each resumption is a delayed call (or a wait on another coroutine), and
// every pending resumption holds one reference on the record; the last release finishes it.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Object.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"

class AsyncOperation;
class Object;
class UserBehaviour;
class WWW;
struct Coroutine;
using CoroutineListNode = ListNode<Coroutine>;

struct Coroutine
{
    CoroutineListNode listNode{this};
    sr::Ref<sr::Object> enumerator;
    // The method that made the enumerator (stop by name); null when started from an enumerator.
    const sr::MethodInfo* method = nullptr;
    const sr::MethodInfo* moveNext = nullptr;
    const sr::MethodInfo* current = nullptr;
    // Cleared when the coroutine is stopped.
    UserBehaviour* behaviour = nullptr;
    int32_t refCount = 1;
    // A script Coroutine object refers to this record; its finaliser frees it.
    bool hasScriptHandle = false;
    bool done = false;
    // The one coroutine waiting for this one to finish, and the one this one waits for.
    Coroutine* waitingCoroutine = nullptr;
    Coroutine* waitingFor = nullptr;
    // The operation this coroutine waits for (retained), released when the record finishes.
    AsyncOperation* asyncOperation = nullptr;

    // One step: MoveNext, then the yielded value decides the next resumption.
    void Run();
    // Unlinks from the behaviour and drops what it waits on.
    void Stop();
    void Retain() { ++refCount; }

    // The delayed call's callback and clean-up of every resumption.
    static void ContinueCoroutine(Object* behaviour, void* record);
    static void CleanupCoroutine(void* record);
    // The script Coroutine object was finalised.
    static void ReleaseCoroutine(Coroutine* coroutine);

private:
    void ProcessCoroutineCurrent();
    void HandleYieldedValue(sr::Object* value);
    void QueueResumption(uint32_t mode, float delay);
    void WaitFor(Coroutine& other);
    void WaitForOperation(AsyncOperation* operation);
    void WaitForDownload(WWW& download);
    int32_t BehaviourInstanceID() const;
};

// The record a script Coroutine object holds (its first field).
Coroutine* CoroutineOfHandle(sr::Object* handle);

// Delayed-call modes of the resumptions: the next frame's Update pass (frame clock, not before
// the next frame), a fixed step, the end of the frame.
constexpr uint32_t kCoroutineNextFrameMode = 10;
constexpr uint32_t kCoroutineFixedStepMode = 1;
constexpr uint32_t kCoroutineEndOfFrameMode = 32;
