/*
 * Turns a mixer's constant data into a tree of kit channel groups with DSP units, then keeps that
 * tree in step with the current snapshot. Create lays out arrays indexed by the constant's group
 * and effect numbers and hands the units pointers into them, so Destroy releases the units before
 * it frees the arrays. Update blends the values from their start towards the snapshot, lays
 * exposed values on top and sends on what differs from the last applied set. Gains, wet levels and
 * suspend measurements sit in atomics within the state blocks that the units share.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// Relaxed order makes each atomic value whole by itself but gives no order between two of them, so
// reading one must not be taken as proof that another has been written.
constexpr auto kRelaxed = std::memory_order_relaxed;
// Minus infinity stands for no value. In appliedValues it makes the first finite value count as
// changed; in exposedValues it means the snapshot's value applies.
constexpr float kUnset = -std::numeric_limits<float>::infinity();
constexpr const char* kRuntimeSourcePath = "Runtime/Audio/mixer/audiomixerruntime";

// The mixer's kit errors go to the console, not the log, and the work goes on.
bool PrintKitError(soundkit::Result result, int32_t line)
{
    if (result == soundkit::kOk)
        return false;
    ConsolePrint("Sound kit error in %s line %d: code=%s (%d)\n", kRuntimeSourcePath, line,
                 soundkit::ResultText(result), int32_t(result));
    return true;
}
// A macro so that __LINE__ is that of the kit call. It yields true on an error, so the success
// path is the negated one.
#define KV_MIXER_KIT(call) PrintKitError((call), __LINE__)

// The engine units' descriptions live as long as the process: units made from them outlive any mixer.
const NativeEffectHandle& EngineUnit(const NativeEffectDefinition& (*definition)())
{
    // All five handles are made at the first call, whichever one is asked for, and nothing here
    // releases them. The tests below compare function addresses, and a definition they don't list
    // gets the VU fader.
    static const NativeEffectHandle vuFader(GetVUFaderDefinition());
    static const NativeEffectHandle embeddedFader(GetEmbeddedFaderDefinition());
    static const NativeEffectHandle send(GetSendDefinition());
    static const NativeEffectHandle receive(GetReceiveDefinition());
    static const NativeEffectHandle duckVolume(GetDuckVolumeDefinition());
    if (definition == &GetEmbeddedFaderDefinition)
        return embeddedFader;
    if (definition == &GetSendDefinition)
        return send;
    if (definition == &GetReceiveDefinition)
        return receive;
    if (definition == &GetDuckVolumeDefinition)
        return duckVolume;
    return vuFader;
}

void LogInstantiationFailure(int32_t kitType)
{
    KV_LOG_ERROR(("AudioMixer: Instantiation of DSP effect of type " + std::to_string(kitType) +
                  " failed. The target platform does not seem to support it.\n")
                     .c_str());
}

void LogPluginNotFound(const char* name)
{
    // Appending a null pointer to a std::string is undefined, so a missing name prints as an empty
    // one.
    KV_LOG_ERROR((std::string("Audio effect ") + (name ? name : "") +
                  " could not be found. Check that the project contains the correct native audio plugin libraries "
                  "and that the importer settings are set up correctly.")
                     .c_str());
}

// Picks the effects that get a slice of the side-chain memory in Create. A plugin qualifies by its
// definition's flag, so one whose definition can't be found gets no slice.
bool IsSideChainTarget(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
        return true;
    if (effect.type < kMixerEffectFirstPlugin)
        return false;
    const NativeEffectDefinition* definition = FindPluginEffect(constant, effect.type);
    return definition && (definition->flags & kNativeEffectSideChainTarget);
}

// A count of zero may give null and is no failure. For any other count the result is not null, so
// callers use it unchecked.
template <class T>
T* Blocks(pelvaro::memory::Allocator& allocator, size_t count)
{
    T* blocks = allocator.ConstructArray<T>(count);
    if (count && !blocks)
    {
        // The mixer's memory running out is the end, as anywhere in the engine.
        ConsolePrint("AudioMixer: out of memory for %zu blocks\n", count);
        std::abort();
    }
    return blocks;
}

// Takes the pointer by reference and nulls it, so a second call does nothing. It runs no element
// destructors itself, so element types must not rely on them.
template <class T>
void FreeBlocks(pelvaro::memory::Allocator& allocator, T*& blocks)
{
    if (blocks)
        allocator.Deallocate(blocks);
    blocks = nullptr;
}

// Makes effect j's unit; false when it failed in a way that logs the instantiation error.
bool CreateEffectUnit(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, soundkit::System& system,
                      uint32_t j, float sampleRate, int32_t& kitType)
{
    const EffectConstant& effect = constant.effects[j];
    EffectRuntime& state = runtime.effects[j];
    // Create calls this only for effects whose channel group exists; AddDSP below uses the group
    // without a check.
    soundkit::ChannelGroup* group = runtime.groupChannelGroups[effect.groupConstantIndex];
    soundkit::Unit* unit = nullptr;
    // Used only for the error text: 1 for the engine's own units, 0 for plugins, and the kit's
    // type number for built-in effects.
    kitType = 1;
    switch (effect.type)
    {
    case kMixerEffectDuckVolume:
    case kMixerEffectReceive:
        unit = EngineUnit(effect.type == kMixerEffectDuckVolume ? &GetDuckVolumeDefinition : &GetReceiveDefinition)
                   .CreateUnit(system, &state, state.sideChainBuffer, nullptr);
        break;
    case kMixerEffectSend:
    {
        // A send without a target is valid data. It returns true with no unit, and the later loops
        // skip effects whose unit is null.
        if (effect.sendTargetEffectIndex == kMixerNoIndex)
            return true;
        // Create hands out all buffers before it makes the first unit, so a send may target an
        // effect with a higher index. The buffer is null when the target is no side-chain effect
        // or the buffers ran out.
        float* targetBuffer = runtime.effects[effect.sendTargetEffectIndex].sideChainBuffer;
        if (!targetBuffer)
            return true;
        // The send borrows its target's slice, so both units work on the same memory; neither
        // effect owns it.
        state.sideChainBuffer = targetBuffer;
        unit = EngineUnit(&GetSendDefinition).CreateUnit(system, &state, targetBuffer, nullptr);
        break;
    }
    case kMixerEffectEmbeddedFader:
    {
        FaderState& fader = runtime.embeddedFaderStates[effect.groupConstantIndex];
        unit = EngineUnit(&GetEmbeddedFaderDefinition).CreateUnit(system, &fader, nullptr, nullptr);
        if (unit)
        {
            // The fader state is completed while the unit is still outside the group's chain,
            // which it joins at AddDSP below.
            AudioMixerRuntime::InitFaderMeter(fader, sampleRate);
            fader.flags |= kFaderApplyGain;
            // The group's gain now applies at this point of its chain.
            runtime.faderStates[effect.groupConstantIndex].flags &= ~kFaderApplyGain;
        }
        break;
    }
    default:
        if (effect.type >= kMixerEffectFirstPlugin)
        {
            kitType = 0;
            const NativeEffectDefinition* definition = FindPluginEffect(constant, effect.type);
            if (!definition)
            {
                LogPluginNotFound(GetPluginEffectName(constant, effect.type));
                // The missing plugin has just been logged, so true keeps Create from adding the
                // instantiation error.
                return true;
            }
            NativeEffectHandle handle(*definition);
            unit = handle.CreateUnit(system, nullptr, state.sideChainBuffer, nullptr);
            // This handle serves one creation and is released whether or not a unit came back,
            // unlike the static ones in EngineUnit.
            handle.Release();
            if (!unit)
                LogPluginNotFound(definition->name);
        }
        else
        {
            // Type 0 and negative types without a case above become kit type 1; a positive type
            // below the plugin range is passed on as it is.
            kitType = effect.type > 0 ? effect.type : 1;
            if (system.CreateUnitByType(kitType, &unit) != soundkit::kOk)
            {
                unit = nullptr;
                KV_LOG_ERROR("Could not initialise internal audio effect");
            }
        }
        break;
    }
    if (!unit)
        return false;
    // These engine units join the chain bypassed, and Create lifts the bypass once the connections
    // and value arrays are ready.
    if (effect.type < 0 && effect.type >= kMixerEffectDuckVolume)
        KV_MIXER_KIT(unit->SetBypass(true));
    KV_MIXER_KIT(group->AddDSP(unit));
    // Recorded even if AddDSP reported an error, so that Destroy still releases the unit.
    state.unit = unit;
    return true;
}

// Needs a state that has a unit. For example, with a wet level of 0.5 in a group that bypasses its
// effects, a built-in effect is switched off while a send stays on; at a wet level of 0 both are
// off.
void ApplyBypassRule(const AudioMixerConstant& constant, EffectRuntime& state, uint32_t j)
{
    const EffectConstant& effect = constant.effects[j];
    const float wet = state.wetLevel.load(kRelaxed);
    const bool wanted = wet == 0 || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    // Built-in and plugin units follow all three; a send only its level; the engine's other units never.
    const bool off = wanted && (effect.type >= 0 || (wet == 0 && effect.type == kMixerEffectSend));
    if (state.unit->GetBypass() != off)
        KV_MIXER_KIT(state.unit->SetBypass(off));
}
} // namespace

void AudioMixerRuntime::InitFaderMeter(FaderState& state, float sampleRate)
{
    // At 48000 Hz the second argument is 14400 samples, so the smoothing spans 0.3 seconds at any
    // sample rate.
    state.smoothing = ExponentialApproachFactor(0.99f, 0.3f * sampleRate);
}

// The constant's address is kept, so it must outlive the runtime, and Destroy needs the same
// allocator. At least one group and one snapshot must exist, because entry 0 of each is read
// unchecked. The steps depend on each other: groups, then buffers, then effect units, then faders,
// then values, and last the first Update.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& constant, soundkit::System& system,
                                             pelvaro::memory::Allocator& allocator, int32_t startSnapshot,
                                             bool suspensionEnabled)
{
    const uint32_t groupCount = constant.groupCount;
    const uint32_t effectCount = constant.effectCount;
    AudioMixerRuntime* runtime = allocator.Construct<AudioMixerRuntime>();
    if (!runtime)
    {
        ConsolePrint("AudioMixer: out of memory for its runtime\n");
        std::abort();
    }
    runtime->constant = &constant;
    // With three snapshots, a start of 7 becomes 2 and a start of -1 becomes 0.
    runtime->currentSnapshot = std::clamp(startSnapshot, 0, int32_t(constant.snapshotCount) - 1);
    // Snapshot 0 sets the count for the whole runtime. Update reads this many values from
    // whichever snapshot is current, so all snapshots must be equally long.
    runtime->valueCount = constant.snapshots[0].valueCount;
    runtime->faderStates = Blocks<FaderState>(allocator, groupCount);
    runtime->embeddedFaderStates = Blocks<FaderState>(allocator, groupCount);
    runtime->groupChannelGroups = Blocks<soundkit::ChannelGroup*>(allocator, groupCount);
    runtime->faderUnits = Blocks<soundkit::Unit*>(allocator, groupCount);
    runtime->effects = Blocks<EffectRuntime>(allocator, effectCount);
    runtime->silenced = Blocks<uint8_t>(allocator, groupCount);

    // The mute group is the parent of the master until AttachOutput, and it is also what
    // GetGroupChannelGroup returns for silenced groups. If it can't be made it stays null and the
    // code below goes on without it.
    if (!KV_MIXER_KIT(system.CreateChannelGroup("MuteGroup", &runtime->muteGroup)))
        KV_MIXER_KIT(runtime->muteGroup->SetMute(true));
    else
        runtime->muteGroup = nullptr;

    // These values stand if the kit writes no format of its own.
    int32_t rate = 48000;
    int32_t channels = 8;
    system.GetSoftwareFormat(rate, channels);
    const uint32_t bufferLength = system.GetDSPBufferSize();

    for (uint32_t i = 0; i < groupCount; ++i)
    {
        if (i == 0)
        {
            InitFaderMeter(runtime->faderStates[0], float(rate));
            runtime->faderStates[0].flags |= kFaderMaster;
        }
        // Each group starts with its gain in its own fader; CreateEffectUnit moves that duty when
        // the group has an embedded fader.
        runtime->faderStates[i].flags |= kFaderApplyGain;
        const char* name = GetMixerBufferString(constant.groupNameBuffer.Get(), constant.groupNameSize, i);
        if (KV_MIXER_KIT(system.CreateChannelGroup(name ? name : "", &runtime->groupChannelGroups[i])))
            runtime->groupChannelGroups[i] = nullptr;
    }
    // Silent until the mixer's output routing moves the master group to its output.
    if (runtime->muteGroup && runtime->groupChannelGroups[0])
        KV_MIXER_KIT(runtime->muteGroup->AddGroup(runtime->groupChannelGroups[0]));
    // Linking waits until all groups exist, so a parent may have a higher index than its child.
    // Group 0 is the root and is left out.
    for (uint32_t i = 1; i < groupCount; ++i)
    {
        soundkit::ChannelGroup* parent = runtime->groupChannelGroups[constant.groups[i].parentConstantIndex];
        if (parent && runtime->groupChannelGroups[i])
            KV_MIXER_KIT(parent->AddGroup(runtime->groupChannelGroups[i]));
    }

    // The lower bound of 0 keeps a negative channel count from turning into a huge size_t. With
    // 1024 frames and 8 channels a slice is 8192 floats.
    const size_t sliceLength = size_t(bufferLength) * size_t(std::max(channels, 0));
    runtime->sideChainBuffers = Blocks<float>(allocator, sliceLength * constant.numSideChainBuffers);
    uint32_t nextBuffer = 0;
    // Slices go out in effect order, at offsets 0, 8192, 16384 and so on for slices of 8192
    // floats. Once the counted buffers are used up, further targets get none.
    for (uint32_t j = 0; j < effectCount && nextBuffer < constant.numSideChainBuffers; ++j)
        if (IsSideChainTarget(constant, constant.effects[j]))
            runtime->effects[j].sideChainBuffer = runtime->sideChainBuffers + sliceLength * nextBuffer++;

    for (uint32_t j = 0; j < effectCount; ++j)
    {
        int32_t kitType = 1;
        if (!runtime->groupChannelGroups[constant.effects[j].groupConstantIndex])
            continue;
        if (!CreateEffectUnit(constant, *runtime, system, j, float(rate), kitType))
            LogInstantiationFailure(kitType);
    }

    for (uint32_t k = 0; k < groupCount; ++k)
    {
        // A group whose gain moved to an embedded fader needs no unit here. The master gets one
        // even then, because Update reads the suspend level and hold from its state.
        if (!(runtime->faderStates[k].flags & (kFaderApplyGain | kFaderMaster)) || !runtime->groupChannelGroups[k])
            continue;
        soundkit::Unit* fader =
            EngineUnit(&GetVUFaderDefinition).CreateUnit(system, &runtime->faderStates[k], nullptr, nullptr);
        if (!fader)
        {
            LogInstantiationFailure(1);
            continue;
        }
        KV_MIXER_KIT(fader->SetBypass(true));
        KV_MIXER_KIT(runtime->groupChannelGroups[k]->AddDSP(fader));
        runtime->faderUnits[k] = fader;
    }

    for (uint32_t j = 0; j < effectCount; ++j)
    {
        const EffectConstant& effect = constant.effects[j];
        EffectRuntime& state = runtime->effects[j];
        // An effect without a wet level index keeps this 1, so the bypass rule never sees it as
        // silent.
        state.wetLevel.store(state.unit ? 1.0f : 0.0f, kRelaxed);
        if (!state.unit || effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ||
            effect.type == kMixerEffectSend || effect.wetMixLevelIndex == kMixerNoIndex)
            continue;
        // This kit runs a group's units in place one after the other; the group itself carries
        // the dry path around a unit, with the wet and dry connections the levels move.
        if (soundkit::ChannelGroup* group = state.unit->GetGroup())
            KV_MIXER_KIT(group->AddDryPath(state.unit, &state.wetConnection, &state.dryConnection));
    }

    const uint32_t valueCount = runtime->valueCount;
    runtime->startValues = Blocks<float>(allocator, valueCount);
    runtime->currentValues = Blocks<float>(allocator, valueCount);
    runtime->appliedValues = Blocks<float>(allocator, valueCount);
    runtime->changed = Blocks<uint8_t>(allocator, valueCount);
    runtime->exposedValues = Blocks<float>(allocator, constant.exposedCount);
    // memcpy must not be given null pointers even for zero bytes, and with no values the block may
    // be null.
    if (valueCount)
        std::memcpy(runtime->startValues, constant.snapshots[0].values.Get(), valueCount * sizeof(float));
    // Nothing counts as applied yet, so the first Update sends every finite value to the units and
    // groups.
    std::fill_n(runtime->appliedValues, valueCount, kUnset);
    std::fill_n(runtime->exposedValues, constant.exposedCount, kUnset);
    // Progress starts at the end, so the first Update goes straight to the start snapshot although
    // startValues holds snapshot 0.
    runtime->transitionProgress = 1;
    runtime->transitionTime = 0;

    // Bypass is lifted before the first Update because that call may set it again through
    // ApplyBypassRule.
    for (uint32_t j = 0; j < effectCount; ++j)
        if (runtime->effects[j].unit)
            KV_MIXER_KIT(runtime->effects[j].unit->SetBypass(false));
    for (uint32_t k = 0; k < groupCount; ++k)
        if (runtime->faderUnits[k])
            KV_MIXER_KIT(runtime->faderUnits[k]->SetBypass(false));
    if (suspensionEnabled)
        runtime->faderStates[0].flags |= kFaderMeasureSuspend;
    // +40 dB: applies the start snapshot and, with nothing playing yet, may suspend at once.
    Update(constant, *runtime, system, 0.0f, 10000.0f);
    return runtime;
}

// The constant must have the same group and effect counts as at Create, since they bound the loops
// over the arrays.
void AudioMixerRuntime::Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant,
                                soundkit::System& system, pelvaro::memory::Allocator& allocator)
{
    if (!runtime)
        return;
    for (uint32_t j = 0; j < constant.effectCount; ++j)
        if (runtime->effects[j].unit)
            KV_MIXER_KIT(system.ReleaseUnit(runtime->effects[j].unit));
    for (uint32_t k = 0; k < constant.groupCount; ++k)
    {
        if (runtime->faderUnits[k])
            KV_MIXER_KIT(system.ReleaseUnit(runtime->faderUnits[k]));
        if (runtime->groupChannelGroups[k])
            KV_MIXER_KIT(system.ReleaseChannelGroup(runtime->groupChannelGroups[k]));
    }
    if (runtime->muteGroup)
        KV_MIXER_KIT(system.ReleaseChannelGroup(runtime->muteGroup));
    // The units were given pointers into the fader, effect and side-chain blocks, so the releases
    // and this kit update come before any of that memory is freed.
    system.Update(0.0);
    FreeBlocks(allocator, runtime->silenced);
    FreeBlocks(allocator, runtime->faderStates);
    FreeBlocks(allocator, runtime->embeddedFaderStates);
    FreeBlocks(allocator, runtime->groupChannelGroups);
    FreeBlocks(allocator, runtime->faderUnits);
    FreeBlocks(allocator, runtime->effects);
    FreeBlocks(allocator, runtime->startValues);
    FreeBlocks(allocator, runtime->currentValues);
    FreeBlocks(allocator, runtime->appliedValues);
    FreeBlocks(allocator, runtime->changed);
    FreeBlocks(allocator, runtime->exposedValues);
    FreeBlocks(allocator, runtime->sideChainBuffers);
    runtime->~AudioMixerRuntime();
    allocator.Deallocate(runtime);
}

// Gives null for an unknown GUID or a group that could not be made. The answer depends on the
// silenced flag at the time of the call, so a caller that keeps it must ask again after
// SetGroupSilenced.
soundkit::ChannelGroup* AudioMixerRuntime::GetGroupChannelGroup(const AudioMixerConstant& constant,
                                                                const AudioMixerRuntime& runtime, const GUID& guid)
{
    const int32_t index = FindGroupByGUID(constant, guid);
    if (index < 0)
        return nullptr;
    return runtime.silenced[index] ? runtime.muteGroup : runtime.groupChannelGroups[index];
}

// Takes the master out of the mute group on first use. Repeating the call with the same target
// does nothing, and a null target leaves the master where it is.
void AudioMixerRuntime::AttachOutput(AudioMixerRuntime& runtime, soundkit::ChannelGroup* target)
{
    if (target && runtime.groupChannelGroups[0] && runtime.groupChannelGroups[0]->GetParentGroup() != target)
        KV_MIXER_KIT(target->AddGroup(runtime.groupChannelGroups[0]));
}

// Sets the flag that GetGroupChannelGroup reads and mutes the built-in and plugin effects of this
// one group. Child groups are not touched, and the kit's group keeps its place and volume.
void AudioMixerRuntime::SetGroupSilenced(const AudioMixerConstant& constant, AudioMixerRuntime& runtime,
                                         uint32_t group, bool silenced)
{
    runtime.silenced[group] = silenced;
    for (uint32_t j = 0; j < constant.effectCount; ++j)
    {
        const EffectConstant& effect = constant.effects[j];
        if (effect.groupConstantIndex != group || effect.type < 0 || !runtime.effects[j].unit)
            continue;
        SetHostedEffectMuted(*runtime.effects[j].unit, silenced);
    }
}

// From a = -80 to b = 0 at progress 0.25, type 0 gives -60, type 1 gives -67.5, type 2 gives -75
// and type 3 gives -40. Type 4 jumps to b as soon as progress leaves zero, and type 5 holds a
// until the end. An unknown type gives 0 unless a equals b.
float AudioMixerRuntime::EvaluateTransition(uint32_t type, float a, float b, float progress)
{
    // A finished transition is its target, whatever it started from: a NaN start (a damaged
    // snapshot value) would otherwise stay after the mixer moves to a sound snapshot.
    if (a == b || (progress >= 1.0f && type <= 5))
        return b;
    switch (type)
    {
    case 0:
        return a + progress * (b - a);
    case 1:
    {
        const float c = std::clamp(progress, 0.0f, 1.0f);
        return a + (3 * c * c - 2 * c * c * c) * (b - a);
    }
    case 2:
        return a + progress * progress * (b - a);
    case 3:
        return a + std::sqrt(progress) * (b - a);
    case 4:
        return progress > 1e-9f ? b : a;
    case 5:
        return progress < 1.0f ? a : b;
    default:
        return 0;
    }
}

void AudioMixerRuntime::BeginTransition(AudioMixerRuntime& runtime, int32_t snapshot, float seconds)
{
    if (snapshot != runtime.currentSnapshot)
    {
        // The new blend starts from the values reached so far, exposed ones included, so breaking
        // into a running transition causes no jump.
        std::copy_n(runtime.currentValues, runtime.valueCount, runtime.startValues);
        runtime.transitionProgress = 0;
        runtime.currentSnapshot = snapshot;
    }
    // For the snapshot already current only the pace changes: at progress 0.5, a new time of 4
    // seconds leaves 2 seconds to go. A time of 0 or less ends the transition at the next Update.
    runtime.transitionTime = seconds;
}

void AudioMixerRuntime::Update(const AudioMixerConstant& constant, AudioMixerRuntime& runtime,
                               soundkit::System& system, float step, float suspendThreshold)
{
    // A step of 0.02 seconds in a transition of 0.5 seconds adds 0.04. The cap at 1 matters
    // because the linear and squared curves would otherwise run past the target.
    runtime.transitionProgress =
        std::min(runtime.transitionTime > 0 ? runtime.transitionProgress + step / runtime.transitionTime : 1.0f, 1.0f);
    const float progress = runtime.transitionProgress;
    const SnapshotConstant& snapshot = constant.snapshots[runtime.currentSnapshot];
    const float* target = snapshot.values.Get();
    const uint32_t valueCount = runtime.valueCount;
    float* const current = runtime.currentValues;
    const uint32_t defaultType = uint32_t(snapshot.defaultTransition);
    if (progress >= 1.0f && defaultType <= 5)
        // A finished transition is its target (the mixer at rest).
        std::copy_n(target, valueCount, current);
    else
        for (uint32_t i = 0; i < valueCount; ++i)
            current[i] = EvaluateTransition(defaultType, runtime.startValues[i], target[i], progress);
    // Values with a curve of their own are worked out again from startValues, not from the default
    // blend just written over them.
    for (uint32_t j = 0; j < snapshot.transitionCount; ++j)
    {
        const uint32_t i = snapshot.transitionIndices[j];
        current[i] = EvaluateTransition(snapshot.transitionTypes[j], runtime.startValues[i], target[i], progress);
    }
    // Exposed values come after the blend, so they win over the snapshot during a transition and
    // at rest.
    for (uint32_t k = 0; k < constant.exposedCount; ++k)
        if (runtime.exposedValues[k] != kUnset)
            current[constant.exposedParameterIndices[k]] = runtime.exposedValues[k];
    bool anyChanged = false;
    for (uint32_t i = 0; i < valueCount; ++i)
    {
        // A NaN never equals what was applied, so it counts as changed at every update.
        runtime.changed[i] = current[i] != runtime.appliedValues[i];
        anyChanged |= runtime.changed[i] != 0;
    }

    if (anyChanged)
    {
        for (uint32_t i = 0; i < constant.groupCount; ++i)
        {
            const GroupConstant& group = constant.groups[i];
            if (runtime.changed[group.volumeIndex])
            {
                // The audible gain is the fader unit's; the kit's own group volume stays at 1, so
                // the gain is applied once.
                const float gain = DecibelToGain(current[group.volumeIndex]);
                // CreateEffectUnit clears this flag here when it sets it on the embedded fader, so
                // the gain goes to the one that applies it.
                if (runtime.faderStates[i].flags & kFaderApplyGain)
                    runtime.faderStates[i].targetGain.store(gain, kRelaxed);
                if (runtime.embeddedFaderStates[i].flags & kFaderApplyGain)
                    runtime.embeddedFaderStates[i].targetGain.store(gain, kRelaxed);
            }
            if (runtime.changed[group.pitchIndex] && runtime.groupChannelGroups[i])
                KV_MIXER_KIT(runtime.groupChannelGroups[i]->SetPitch(current[group.pitchIndex]));
        }
        for (uint32_t j = 0; j < constant.effectCount; ++j)
        {
            const EffectConstant& effect = constant.effects[j];
            EffectRuntime& state = runtime.effects[j];
            if (!state.unit)
                continue;
            if (effect.wetMixLevelIndex != kMixerNoIndex && runtime.changed[effect.wetMixLevelIndex])
            {
                const float wet = DecibelToGain(current[effect.wetMixLevelIndex]);
                state.wetLevel.store(wet, kRelaxed);
                if (state.wetConnection)
                    KV_MIXER_KIT(state.wetConnection->SetMix(wet));
                // With no dry path on a previous effect k stays 1, so a wet level of 0.25 gives a
                // dry mix of 0.75.
                if (state.dryConnection)
                {
                    // As the data's makers wrote it: k from the previous effect's linear wet level
                    // read as dB (1 to about 1.12); what k is meant to be is open.
                    float k = 1;
                    if (effect.prevEffectIndex != kMixerNoIndex && runtime.effects[effect.prevEffectIndex].dryConnection)
                        k = DecibelToGain(runtime.effects[effect.prevEffectIndex].wetLevel.load(kRelaxed));
                    KV_MIXER_KIT(state.dryConnection->SetMix((1 - wet) * k));
                }
                // Has to follow the store above, since the rule reads the wet level back from the
                // state.
                ApplyBypassRule(constant, state, j);
            }
            // The unit's parameter number is the position in parameterIndices; the entry there is
            // the index into the value arrays.
            for (uint32_t p = 0; p < effect.parameterCount; ++p)
            {
                const uint32_t index = effect.parameterIndices[p];
                if (!runtime.changed[index])
                    continue;
                const soundkit::Result result = state.unit->SetParameter(int32_t(p), current[index]);
                // This one result is not printed: a NaN is sent again at every update and could
                // flood the console.
                if (result != soundkit::kErrInvalidFloat)
                    KV_MIXER_KIT(result);
            }
        }
        // Values count as applied even when a kit call failed, so a failed one is not sent again
        // until it changes.
        std::copy_n(current, valueCount, runtime.appliedValues);
    }

    soundkit::ChannelGroup* master = runtime.groupChannelGroups[0];
    if (!master)
        return;
    FaderState& masterFader = runtime.faderStates[0];
    // Playing sound wakes the mixer at once. Going to sleep needs the measuring flag, a level
    // below the threshold and a hold that has run down to exactly 0.
    if (IsAnythingPlaying(system, master))
        SetSuspended(runtime, system, false);
    else if ((masterFader.flags & kFaderMeasureSuspend) && masterFader.suspendLevel.load(kRelaxed) < suspendThreshold &&
             masterFader.suspendHold.load(kRelaxed) == 0)
    {
        // With -1 the test for 0 fails, so suspension is not asked for again until the hold is
        // rewritten, as SetSuspended does when sound plays on an active head.
        masterFader.suspendHold.store(-1, kRelaxed);
        SetSuspended(runtime, system, true);
    }
}

// Update applies the rule only where a wet level changed, so a change to a group's or an effect's
// bypass flag needs this call to take effect.
void AudioMixerRuntime::UpdateEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t j = 0; j < constant.effectCount; ++j)
        if (runtime.effects[j].unit)
            ApplyBypassRule(constant, runtime.effects[j], j);
}

void AudioMixerRuntime::SetSuspended(AudioMixerRuntime& runtime, soundkit::System& system, bool suspend)
{
    soundkit::ChannelGroup* master = runtime.groupChannelGroups[0];
    soundkit::Unit* head = master ? master->GetDSPHead() : nullptr;
    if (!head)
        return;
    const bool active = head->GetActive();
    // While sound plays this runs at every Update and sets the hold back to a full second, 48000
    // at 48 kHz, so the wait counts from the last update that found something playing.
    if (active && !suspend)
    {
        int32_t rate = 0;
        int32_t channels = 0;
        system.GetSoftwareFormat(rate, channels);
        // A second of samples must pass before the mixer may suspend again.
        runtime.faderStates[0].suspendHold.store(rate, kRelaxed);
    }
    // Equality means the head is in the wrong state: active when it should suspend, or inactive
    // when it should run. Otherwise no kit call is made.
    if (active == suspend)
        KV_MIXER_KIT(head->SetActive(!suspend));
}

bool AudioMixerRuntime::IsAnythingPlaying(soundkit::System& system, soundkit::ChannelGroup* group)
{
    // One question of the kit for the whole tree below the group (sources in any group of this
    // mixer, mixers routed into it), not one per group.
    return system.IsAnyChannelPlayingBelow(group);
}

// The index is not checked, and the value reaches the units at the next Update. Minus infinity
// equals kUnset and so acts like clearing.
void AudioMixerRuntime::SetExposedValue(AudioMixerRuntime& runtime, uint32_t exposed, float value)
{
    runtime.exposedValues[exposed] = value;
}

// The next Update takes the value from the snapshot blend again, at once and without a fade of its
// own.
void AudioMixerRuntime::ClearExposedValue(AudioMixerRuntime& runtime, uint32_t exposed)
{
    runtime.exposedValues[exposed] = kUnset;
}

void AudioMixerRuntime::ClearExposedValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    std::fill_n(runtime.exposedValues, constant.exposedCount, kUnset);
}
