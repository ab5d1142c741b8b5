// The script side of the director: playables over the engine's playable nodes and the director
// player's stop.
//
// Experimental.Director.Playable (the engine's node in its first field, an identifier from the
// engine's counter; Dispose releases the node and suppresses the finaliser, the finaliser releases
// it and runs the base finaliser whatever that raises; a playable without a node counts as null,
// two live ones are equal when they hold the same node; Connect checks a live source, a non-null
// target and each port, -1 passing, against that playable's inputs, the source's too; Disconnect
// and the weights check the port strictly) and DirectorPlayer.Stop. A script's playable class
// defines any of PrepareFrame (FrameData), ProcessFrame (FrameData, object), OnSetTime (float)
// and OnSetPlayState (PlayState); the engine calls the ones it finds.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::Experimental::Director {

KV_REFLECT(DirectorPlayer, "KolviEngine.Experimental.Director", "DirectorPlayer", kEngineAssembly)
{
    KV_M(Stop);
}

KV_ENUM(PlayState, "KolviEngine.Experimental.Director", "PlayState", kEngineAssembly)
{
    e.Member("Paused", PlayState::Paused);
    e.Member("Playing", PlayState::Playing);
}

// The fields are registered as private, and scripts read them through the four getters registered
// beside them.
KV_STRUCT(FrameData, "KolviEngine.Experimental.Director", "FrameData", kEngineAssembly)
{
    KV_F(m_FrameID).Private();
    KV_F(m_Time).Private();
    KV_F(m_PreviousTime).Private();
    KV_F(m_TimeScale).Private();
    KV_M(get_frameId);
    KV_M(get_time);
    KV_M(get_previousTime);
    KV_M(get_timeScale);
}

KV_REFLECT(Playable, "KolviEngine.Experimental.Director", "Playable", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
    KV_F(m_UniqueId).Private();
}

void DirectorPlayer::Stop()
{
    InternalCalls::Experimental_Director_DirectorPlayer_Stop(this);
}

Playable::Playable() : Playable(true) {}

// The identifier is drawn whether or not a node is made. With false no node is requested, and such
// a playable counts as null until it has one.
Playable::Playable(bool createNative)
{
    m_UniqueId = InternalCalls::Experimental_Director_Playable_GenerateUniqueId();
    if (createNative)
        InternalCalls::Experimental_Director_Playable_InstantiateEnginePlayable(this);
}

// The release comes first because the engine finds the node through this object. Clearing the
// field makes the playable count as null from then on. The finaliser is suppressed last, so if the
// release raises, it remains in place to try again.
void Playable::Dispose()
{
    InternalCalls::Experimental_Director_Playable_ReleaseEnginePlayable(this);
    m_Ptr = sr::IntPtr{};
    sr::SuppressFinalize(this);
}

void Playable::Finalize()
{
    // Does the same release and clearing as Dispose, for a playable that was never disposed. The
    // base finaliser is passed separately so that an exception from the release cannot skip it.
    FinalizeAfter(
        [this] {
            InternalCalls::Experimental_Director_Playable_ReleaseEnginePlayable(this);
            m_Ptr = sr::IntPtr{};
        },
        [this] { sr::Object::Finalize(); });
}

// Rejects both a null pointer and a playable whose node is gone; argumentName only tells the
// caller which argument was at fault.
void Playable::CheckPlayableValidity(Playable* playable, const char* argumentName)
{
    if (sr::IsScriptNull(playable))
        sr::Throw<sr::NullReferenceException>("Playable %s is null or has been released", argumentName);
}

// Accepts 0 up to the input count less one. With two inputs, 0 and 1 pass and 2 raises; -1 passes
// only when anyPortAllowed is set.
void Playable::CheckInputBounds(int32_t index, bool anyPortAllowed)
{
    if (anyPortAllowed && index == -1)
        return;
    // Tested before the inputs are fetched, so a negative index raises without an engine call.
    if (index < 0)
        sr::Throw<sr::IndexOutOfRangeException>("Index must be greater than 0");
    // Fetches the whole input array just to count it, so each checked call, such as reading a
    // weight, costs an extra engine call and an array.
    const int32_t inputCount = GetInputs()->Count();
    if (index >= inputCount)
        sr::Throw<sr::IndexOutOfRangeException>("Index %d is out of bounds: the playable has %d inputs", index,
                                                inputCount);
}

// Passes -1 for both ports, which the bounds checks let through and the engine receives unchanged.
bool Playable::Connect(Playable* source, Playable* target)
{
    return Connect(source, target, -1, -1);
}

// Every check comes before the engine call, so a Connect that raises here has linked nothing. The
// source is examined first, and with both arguments bad its exception is the one seen.
bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    CheckPlayableValidity(source, "source");
    source->CheckInputBounds(sourceOutputPort, true);
    if (!target)
        sr::Throw<sr::NullReferenceException>("Playable target is null");
    target->CheckInputBounds(targetInputPort, true);
    return InternalCalls::Experimental_Director_Playable_ConnectInternal(source, target, sourceOutputPort,
                                                                          targetInputPort);
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    CheckPlayableValidity(target, "target");
    // A definite port is required here: -1 raises, although Connect accepts it.
    target->CheckInputBounds(inputPort, false);
    InternalCalls::Experimental_Director_Playable_DisconnectInternal(target, inputPort);
}

float Playable::GetInputWeight(int32_t index)
{
    CheckInputBounds(index, false);
    return InternalCalls::Experimental_Director_Playable_GetInputWeightInternal(this, index);
}

// Only the index is checked; the weight goes to the engine as given, with no clamping or
// normalising here.
void Playable::SetInputWeight(int32_t index, float weight)
{
    CheckInputBounds(index, false);
    InternalCalls::Experimental_Director_Playable_SetInputWeightInternal(this, index, weight);
}

// Fills a list the caller owns, which can be reused from call to call, where the overload without
// arguments returns an array.
void Playable::GetInputs(sr::List<sr::Ref<Playable>>* list)
{
    if (!list)
        sr::ThrowNullReference();
    // Emptied first, so entries from an earlier call do not mix with the new ones. The null test
    // has to precede this.
    list->Clear();
    InternalCalls::Experimental_Director_Playable_GetInputsInternal(this, list);
}

void Playable::GetOutputs(sr::List<sr::Ref<Playable>>* list)
{
    if (!list)
        sr::ThrowNullReference();
    list->Clear();
    InternalCalls::Experimental_Director_Playable_GetOutputsInternal(this, list);
}

sr::Ref<sr::Array<sr::Ref<Playable>>> Playable::GetInputs()
{
    return InternalCalls::Experimental_Director_Playable_GetInputs(this);
}

sr::Ref<sr::Array<sr::Ref<Playable>>> Playable::GetOutputs()
{
    return InternalCalls::Experimental_Director_Playable_GetOutputs(this);
}

// The index goes to the engine without the bounds check that the weight methods make.
sr::Ref<Playable> Playable::GetInput(int32_t index)
{
    return InternalCalls::Experimental_Director_Playable_GetInput(this, index);
}

sr::Ref<Playable> Playable::GetOutput(int32_t index)
{
    return InternalCalls::Experimental_Director_Playable_GetOutput(this, index);
}

void Playable::ClearInputs()
{
    InternalCalls::Experimental_Director_Playable_ClearInputs(this);
}

double Playable::get_time()
{
    return InternalCalls::Experimental_Director_Playable_get_time(this);
}

void Playable::set_time(double time)
{
    InternalCalls::Experimental_Director_Playable_set_time(this, time);
}

PlayState Playable::get_state()
{
    return InternalCalls::Experimental_Director_Playable_get_state(this);
}

void Playable::set_state(PlayState state)
{
    InternalCalls::Experimental_Director_Playable_set_state(this, state);
}

int32_t Playable::get_inputCount()
{
    return InternalCalls::Experimental_Director_Playable_get_inputCount(this);
}

int32_t Playable::get_outputCount()
{
    return InternalCalls::Experimental_Director_Playable_get_outputCount(this);
}

// The casts below are unchecked, so both arguments must be playables or null. They drop const only
// to suit the calls that follow; nothing is modified here.
bool Playable::ScriptEquals(const sr::Object* a, const sr::Object* b)
{
    auto* left = static_cast<Playable*>(const_cast<sr::Object*>(a));
    auto* right = static_cast<Playable*>(const_cast<sr::Object*>(b));
    const bool leftNull = sr::IsScriptNull(left);
    const bool rightNull = sr::IsScriptNull(right);
    // If either side counts as null, they are equal only when both do: a released playable equals
    // null, and two released ones equal each other. This also keeps objects without a node away
    // from the identifier calls.
    if (leftNull || rightNull)
        return leftNull == rightNull;
    // Compares the identifiers the engine reports, not object addresses or the m_UniqueId field,
    // so two script objects over one node are equal.
    return InternalCalls::Experimental_Director_Playable_GetUniqueIDInternal(left) ==
           InternalCalls::Experimental_Director_Playable_GetUniqueIDInternal(right);
}

bool Playable::Equals(sr::Object* other)
{
    // The conversion by sr::As comes first because ScriptEquals casts without checking the class.
    return ScriptEquals(this, sr::As<Playable>(other));
}

} // namespace KolviEngine::Experimental::Director
