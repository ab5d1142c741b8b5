/*
 * Turns effect definitions into sound kit units and keeps the audio manager's list of those that
 * plugins offer. A refresh matches definitions to handles by name; a handle's CreateUnit allocates
 * a state block, passes it to the kit as user data and asks for the unit. The kit's callbacks then
 * find that block through the unit, call the definition's function and translate its answer.
 * Handles and units share a counted description, so a unit can outlive the handle that made it.
 * Units of one definition must be created one after another, because they share the kit
 * description that carries the user data.
 */
#include "Runtime/Audio/NativeEffect.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Player/Modules/StaticPlugins.h"

// One per definition, shared by its units: the kit's unit description, the definition's copy with
// its own copy of the parameter table, and the count of handles and units that hold it.
class NativeEffectDescription
{
public:
    explicit NativeEffectDescription(const NativeEffectDefinition& definition);

    // Relaxed order is enough here: the caller already holds a reference, so the description
    // cannot go away during the call.
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // True when that was the last reference.
    bool Drop() { return m_References.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    soundkit::UnitDescription kit;
    NativeEffectDefinition definition;

private:
    // The definition's `parameters` points into this vector, so it must not grow or shrink after
    // construction.
    std::vector<NativeEffectParameterDefinition> m_Parameters;
    // Starts at 1 for the handle that creates the description; CreateUnit adds one per unit and
    // FreeState takes it back.
    std::atomic<int32_t> m_References{1};
};

namespace {

// The state block of a unit: the part the definition sees, then the host's own.
struct alignas(16) HostedEffectState
{
    // The definition's functions get the address of this member, so they see these 80 bytes as
    // their whole state.
    NativeEffectState visible;
    NativeEffectDescription* description;
    soundkit::Unit* unit;
    // Set on the main thread (a silenced mixer group); folded into the visible flags as each block starts.
    std::atomic<uint32_t> muted;
    // Fills the block up to the asserted size: 80 + 8 + 8 + 4 + 28 = 128.
    uint8_t reserved[28];
};
static_assert(sizeof(HostedEffectState) == 128);

// More parameters than this are a broken definition, not an effect.
constexpr uint32_t kMostParameters = 1024;
// A description text a plugin hands over is read no further than this.
constexpr size_t kLongestDescriptionText = 1024;

// Null gives an empty string. Text without a terminator is cut at `longest`, so a 32-byte name
// array filled to its end gives 32 characters instead of a read past it.
std::string BoundedText(const char* text, size_t longest)
{
    return text ? std::string(text, strnlen(text, longest)) : std::string();
}

// Null once NativeEffectRelease has detached the block, which is why the callbacks test the result
// before using it.
HostedEffectState* StateOf(soundkit::Unit& unit)
{
    return static_cast<HostedEffectState*>(unit.GetUserData());
}

soundkit::Result Answer(int32_t result)
{
    return result == 0 ? soundkit::kOk : soundkit::kErrUnsupported;
}

// Runs before create and before each processed block, so the definition's functions see the
// current clock, rate and buffer length. The mask clears bits 1, 2 and 4 and keeps the rest: flags
// 8 with host flags 2 and a mute give 8 + 2 + 4 = 14, so the side-chain mark set at creation
// survives.
void RefreshFromHost(HostedEffectState& hosted)
{
    NativeEffectState& state = hosted.visible;
    const AudioEffectState& host = GetAudioEffectState();
    const uint32_t muted = hosted.muted.load(std::memory_order_relaxed) ? kNativeEffectStateMuted : 0u;
    state.flags = (state.flags & ~(3u | kNativeEffectStateMuted)) | (host.flags.load(std::memory_order_relaxed) & 3u) |
                  muted;
    state.currentDSPClock = host.dspClock.load(std::memory_order_relaxed);
    state.sampleRate = uint32_t(host.sampleRate.load(std::memory_order_relaxed));
    state.dspBufferLength = host.dspBufferLength.load(std::memory_order_relaxed);
}

// Undoes what CreateUnit and NativeEffectCreate allocated. The order matters: the spatializer data
// and the description are reached through the state, so the state's own memory goes last. The
// description may be deleted here, so callers must not touch the definition afterwards.
void FreeState(HostedEffectState* state)
{
    if (state->visible.spatializerData)
        KV_FREE(kMemAudio, state->visible.spatializerData);
    if (state->description->Drop())
        KV_DELETE(state->description, kMemAudio);
    state->~HostedEffectState();
    KV_FREE(kMemAudio, state);
}

soundkit::Result NativeEffectCreate(soundkit::Unit& unit)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    // Done before the definition's create, which can then size its buffers by the real sample rate
    // and block length.
    RefreshFromHost(*state);
    const NativeEffectDefinition& definition = state->description->definition;
    // The data has to exist before the definition's create runs, because create may store its
    // attenuation callback in it.
    if (definition.flags & kNativeEffectSpatializer)
    {
        void* block = KV_MALLOC_ALIGNED(kMemAudio, sizeof(NativeEffectSpatializerData), 16);
        std::memset(block, 0, sizeof(NativeEffectSpatializerData));
        auto* data = static_cast<NativeEffectSpatializerData*>(block);
        // Steps of 5 hit the diagonal of a 4x4 matrix: elements 0, 5, 10 and 15.
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->visible.spatializerData = data;
    }
    state->unit = &unit;
    // A non-zero answer makes the kit refuse the unit; the cleanup is then left to CreateUnit, not
    // done here.
    return definition.create ? Answer(definition.create(&state->visible)) : soundkit::kOk;
}

soundkit::Result NativeEffectRelease(soundkit::Unit& unit)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    // Detached first, so a callback or a state lookup that comes later finds null instead of freed
    // memory.
    unit.SetUserData(nullptr);
    const NativeEffectDefinition& definition = state->description->definition;
    // The answer is kept in a local because FreeState may delete the definition; the state is
    // freed even when the release function reports a failure.
    const int32_t result = definition.release ? definition.release(&state->visible) : 0;
    FreeState(state);
    return Answer(result);
}

soundkit::Result NativeEffectReset(soundkit::Unit& unit)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    const NativeEffectDefinition& definition = state->description->definition;
    return definition.reset ? Answer(definition.reset(&state->visible)) : soundkit::kOk;
}

// Refreshes the state, settles the side-chain buffer, runs the definition and then moves the clock
// on.
soundkit::Result NativeEffectProcess(soundkit::Unit& unit, const float* in, float* out, uint32_t frames,
                                     int32_t inChannels, int32_t outChannels)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    NativeEffectState& visible = state->visible;
    RefreshFromHost(*state);
    const NativeEffectDefinition& definition = state->description->definition;
    // Samples are interleaved floats: 1024 frames of 2 channels are 8192 bytes. The clamp keeps a
    // negative channel count from becoming a huge unsigned size. The side-chain buffer must hold
    // at least this much.
    const size_t sideChainBytes = size_t(frames) * size_t(std::max(inChannels, 0)) * sizeof(float);
    bool clearAfter = false;
    if ((visible.flags & kNativeEffectStateSideChainTarget) && visible.sideChainBuffer)
    {
        // A send filled the buffer for this very block only when no block was skipped.
        if (visible.currentDSPClock - visible.previousDSPClock == frames)
            clearAfter = true;
        else
            std::memset(visible.sideChainBuffer, 0, sideChainBytes);
    }
    int32_t result = 0;
    if (definition.process)
        result = definition.process(&visible, const_cast<float*>(in), out, frames, inChannels, outChannels);
    else
        // The kit hands a zeroed output: without a process function the block passes as it came.
        std::copy_n(in, size_t(frames) * size_t(std::max(inChannels, 0)), out);
    // Moved on after the call, so the process function can still compare the two clocks, and moved
    // on even when it failed.
    visible.previousDSPClock = visible.currentDSPClock;
    // The definition has used this block's sends, so the next block's start from silence.
    if (clearAfter)
        std::memset(visible.sideChainBuffer, 0, sideChainBytes);
    return Answer(result);
}

soundkit::Result NativeEffectSetPosition(soundkit::Unit& unit, uint32_t position)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    const NativeEffectDefinition& definition = state->description->definition;
    return definition.setPosition ? Answer(definition.setPosition(&state->visible, position)) : soundkit::kOk;
}

// The index is the position in the definition's parameter table, since the kit's parameters are
// listed in the same order.
soundkit::Result NativeEffectSetParameter(soundkit::Unit& unit, int32_t index, float value)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    const NativeEffectDefinition& definition = state->description->definition;
    return definition.setFloatParameter ? Answer(definition.setFloatParameter(&state->visible, index, value))
                                        : soundkit::kOk;
}

// Without a getter the answer is success but `value` and `valueText` stay as the caller left them,
// so they need initial values.
soundkit::Result NativeEffectGetParameter(soundkit::Unit& unit, int32_t index, float* value, char* valueText)
{
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return soundkit::kErrInvalidHandle;
    const NativeEffectDefinition& definition = state->description->definition;
    return definition.getFloatParameter
               ? Answer(definition.getFloatParameter(&state->visible, index, value, valueText))
               : soundkit::kOk;
}

// Why a definition cannot be hosted, or null.
const char* DefinitionFault(const NativeEffectDefinition& definition)
{
    // Tested first: with another record size the fields below could lie at other offsets and would
    // be meaningless to read.
    if (definition.recordSize != sizeof(NativeEffectDefinition))
        return "its record size is not that of this host";
    if (definition.parameterCount > 0 && !definition.parameters)
        return "it counts parameters but has no parameter table";
    // Exactly 1024 parameters still pass; 1025 do not.
    if (definition.parameterCount > kMostParameters)
        return "it counts more parameters than a unit takes";
    return nullptr;
}

} // namespace

// The member copy still points at the plugin's parameter table, so the table is copied and the
// pointer moved to the copy. The function pointers and the description pointers inside the table
// entries still refer to the plugin. The parameter count is used unchecked here;
// RefreshEffectDefinitions runs DefinitionFault beforehand.
NativeEffectDescription::NativeEffectDescription(const NativeEffectDefinition& source) : definition(source)
{
    kit.name = BoundedText(source.name, sizeof(source.name));
    m_Parameters.assign(source.parameters, source.parameters + source.parameterCount);
    definition.parameters = m_Parameters.empty() ? nullptr : m_Parameters.data();
    // Also the mark of a hosted unit: SetHostedEffectMuted and GetHostedEffectState recognise one
    // by this function.
    kit.read = &NativeEffectProcess;
    kit.create = &NativeEffectCreate;
    kit.release = &NativeEffectRelease;
    kit.reset = &NativeEffectReset;
    kit.setPosition = &NativeEffectSetPosition;
    kit.setParameter = &NativeEffectSetParameter;
    kit.getParameter = &NativeEffectGetParameter;
    for (const NativeEffectParameterDefinition& parameter : m_Parameters)
        kit.parameters.push_back({parameter.minimum, parameter.maximum, parameter.defaultValue,
                                  BoundedText(parameter.name, sizeof(parameter.name)),
                                  BoundedText(parameter.unit, sizeof(parameter.unit)),
                                  BoundedText(parameter.description, kLongestDescriptionText)});
}

NativeEffectHandle::NativeEffectHandle(const NativeEffectDefinition& definition)
    : m_Description(KV_NEW(NativeEffectDescription, kMemAudio, definition))
{
}

// Such a handle has no description. Its non-zero type keeps it in the list through a refresh and
// makes CreateUnit ask the kit for the built-in unit.
NativeEffectHandle NativeEffectHandle::ForKitUnitType(int32_t type)
{
    NativeEffectHandle handle;
    handle.m_KitUnitType = type;
    return handle;
}

// Calling it again on the same handle does nothing. Copies of a handle share the pointer without
// counting, so just one of them may be released.
void NativeEffectHandle::Release()
{
    if (m_Description && m_Description->Drop())
        KV_DELETE(m_Description, kMemAudio);
    m_Description = nullptr;
}

const NativeEffectDefinition* NativeEffectHandle::GetDefinition() const
{
    return m_Description ? &m_Description->definition : nullptr;
}

soundkit::Unit* NativeEffectHandle::CreateUnit(soundkit::System& system, void* effectData, float* sideChainBuffer,
                                               NativeEffectSpatializerData** spatializerData) const
{
    soundkit::Unit* unit = nullptr;
    // A built-in unit takes no effect data, side chain or spatializer output; those arguments are
    // ignored.
    if (m_KitUnitType != 0)
        return system.CreateUnitByType(m_KitUnitType, &unit) == soundkit::kOk ? unit : nullptr;
    if (!m_Description)
        return nullptr;
    void* block = KV_MALLOC_ALIGNED(kMemAudio, sizeof(HostedEffectState), 16);
    std::memset(block, 0, sizeof(HostedEffectState));
    auto* state = new (block) HostedEffectState{};
    state->visible.visibleSize = sizeof(NativeEffectState);
    state->visible.effectData = effectData;
    state->visible.sideChainBuffer = sideChainBuffer;
    state->visible.hostState = &GetAudioEffectState();
    state->visible.hostVersion = kNativeEffectHostVersion;
    // The definition's flag has the value 1 and the state's the value 8, so the bit is translated
    // and not copied.
    if (m_Description->definition.flags & kNativeEffectSideChainTarget)
        state->visible.flags |= kNativeEffectStateSideChainTarget;
    // The unit's own reference, taken before the kit call because FreeState drops it on the
    // failure path too.
    m_Description->Retain();
    state->description = m_Description;
    // The kit description is shared by this definition's units, so the user data belongs to this
    // unit just for the call that follows.
    m_Description->kit.userData = state;
    if (system.CreateUnit(m_Description->kit, &unit) != soundkit::kOk || !unit)
    {
        // The kit ran the create callback and refused the unit: the host frees what it made.
        FreeState(state);
        return nullptr;
    }
    // The block stays owned by the unit's state. For other definitions the caller's pointer is
    // left unwritten, so it should start as null.
    if (spatializerData && state->visible.spatializerData)
        *spatializerData = state->visible.spatializerData;
    return unit;
}

// Sets a flag and does not stop processing; the definition's process function still runs and
// decides what a mute means.
bool SetHostedEffectMuted(soundkit::Unit& unit, bool muted)
{
    if (unit.GetDescription().read != NativeEffectProcess)
        return false;
    HostedEffectState* state = StateOf(unit);
    if (!state)
        return false;
    // Kept outside the visible flags, which the mixer thread rewrites; a direct write there could
    // be lost.
    state->muted.store(muted ? 1u : 0u, std::memory_order_relaxed);
    return true;
}

// The pointer is valid until the unit is released.
NativeEffectState* GetHostedEffectState(soundkit::Unit& unit)
{
    if (unit.GetDescription().read != NativeEffectProcess)
        return nullptr;
    HostedEffectState* state = StateOf(unit);
    return state ? &state->visible : nullptr;
}

// Works by mark and sweep: entries are marked absent, those found again are marked present, and
// the rest are released. The returned pointer leads into the manager's vector and holds until the
// list next changes.
NativeEffectHandle* RefreshEffectDefinitions(int32_t& count)
{
    count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->IsAudioDisabled())
        return nullptr;
    std::vector<NativeEffectHandle>& list = manager->GetEffectDefinitionList();
    // Built-in kit units come from no plugin, so they count as present from the start.
    for (NativeEffectHandle& handle : list)
        handle.SetPresent(handle.GetKitUnitType() != 0);
    // Each faulty definition is named once a run.
    static std::set<const NativeEffectDefinition*> warned;
    for (int32_t plugin = 0; plugin < GetStaticPluginCount(); ++plugin)
    {
        NativeEffectDefinition** definitions = nullptr;
        const int32_t found = GetPluginAudioEffectDefinitions(plugin, &definitions);
        // A plugin that leaves the table null or answers a count of 0 or less adds nothing.
        for (int32_t i = 0; definitions && i < found; ++i)
        {
            const NativeEffectDefinition* definition = definitions[i];
            if (!definition)
                continue;
            if (const char* fault = DefinitionFault(*definition))
            {
                if (warned.insert(definition).second)
                    KV_LOG_WARNING(FormatString("The audio effect \"%s\" of a plugin is skipped: %s.",
                                                BoundedText(definition->name, sizeof(definition->name)).c_str(), fault));
                continue;
            }
            // The first definition of a name wins. A later one with the same name just keeps the
            // entry present, even when its functions differ.
            const auto same = std::ranges::find_if(list, [&](const NativeEffectHandle& handle) {
                const NativeEffectDefinition* listed = handle.GetDefinition();
                return listed && std::strncmp(listed->name, definition->name, sizeof(definition->name)) == 0;
            });
            if (same != list.end())
                same->SetPresent(true);
            else
            {
                list.emplace_back(*definition);
                list.back().SetPresent(true);
            }
        }
    }
    // The index stays put after a removal, so the handle moved into the gap is tested too. With A
    // gone, A B C becomes C B, so the order can change.
    for (size_t i = 0; i < list.size();)
    {
        if (list[i].IsPresent())
        {
            ++i;
            continue;
        }
        // The last handle takes the gone one's place.
        list[i].Release();
        list[i] = list.back();
        list.pop_back();
    }
    count = int32_t(list.size());
    return list.empty() ? nullptr : list.data();
}

// Appends without clearing the vector. The copies take no reference: they rely on the manager's
// list and are not to be released by the caller.
void GetSpatializerDefinitions(std::vector<NativeEffectHandle>& spatializers)
{
    int32_t count = 0;
    NativeEffectHandle* handles = RefreshEffectDefinitions(count);
    for (int32_t i = 0; i < count; ++i)
        if (const NativeEffectDefinition* definition = handles[i].GetDefinition();
            definition && (definition->flags & kNativeEffectSpatializer))
            spatializers.push_back(handles[i]);
}
