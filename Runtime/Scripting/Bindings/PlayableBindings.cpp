// The engine side of KolviEngine.Experimental.Director.Playable and DirectorPlayer: a script
// playable holds its engine node in its first field; the node keeps the script object's address,
// which the input and output queries hand back.
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace {

using ScriptPlayable = KolviEngine::Experimental::Director::Playable;
using ScriptPlayState = KolviEngine::Experimental::Director::PlayState;

::Playable& RequirePlayable(ScriptPlayable* self)
{
    // The way in for calls that need a live node. Once a playable is released its handle is zero,
    // so a late call raises here instead of reaching a node that is waiting to be freed.
    auto* playable = BlockOfHandle<::Playable>(self);
    if (!playable)
        RaiseNullReferenceException("%s", "GetRef");
    return *playable;
}

// The node holds its script object as an opaque pointer, turned back here. No node gives no
// object, which is how an empty port becomes null for scripts.
sr::Object* ScriptObjectOf(const ::Playable* playable)
{
    return playable ? reinterpret_cast<sr::Object*>(playable->GetScriptObject()) : nullptr;
}

// The script objects of the connected nodes, in port order (null for empty ports and the player
// marker).
template <class NodeAt>
dynamic_array<sr::Object*> ScriptObjectsOfPorts(int32_t count, NodeAt nodeAt)
{
    // The list is temporary and lives only until the script array or list is filled from it.
    dynamic_array<sr::Object*> objects(kMemTempAlloc);
    objects.reserve(size_t(count));
    // Empty ports are kept as nulls and not skipped, so that an index in the result is the port's
    // number: A, nothing, B gives A, null, B.
    for (int32_t port = 0; port < count; ++port)
        objects.push_back(ScriptObjectOf(nodeAt(port)));
    return objects;
}

dynamic_array<sr::Object*> InputObjects(const ::Playable& playable)
{
    return ScriptObjectsOfPorts(playable.GetInputCount(), [&](int32_t port) { return playable.GetInput(port); });
}

dynamic_array<sr::Object*> OutputObjects(const ::Playable& playable)
{
    return ScriptObjectsOfPorts(playable.GetOutputCount(), [&](int32_t port) { return playable.GetOutput(port); });
}

// The array is handed to the autorelease pool, so the raw pointer stays valid for the caller
// without being owned by it.
sr::Array<sr::Ref<ScriptPlayable>>* NewPlayableArray(const dynamic_array<sr::Object*>& objects)
{
    sr::Ref<sr::ArrayBase> array = CreateScriptingArrayFromObjects(objects, ScriptPlayable::Class());
    return static_cast<sr::Array<sr::Ref<ScriptPlayable>>*>(sr::Autorelease(std::move(array)));
}

// The list is checked before the playable.
template <class Collect>
void FillPlayableList(ScriptPlayable* self, sr::Object* list, Collect collect)
{
    if (!list)
        RaiseArgumentException("%s", "The results list cannot be null");
    // All objects are collected before the list is touched, so a released playable raises with the
    // caller's list unchanged. With a null list as well, the argument exception comes first.
    const dynamic_array<sr::Object*> objects = collect(RequirePlayable(self));
    FillScriptList(list, objects, ScriptPlayable::Class(), ScriptListTail::kKept);
}

} // namespace

void ICALL_Experimental_Director_DirectorPlayer_Stop(KolviEngine::Experimental::Director::DirectorPlayer* self)
{
    RequireEngineObject<DirectorPlayer>(self).Stop();
}

void ICALL_Experimental_Director_Playable_InstantiateEnginePlayable(ScriptPlayable* self)
{
    // Only the script object itself is required, since its handle is still empty. The call links
    // both ways: the node gets the script object's address, and the handle gets the node's.
    RequireNonNull(self);
    ::Playable* playable = GetDirectorManager().CreatePlayable(reinterpret_cast<ScriptingObjectPtr>(self));
    self->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(playable));
}

void ICALL_Experimental_Director_Playable_ReleaseEnginePlayable(ScriptPlayable* self)
{
    ::Playable* playable = BlockOfHandle<::Playable>(self);
    // Nothing to release is not an error: a second call finds the cleared handle and returns, so a
    // node is never asked to be destroyed twice through it.
    if (!playable)
        return;
    // Cleared before the request, so that from here on calls through this object raise, although
    // the node itself still exists until the next phase.
    self->m_Ptr = sr::IntPtr{};
    // Freed at the next phase: a pass may be walking it (a callback that releases its own playable).
    GetDirectorManager().RequestDestroy(playable);
}

sr::IntPtr ICALL_Experimental_Director_Playable_GetUniqueIDInternal(ScriptPlayable* self)
{
    // The id is the node's address, so it differs between nodes that exist together but may come
    // back after one is freed. The generated ids below come from the manager and need no playable.
    return sr::IntPtr(reinterpret_cast<intptr_t>(&RequirePlayable(self)));
}

int32_t ICALL_Experimental_Director_Playable_GenerateUniqueId()
{
    return GetDirectorManager().NextUniqueId();
}

bool ICALL_Experimental_Director_Playable_SetInputWeightInternal(ScriptPlayable* self, int32_t index, float weight)
{
    RequirePlayable(self).SetInputWeight(index, weight);
    // The answer is true whenever the playable exists; a released one raises and returns nothing.
    // The index goes to the node as given.
    return true;
}

float ICALL_Experimental_Director_Playable_GetInputWeightInternal(ScriptPlayable* self, int32_t index)
{
    return RequirePlayable(self).GetInputWeight(index);
}

double ICALL_Experimental_Director_Playable_get_time(ScriptPlayable* self)
{
    return RequirePlayable(self).GetTime();
}

void ICALL_Experimental_Director_Playable_set_time(ScriptPlayable* self, double time)
{
    RequirePlayable(self).SetTime(time);
}

ScriptPlayState ICALL_Experimental_Director_Playable_get_state(ScriptPlayable* self)
{
    // The state crosses as its number in both directions, so the script's enum and the engine's
    // values have to stay in step.
    return ScriptPlayState(RequirePlayable(self).GetPlayState());
}

void ICALL_Experimental_Director_Playable_set_state(ScriptPlayable* self, ScriptPlayState state)
{
    RequirePlayable(self).SetPlayState(int32_t(state));
}

bool ICALL_Experimental_Director_Playable_ConnectInternal(ScriptPlayable* source, ScriptPlayable* target,
                                                          int32_t sourceOutputPort, int32_t targetInputPort)
{
    // Unlike the other calls this one does not raise for an empty handle: a null end is passed on,
    // and Connect's answer goes back to the script.
    return ::Playable::Connect(BlockOfHandle<::Playable>(source), BlockOfHandle<::Playable>(target), sourceOutputPort,
                               targetInputPort);
}

// An empty handle is passed on as null here too, instead of raising.
void ICALL_Experimental_Director_Playable_DisconnectInternal(ScriptPlayable* target, int32_t inputPort)
{
    ::Playable::Disconnect(BlockOfHandle<::Playable>(target), inputPort);
}

ScriptPlayable* ICALL_Experimental_Director_Playable_GetInput(ScriptPlayable* self, int32_t index)
{
    // The cast needs no check, since the script object a node keeps is the Playable that was given
    // when the node was made.
    return static_cast<ScriptPlayable*>(ScriptObjectOf(RequirePlayable(self).GetInput(index)));
}

ScriptPlayable* ICALL_Experimental_Director_Playable_GetOutput(ScriptPlayable* self, int32_t index)
{
    return static_cast<ScriptPlayable*>(ScriptObjectOf(RequirePlayable(self).GetOutput(index)));
}

sr::Array<sr::Ref<ScriptPlayable>>* ICALL_Experimental_Director_Playable_GetInputs(ScriptPlayable* self)
{
    // A new array at every call, a copy of the connections at this moment: changing it does not
    // change the ports.
    return NewPlayableArray(InputObjects(RequirePlayable(self)));
}

sr::Array<sr::Ref<ScriptPlayable>>* ICALL_Experimental_Director_Playable_GetOutputs(ScriptPlayable* self)
{
    return NewPlayableArray(OutputObjects(RequirePlayable(self)));
}

int32_t ICALL_Experimental_Director_Playable_get_inputCount(ScriptPlayable* self)
{
    return RequirePlayable(self).GetInputCount();
}

int32_t ICALL_Experimental_Director_Playable_get_outputCount(ScriptPlayable* self)
{
    return RequirePlayable(self).GetOutputCount();
}

void ICALL_Experimental_Director_Playable_ClearInputs(ScriptPlayable* self)
{
    RequirePlayable(self).ClearInputs();
}

void ICALL_Experimental_Director_Playable_GetInputsInternal(ScriptPlayable* self, sr::Object* list)
{
    // Fills the caller's own list instead of making an array, so a script can use the same list
    // again.
    FillPlayableList(self, list, &InputObjects);
}

void ICALL_Experimental_Director_Playable_GetOutputsInternal(ScriptPlayable* self, sr::Object* list)
{
    FillPlayableList(self, list, &OutputObjects);
}
