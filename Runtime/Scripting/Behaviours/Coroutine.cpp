/*
 * Runs script enumerators as coroutines, one step at a time. Creating one links its record into
 * the behaviour's list and runs the first step at once; the value it yields then decides what
 * resumes it: a delayed call, a polled download, an asynchronous operation or another coroutine.
 * Each pending resumption holds a reference on the record, so a step that leaves none behind ends
 * the coroutine. A script handle is not part of that count: the record is freed only when the
 * count is zero and no handle is left.
 */
#include "Runtime/Scripting/Behaviours/Coroutine.h"

#include <cstring>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

namespace
{
// The first field after the object header: WaitForSeconds' seconds, a script Coroutine's record.
constexpr size_t kFirstFieldOffset = 16;

// Copies the raw bytes behind the object header without any check, so T must be the type of the
// object's first field; callers test the class first.
template <class T>
T ReadFirstField(sr::Object* object)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kFirstFieldOffset, sizeof value);
    return value;
}

// A script class that was not found is null and matches nothing. Subclasses match as well, and the
// value itself must not be null.
bool IsOfClass(sr::Object* value, const sr::ClassInfo* scriptClass)
{
    return scriptClass && sr::IsSubclassOf(value->GetClass(), scriptClass);
}

sr::Object* CallOnEnumerator(const sr::MethodInfo* method, sr::Object* enumerator, int32_t contextInstanceID,
                             sr::Object** exception)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = enumerator;
    invocation.contextInstanceID = contextInstanceID;
    return invocation.Invoke(exception);
}

// Asking for the manager is valid only while its slot is filled. On null the callers queue
// nothing, so a coroutine then simply has no resumption.
DelayedCallManager* GetDelayedCallManagerIfAny()
{
    return HasManagerAt(kDelayedCallManagerSlot) ? &GetDelayedCallManager() : nullptr;
}

// A coroutine waiting for a download: polled once per frame by a repeating delayed call of the
// behaviour, which holds a reference of the download and one of the record.
struct DownloadWait
{
    Coroutine* coroutine;
    WWW* download;

    // Compares the address of the wait, so a cancel hits this wait alone even when other
    // coroutines of the behaviour are polling too.
    static int32_t IsThis(void* userData, void* wait) { return userData == wait; }

    static void Poll(Object* behaviour, void* userData)
    {
        auto* wait = static_cast<DownloadWait*>(userData);
        if (!wait->download->IsDone())
            return;
        // The coroutine runs before the call is cancelled, because Cleanup frees the wait that
        // holds the record and the reference keeping it alive during this step.
        Coroutine::ContinueCoroutine(behaviour, wait->coroutine);
        if (DelayedCallManager* delayedCalls = GetDelayedCallManagerIfAny())
            delayedCalls->CancelCallDelayed(behaviour->GetInstanceID(), &Poll, &IsThis, wait);
    }

    // Gives back the two references WaitForDownload took, then frees the wait itself.
    static void Cleanup(void* userData)
    {
        auto* wait = static_cast<DownloadWait*>(userData);
        wait->download->Release();
        Coroutine::CleanupCoroutine(wait->coroutine);
        delete wait;
    }
};
} // namespace

Coroutine* CoroutineOfHandle(sr::Object* handle)
{
    return ReadFirstField<Coroutine*>(handle);
}

// Zero once the coroutine has been stopped, since Stop clears the behaviour.
int32_t Coroutine::BehaviourInstanceID() const
{
    return behaviour ? behaviour->GetInstanceID() : 0;
}

// Advances the enumerator by one step. The reference taken here keeps the record alive if the
// script stops its own coroutine during that step.
void Coroutine::Run()
{
    Retain();
    sr::PoolScope pool;
    sr::Object* exception = nullptr;
    sr::Object* result = CallOnEnumerator(moveNext, enumerator.Get(), BehaviourInstanceID(), &exception);
    // Only a true result from MoveNext continues; an exception or a null result counts as the end.
    const bool continues = !exception && result && sr::Unbox<bool>(result);
    // The caller's reference plus the one taken above make 2 in an ordinary step. A count of 1
    // means that the others went during the step, so the clean-up below finishes the record and no
    // member may be read after it.
    const int32_t countDuringStep = refCount;
    CleanupCoroutine(this);
    if (countDuringStep == 1 || exception)
        return;
    if (!continues)
    {
        // Both links are cleared before the waiter runs, because its next step may start waiting
        // for something else. The clean-up afterwards drops the reference the waiter took when it
        // began to wait. After an exception this part is not reached, and the waiter is released
        // without running when this record's count falls to zero.
        if (Coroutine* waiter = waitingCoroutine)
        {
            waitingCoroutine = nullptr;
            waiter->waitingFor = nullptr;
            if (waiter->behaviour)
                waiter->Run();
            CleanupCoroutine(waiter);
        }
        return;
    }
    // The step may have stopped this coroutine, which clears the behaviour; the yielded value is
    // then ignored.
    if (behaviour)
        ProcessCoroutineCurrent();
}

void Coroutine::ProcessCoroutineCurrent()
{
    sr::Object* exception = nullptr;
    sr::Object* value = CallOnEnumerator(current, enumerator.Get(), BehaviourInstanceID(), &exception);
    // Nothing is queued after an exception, so the coroutine ends once its present caller lets go
    // of it.
    if (exception)
        return;
    if (!value)
    {
        QueueResumption(kCoroutineNextFrameMode, 0.0f);
        return;
    }
    HandleYieldedValue(value);
}

// The first matching class decides. Waiting 2.5 seconds queues a next-frame call with a delay of
// 2.5, and a value of a class not listed here waits for the next frame, just as null does.
void Coroutine::HandleYieldedValue(sr::Object* value)
{
    const ManagedCallbackRegistry& registry = GetManagedCallbackRegistry();
    const CommonScriptingClassTable& common = GetAssemblyManager().GetCommonClasses();
    if (IsOfClass(value, registry.waitForSeconds))
        QueueResumption(kCoroutineNextFrameMode, ReadFirstField<float>(value));
    else if (IsOfClass(value, registry.waitForFixedUpdate))
        QueueResumption(kCoroutineFixedStepMode, 0.0f);
    else if (IsOfClass(value, registry.waitForEndOfFrame))
        QueueResumption(kCoroutineEndOfFrameMode, -1.0f);
    else if (common.iEnumerator && sr::FindInterface(value->GetClass(), common.iEnumerator))
    {
        // Taken before the nested coroutine is created, because creation already runs its first
        // step. A null result means that it ended at once or could not start; the reference is
        // then returned and this coroutine goes on in the next frame.
        Retain();
        if (Coroutine* nested = behaviour->CreateCoroutine(value, nullptr))
            WaitFor(*nested);
        else
        {
            CleanupCoroutine(this);
            QueueResumption(kCoroutineNextFrameMode, 0.0f);
        }
    }
    else if (IsOfClass(value, registry.coroutine))
    {
        Coroutine* other = CoroutineOfHandle(value);
        // A finished coroutine has nothing left to wake this one, so the next step runs right here
        // and not a frame later. The extra reference keeps the record alive across that inner run.
        if (!other || other->done)
        {
            Retain();
            ContinueCoroutine(behaviour, this);
            CleanupCoroutine(this);
        }
        else if (other->waitingCoroutine)
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                       "wait for another coroutine!",
                       0, __FILE__, __LINE__, kLogModeInfo, BehaviourInstanceID());
        else
        {
            // This reference belongs to the link between the two records. It is dropped when the
            // other coroutine ends or when this one is stopped.
            Retain();
            WaitFor(*other);
        }
    }
    else if (IsOfClass(value, registry.www))
    {
        // A disposed download resumes nothing: the coroutine ends.
        if (WWW* download = ReadFirstField<WWW*>(value))
            WaitForDownload(*download);
    }
    else if (IsOfClass(value, registry.asyncOperation))
        WaitForOperation(ReadFirstField<AsyncOperation*>(value));
    else
        QueueResumption(kCoroutineNextFrameMode, 0.0f);
}

// Sets both ends of the link, which must always be set and cleared together. The caller has
// already taken the reference that goes with it and checked that the other record has no waiter.
void Coroutine::WaitFor(Coroutine& other)
{
    other.waitingCoroutine = this;
    waitingFor = &other;
}

void Coroutine::WaitForOperation(AsyncOperation* operation)
{
    if (!operation || operation->IsDone())
    {
        QueueResumption(kCoroutineNextFrameMode, 0.0f);
        return;
    }
    // An operation has room for one callback, so a second coroutine must not overwrite it. It
    // resumes in the next frame without waiting for the operation.
    if (operation->HasCoroutineCallback())
    {
        LogMessage("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                   "operation can only be yielded once.",
                   0, __FILE__, __LINE__, kLogModeError, BehaviourInstanceID());
        QueueResumption(kCoroutineNextFrameMode, 0.0f);
        return;
    }
    // One reference goes each way: the callback holds the record until its clean-up runs, and the
    // record holds the operation. An operation from an earlier yield is kept until this exchange
    // replaces it or the record finishes.
    Retain();
    operation->SetCoroutineCallback(&ContinueCoroutine, behaviour, this, &CleanupCoroutine);
    operation->Retain();
    if (AsyncOperation* previous = std::exchange(asyncOperation, operation))
        previous->Release();
}

void Coroutine::WaitForDownload(WWW& download)
{
    DelayedCallManager* delayedCalls = GetDelayedCallManagerIfAny();
    if (!delayedCalls)
        return;
    // Both references pass to the new DownloadWait and are returned by its Cleanup. They are taken
    // only after the manager is known to exist, since otherwise nothing would return them.
    Retain();
    download.Retain();
    constexpr float kEveryFrame = -1.0f;
    delayedCalls->CallDelayed(&DownloadWait::Poll, BehaviourInstanceID(), new DownloadWait{this, &download},
                              &DownloadWait::Cleanup, kCoroutineNextFrameMode, 0.0f, kEveryFrame);
}

void Coroutine::QueueResumption(uint32_t mode, float delay)
{
    DelayedCallManager* delayedCalls = GetDelayedCallManagerIfAny();
    if (!delayedCalls)
        return;
    // The reference travels with the queued call and CleanupCoroutine returns it. Without a
    // manager none is taken, so the record can still reach zero.
    Retain();
    delayedCalls->CallDelayed(&ContinueCoroutine, BehaviourInstanceID(), this, &CleanupCoroutine, mode, delay, 0.0f);
}

// Shared by delayed calls and operations. The behaviour must still be the one that owns the
// record; a stopped coroutine has none, so a late call logs an error and runs no script code.
void Coroutine::ContinueCoroutine(Object* behaviour, void* record)
{
    auto* coroutine = static_cast<Coroutine*>(record);
    if (coroutine->behaviour && coroutine->behaviour == behaviour)
        coroutine->Run();
    else
        LogMessage("Coroutine continue failure", 0, __FILE__, __LINE__, kLogModeError, 0);
}

// Drops one reference; the last one finishes the coroutine, whichever path held it.
void Coroutine::CleanupCoroutine(void* record)
{
    auto* coroutine = static_cast<Coroutine*>(record);
    if (--coroutine->refCount > 0)
        return;
    // A later yield on this coroutine's handle sees the flag and continues at once.
    coroutine->done = true;
    // The waiter loses its reference without being run. Its link is cleared first, so that the
    // nested clean-up does not reach back into this record. Chains unwind this way: if A waits for
    // B and B for C, the end of C can release B, and that in turn A.
    if (Coroutine* waiter = std::exchange(coroutine->waitingCoroutine, nullptr))
    {
        waiter->waitingFor = nullptr;
        CleanupCoroutine(waiter);
    }
    // Without this the awaited coroutine would later try to run a record that is already finished.
    if (Coroutine* awaited = std::exchange(coroutine->waitingFor, nullptr))
        awaited->waitingCoroutine = nullptr;
    if (AsyncOperation* operation = std::exchange(coroutine->asyncOperation, nullptr))
        operation->Release();
    coroutine->listNode.Unlink();
    coroutine->enumerator = nullptr;
    // With a script handle the finished record stays, since the handle still points to it;
    // ReleaseCoroutine frees it later.
    if (!coroutine->hasScriptHandle)
        delete coroutine;
}

// Detaches the record from its behaviour and from what it waits for. Calls already queued are not
// touched here, so StopMatching and StopAllCoroutines cancel them first.
void Coroutine::Stop()
{
    listNode.Unlink();
    behaviour = nullptr;
    if (Coroutine* awaited = std::exchange(waitingFor, nullptr))
    {
        // The awaited coroutine keeps running, only without a waiter. Returning the link's
        // reference may free this record, so nothing after it uses a member.
        awaited->waitingCoroutine = nullptr;
        CleanupCoroutine(this);
    }
    else if (AsyncOperation* operation = std::exchange(asyncOperation, nullptr))
    {
        // The operation forgets this coroutine (its clean-up drops the callback's reference, which
        // may free the record), so another coroutine may yield it.
        operation->CleanupCoroutine();
        operation->Release();
    }
}

// Ends the script handle's hold on the record. If references remain, only the flag is cleared and
// the last CleanupCoroutine deletes the record; if the count is already zero, the coroutine has
// finished and is deleted here.
void Coroutine::ReleaseCoroutine(Coroutine* coroutine)
{
    if (!coroutine || !coroutine->hasScriptHandle)
        return;
    if (coroutine->refCount != 0)
    {
        coroutine->hasScriptHandle = false;
        return;
    }
    if (coroutine->listNode.IsLinked())
        LogMessage("coroutine->IsInList()", 0, __FILE__, __LINE__, kLogModeError, 0);
    delete coroutine;
}

Coroutine* UserBehaviour::CreateCoroutine(sr::Object* enumerator, const sr::MethodInfo* method)
{
    const CommonScriptingClassTable& common = GetAssemblyManager().GetCommonClasses();
    // The interface methods are resolved to the enumerator's own implementations once, so later
    // steps can call them directly.
    const sr::MethodInfo* moveNext =
        common.iEnumeratorMoveNext ? sr::GetVirtualMethod(enumerator->GetClass(), common.iEnumeratorMoveNext) : nullptr;
    const sr::MethodInfo* current =
        common.iEnumeratorCurrent ? sr::GetVirtualMethod(enumerator->GetClass(), common.iEnumeratorCurrent) : nullptr;
    if (!moveNext || !current)
    {
        LogMessage(method ? std::string("Coroutine '") + method->name + "' couldn't be started!"
                          : std::string("Coroutine couldn't be started!"),
                   0, __FILE__, __LINE__, kLogModeInfo, GetInstanceID());
        return nullptr;
    }
    auto* coroutine = new Coroutine;
    coroutine->enumerator = sr::Ref<sr::Object>(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = this;
    coroutine->listNode.InsertBefore(m_Coroutines);
    // The script code up to the first yield runs inside this call, before the caller gets the
    // record.
    coroutine->Run();
    // Read before the creator's reference is dropped. A coroutine that yields null has the
    // creator's reference and the queued call's, so 2, and is returned; one that ends at once has
    // only the creator's, is finished by the clean-up, and null is returned instead of a dangling
    // pointer.
    const int32_t count = coroutine->refCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

namespace
{
// A script Coroutine object for the record (which it then keeps until finalised); null for null.
sr::Object* WrapCoroutine(Coroutine* coroutine)
{
    const sr::ClassInfo* coroutineClass = GetManagedCallbackRegistry().coroutine;
    if (!coroutine || !coroutineClass)
        return nullptr;
    // From here on the last CleanupCoroutine no longer deletes the record, which must outlive the
    // pointer stored in the handle.
    coroutine->hasScriptHandle = true;
    sr::Ref<sr::Object> handle = sr::NewObject(*coroutineClass);
    // Writes the address of the record into the handle's first field, where CoroutineOfHandle
    // reads it back.
    std::memcpy(reinterpret_cast<char*>(handle.Get()) + kFirstFieldOffset, &coroutine, sizeof coroutine);
    return sr::Autorelease(std::move(handle));
}
} // namespace

sr::Object* UserBehaviour::StartCoroutineFromEnumerator(sr::Object* enumerator)
{
    if (!IsGameObjectActive())
    {
        LogMessage(std::string("Coroutine couldn't be started because the the game object '") +
                       GetName() + "' is inactive!",
                   0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(enumerator, nullptr));
}

Coroutine* UserBehaviour::StartCoroutineByName(const char* name, sr::Object* argument)
{
    if (!IsGameObjectActive())
    {
        LogMessage(std::string("Coroutine '") + name + "' couldn't be started because the the game object '" +
                       GetName() + "' is inactive!",
                   0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    const sr::MethodInfo* method = FindMethod(name);
    if (!method)
    {
        LogMessage(std::string("Coroutine '") + name + "' couldn't be started!", 0, __FILE__, __LINE__,
                   kLogModeError, GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

sr::Object* UserBehaviour::StartCoroutineManaged(const char* name, sr::Object* argument)
{
    return WrapCoroutine(StartCoroutineByName(name, argument));
}

Coroutine* UserBehaviour::StartCoroutineIfEnumerator(const sr::MethodInfo* method, sr::Object* returned)
{
    const sr::ClassInfo* enumeratorClass = GetAssemblyManager().GetCommonClasses().iEnumerator;
    // Compares the declared return type exactly. A method declared with another type starts no
    // coroutine, even if the object it returns is an enumerator.
    if (!enumeratorClass || method->ret.cls != enumeratorClass)
        return nullptr;
    // The method is recorded for the stop by name.
    return CreateCoroutine(returned, method);
}

namespace
{
// One of the three fields is set. The record is tested first, then the enumerator, then the name;
// by name, only coroutines started from a method can match.
struct CoroutineMatch
{
    const char* name = nullptr;
    sr::Object* enumerator = nullptr;
    Coroutine* record = nullptr;

    bool Matches(const Coroutine& coroutine) const
    {
        if (record)
            return &coroutine == record;
        if (enumerator)
            return coroutine.enumerator.Get() == enumerator;
        return coroutine.method && std::strcmp(coroutine.method->name, name) == 0;
    }
};

int32_t MatchQueuedCoroutine(void* userData, void* matchData)
{
    return static_cast<CoroutineMatch*>(matchData)->Matches(*static_cast<Coroutine*>(userData)) ? 1 : 0;
}

// Cancels the matching queued resumptions, then stops the first matching listed coroutine.
void StopMatching(UserBehaviour& behaviour, CoroutineMatch match)
{
    // Queued resumptions go first, and all that match are cancelled, while the walk below stops a
    // single coroutine. A record whose last reference went with its queued call has already left
    // the list through CleanupCoroutine.
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerIfAny())
        delayedCalls->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine,
                                        &MatchQueuedCoroutine, &match);
    CoroutineListNode& list = behaviour.GetCoroutineList();
    for (CoroutineListNode* node = list.GetNext(); node != &list; node = node->GetNext())
        if (match.Matches(*node->GetOwner()))
        {
            // Stop unlinks the node and may free its record, so the walk must not go on from it.
            node->GetOwner()->Stop();
            return;
        }
}
} // namespace

void UserBehaviour::StopCoroutineByName(const char* name)
{
    StopMatching(*this, CoroutineMatch{name, nullptr, nullptr});
}

void UserBehaviour::StopCoroutineByEnumerator(sr::Object* enumerator)
{
    // A match with all three fields null would fall through to the name comparison and pass a null
    // string to strcmp. The handle variant below is guarded for the same reason.
    if (enumerator)
        StopMatching(*this, CoroutineMatch{nullptr, enumerator, nullptr});
}

void UserBehaviour::StopCoroutineByHandle(Coroutine* coroutine)
{
    if (coroutine)
        StopMatching(*this, CoroutineMatch{nullptr, nullptr, coroutine});
}

void UserBehaviour::StopAllCoroutines()
{
    if (!m_Coroutines.IsLinked())
        return;
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerIfAny())
    {
        // A null matcher cancels all calls of this function for the behaviour. Download polls are
        // queued under a different function and need a cancel of their own.
        delayedCalls->CancelCallDelayed(GetInstanceID(), &Coroutine::ContinueCoroutine, nullptr, nullptr);
        delayedCalls->CancelCallDelayed(GetInstanceID(), &DownloadWait::Poll, nullptr, nullptr);
    }
    // Each Stop unlinks its node, so the loop ends. The first node is fetched anew every time,
    // because a stop may free records and change the list.
    while (m_Coroutines.IsLinked())
        m_Coroutines.GetNext()->GetOwner()->Stop();
}
