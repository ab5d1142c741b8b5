/*
 * Stores and loads mixers, groups and snapshots, and drives a mixer's run-time graph, which is
 * built on first need from the constant read with the asset. Most run-time calls pass through
 * ManagerWithRuntime, which leads to EnsureRuntime: it builds the graph at the start snapshot,
 * then applies mute, solo and effect bypass. The constant and the runtime are both owned by the
 * mixer, and the runtime refers to the constant, so teardown always takes the runtime first.
 * Output routing follows group references from mixer to mixer, with walks bounded so that a loop
 * of references cannot hang them.
 */
#include "Runtime/Audio/AudioMixerAssets.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Core/Application/UUID.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Null when audio is off: the mixer's operations then do nothing, quietly.
AudioManager* ActiveAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager && !manager->IsAudioDisabled() && manager->GetKitSystem() ? manager : nullptr;
}

// A clone (instantiated, awake mode bit 4) never shares the identifier of what it was cloned from.
void RefreshIDOfClone(AwakeFromLoadMode mode, GUID& id)
{
    // Without this flag the stored identifier stays, as it must: output routing looks a group up
    // in the mixer's constant by that identifier.
    if (!(mode & kInstantiateOrCreateFromCodeAwakeFromLoad))
        return;
    uint8_t bytes[16];
    CreateUUIDBytes(bytes);
    std::memcpy(id.data, bytes, sizeof(bytes));
}

template <class TransferFunction>
void TransferGUID(TransferFunction& transfer, GUID& id, const char* name)
{
    transfer.Transfer(id, name);
}

constexpr const char* kNotInitialized = "Mixer is not initialized";
} // namespace

// ---- AudioMixerGroup

AudioMixerGroup::AudioMixerGroup(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Children(label) {}

// The order of these calls is the stored layout and differs from the order the members are
// declared in. Moving a line changes the format of existing data.
template <class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    TransferGUID(transfer, m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}
KV_IMPLEMENT_OBJECT_TRANSFER(AudioMixerGroup)

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshIDOfClone(mode, m_GroupID);
}


// ---- AudioMixerSnapshot

template <class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    TransferGUID(transfer, m_SnapshotID, "m_SnapshotID");
}
KV_IMPLEMENT_OBJECT_TRANSFER(AudioMixerSnapshot)

void AudioMixerSnapshot::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshIDOfClone(mode, m_SnapshotID);
}


// ---- AudioMixer

AudioMixer::AudioMixer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label), m_Snapshots(label)
{
}

AudioMixer::~AudioMixer()
{
    // Cleanup ran first for a live object; one never awoken may still hold its constant.
    DestroyRuntime();
    DestroyAudioMixerConstant(m_Constant, m_Allocator);
}

template <class TransferFunction>
void AudioMixer::TransferConstant(TransferFunction& transfer)
{
    // Each reading transfer type has to be named here. One left out would match none of the
    // branches below and pass over the constant without reading it.
    constexpr bool kReading = std::is_same_v<TransferFunction, ReadTransfer> ||
                              std::is_same_v<TransferFunction, SwappedReadTransfer> ||
                              std::is_same_v<TransferFunction, CheckedReadTransfer>;
    // The context travels through the transfer's user data: it gives nested blob reads the mixer's
    // allocator and brings a read fault back. It lives on this stack frame, so the previous user
    // data is put back before returning.
    pelvaro::BlobTransferContext context;
    context.allocator = &m_Allocator;
    void* const userData = transfer.GetUserData();
    transfer.SetUserData(&context);
    if constexpr (kReading)
    {
        // Reading fills a fresh constant, not m_Constant, so a half-read one never becomes
        // current. AdoptConstant takes ownership either way: it keeps the constant or destroys it.
        AudioMixerConstant* read = CreateAudioMixerConstant(m_Allocator);
        transfer.Transfer(*read, "m_MixerConstant");
        AdoptConstant(read, context.fault);
    }
    else if constexpr (std::is_same_v<TransferFunction, WriteTransfer>)
    {
        if (!m_Constant)
            m_Constant = GenerateConstant();
        if (m_Constant)
            transfer.Transfer(*m_Constant, "m_MixerConstant");
        else
        {
            KV_LOG_ERROR(("Unable to generate valid runtime data for serialization of AudioMixer: " +
                          std::string(GetName()) + ".")
                             .c_str());
            // An empty constant is written in place of the missing one, so the field is still
            // present in the stream and whatever follows it stays where a reader expects it.
            AudioMixerConstant* empty = CreateAudioMixerConstant(m_Allocator);
            transfer.Transfer(*empty, "m_MixerConstant");
            DestroyAudioMixerConstant(empty, m_Allocator);
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // This branch only needs the field's shape, so a default constant on the stack serves and
        // m_Constant is left alone.
        AudioMixerConstant shape;
        transfer.Transfer(shape, "m_MixerConstant");
    }
    transfer.SetUserData(userData);
}

bool AudioMixer::AdoptConstant(AudioMixerConstant* constant, const char* readFault)
{
    // The runtime built from the old constant goes first.
    DestroyRuntime();
    DestroyAudioMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
    // A read fault takes precedence and skips validation, so the contents of a constant whose read
    // failed are not examined.
    std::string reason = readFault ? readFault : "";
    if (reason.empty())
        ValidateAudioMixerConstant(*constant, reason);
    if (!reason.empty())
    {
        KV_LOG_ERROR_OBJECT(
            ("The runtime data of AudioMixer " + std::string(GetName()) + " is refused: " + reason + ".").c_str(),
            GetInstanceID());
        DestroyAudioMixerConstant(constant, m_Allocator);
        return false;
    }
    // No runtime is built here. The next call that needs one builds it from this constant through
    // EnsureRuntime.
    m_Constant = constant;
    return true;
}

template <class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    TransferConstant(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(AudioMixer)

void AudioMixer::Cleanup()
{
    // The runtime and constant go while the mixer is still in the manager's list. m_Listed keeps a
    // mixer that never awoke from being removed from a list it did not join.
    DestroyRuntimeAndConstant();
    if (AudioManager* manager = GetAudioManagerPtr(); manager && m_Listed)
        manager->RemoveAudioMixer(*this);
    m_Listed = false;
    Super::Cleanup();
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        manager->AddAudioMixer(*this);
        m_Listed = true;
    }
}

// A mixer with snapshots but no start snapshot starts at its first one. With no snapshots the
// reference stays null, which GetSnapshotIndex turns into index 0.
void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    if (!m_StartSnapshot && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots[0];
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = -80;
    m_EnableSuspend = true;
}

AudioMixerGroup* AudioMixer::GetOutputGroup() const
{
    return m_OutputGroup;
}

void AudioMixer::SetOutputGroup(AudioMixerGroup* group)
{
    m_OutputGroup = group;
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    AudioMixerGroup* group = m_OutputGroup;
    return group ? group->GetAudioMixer() : nullptr;
}

// The step limit catches loops that do not include this mixer. If A outputs into B, B into C and C
// into B, a walk from A never meets A again, but the 1025th step ends it with true. A chain that
// ends at a mixer without output gives false.
bool AudioMixer::OutputRoutingLoops() const
{
    int32_t steps = 0;
    for (const AudioMixer* mixer = GetOutputMixer(); mixer; mixer = mixer->GetOutputMixer())
        if (mixer == this || ++steps > 1024)
            return true;
    return false;
}

// When this returns a manager, its kit system, m_Constant and m_Runtime are all non-null, so
// callers use them without further checks.
AudioManager* AudioMixer::ManagerWithRuntime()
{
    AudioManager* manager = ActiveAudioManager();
    if (!manager)
        return nullptr;
    if (!EnsureRuntime())
    {
        KV_LOG_ERROR(kNotInitialized);
        return nullptr;
    }
    return manager;
}

bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime)
        return true;
    AudioManager* manager = ActiveAudioManager();
    if (!manager)
        return false;
    if (!m_Constant)
        m_Constant = GenerateConstant();
    if (!m_Constant)
        return false;
    // The constant must exist before this call: it is dereferenced here, and the start snapshot's
    // index is looked up in it by name.
    m_Runtime = AudioMixerRuntime::Create(*m_Constant, *manager->GetKitSystem(), m_Allocator,
                                          GetStartSnapshotIndex(), m_EnableSuspend);
    if (!m_Runtime)
        return false;
    // m_Runtime must be set before these calls. UpdateMuteSolo and UpdateEffectBypass call
    // EnsureRuntime themselves and return from it at once only because the runtime is already
    // there; otherwise they would recurse.
    OnRuntimeCreated();
    UpdateMuteSolo();
    UpdateEffectBypass();
    return true;
}

// Destroying the runtime dereferences m_Constant, so callers must do this before they free or
// replace the constant. Calling it again without a runtime does nothing.
void AudioMixer::DestroyRuntime()
{
    if (!m_Runtime)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    soundkit::System* system = manager ? manager->GetKitSystem() : nullptr;
    // Runtimes go before their kit closes, so the kit is there.
    if (system)
        AudioMixerRuntime::Destroy(m_Runtime, *m_Constant, *system, m_Allocator);
    m_Runtime = nullptr;
}

void AudioMixer::DestroyRuntimeAndConstant()
{
    DestroyRuntime();
    DestroyAudioMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
    // The manager is told last, when GetRuntime and GetConstant already return null.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnMixerDestroyed(*this);
}

void AudioMixer::Update(float seconds)
{
    AudioManager* manager = ManagerWithRuntime();
    if (!manager)
        return;
    // The decibel threshold becomes the argument of a power of two: the default of -80 gives -8
    // times kMixerDecibelFactor. With suspending off, 0 is passed instead.
    const float threshold = m_EnableSuspend ? FastExp2(kMixerDecibelFactor * m_SuspendThreshold * 0.1f) : 0.0f;
    AudioMixerRuntime::Update(*m_Constant, *m_Runtime, *manager->GetKitSystem(), seconds, threshold);
}

void AudioMixer::ApplyOutputRouting()
{
    AudioManager* manager = ManagerWithRuntime();
    if (!manager)
        return;
    // This default target stands when no output group is set and also when the set one cannot be
    // resolved.
    soundkit::ChannelGroup* target = manager->GetChannelGroup_FX_UseVolume();
    if (AudioMixerGroup* group = m_OutputGroup)
    {
        AudioMixer* outputMixer = group->GetAudioMixer();
        // A loop of outputs would hang a master group under itself; it plays to the device instead.
        soundkit::ChannelGroup* output =
            outputMixer && !OutputRoutingLoops() ? outputMixer->GetGroupChannelGroup(group->GetGroupID()) : nullptr;
        if (output)
            target = output;
        else
            KV_LOG_ERROR(("Invalid AudioMixerGroup output for mixer: " + std::string(GetName()) +
                          ", routing directly to device output.")
                             .c_str());
    }
    AudioMixerRuntime::AttachOutput(*m_Runtime, target);
}

soundkit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& group)
{
    if (!ManagerWithRuntime())
        return nullptr;
    return AudioMixerRuntime::GetGroupChannelGroup(*m_Constant, *m_Runtime, group);
}

// Wakes this mixer and then each mixer it outputs into, since a suspended one further down would
// hold back the sound. The walk ends at a mixer whose runtime is unavailable, and after 1024
// mixers if the outputs loop.
void AudioMixer::EnsureMixerChainActive()
{
    int32_t steps = 0;
    for (AudioMixer* mixer = this; mixer && steps++ < 1024; mixer = mixer->GetOutputMixer())
    {
        AudioManager* manager = mixer->ManagerWithRuntime();
        if (!manager)
            return;
        AudioMixerRuntime::SetSuspended(*mixer->m_Runtime, *manager->GetKitSystem(), false);
    }
}

// The match is by the snapshot's name, not its GUID, so the asset's name must agree with the
// constant. Index 0 is the answer for a null snapshot, a missing constant or an unknown name; only
// the unknown name logs an error.
int32_t AudioMixer::GetSnapshotIndex(PPtr<AudioMixerSnapshot> snapshot)
{
    if (!m_Constant)
        m_Constant = GenerateConstant();
    if (!m_Constant)
        return 0;
    AudioMixerSnapshot* resolved = snapshot;
    if (!resolved)
        return 0;
    const int32_t index = FindSnapshotByNameHash(*m_Constant, resolved->GetName());
    if (index < 0)
    {
        KV_LOG_ERROR(("Snapshot name does not exist: " + std::string(resolved->GetName())).c_str());
        return 0;
    }
    return index;
}

int32_t AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(m_StartSnapshot);
}

void AudioMixer::TransitionToSnapshot(PPtr<AudioMixerSnapshot> snapshot)
{
    if (!ManagerWithRuntime())
        return;
    // A null or unknown snapshot still starts a transition, to index 0, while the hook below
    // receives the reference as it was given.
    AudioMixerRuntime::BeginTransition(*m_Runtime, GetSnapshotIndex(snapshot), 0.0f);
    OnSnapshotTransition(snapshot);
}

bool AudioMixer::SetExposedParameter(const char* name, float value)
{
    // This check comes first because the lookup below dereferences m_Constant, which may not exist
    // until the runtime has been ensured.
    if (!ManagerWithRuntime())
        return false;
    if (!CanSetExposedParameter())
        return false;
    const int32_t index = FindExposedParameter(*m_Constant, name);
    if (index < 0)
    {
        KV_LOG_WARNING_OBJECT(("Exposed name does not exist: " + std::string(name ? name : "")).c_str(),
                              GetInstanceID());
        return false;
    }
    AudioMixerRuntime::SetExposedValue(*m_Runtime, uint32_t(index), value);
    return true;
}

bool AudioMixer::ClearExposedParameter(const char* name)
{
    if (!ManagerWithRuntime())
        return false;
    const int32_t index = FindExposedParameter(*m_Constant, name);
    if (index < 0)
    {
        KV_LOG_WARNING_OBJECT(("Exposed name does not exist: " + std::string(name ? name : "")).c_str(),
                              GetInstanceID());
        return false;
    }
    AudioMixerRuntime::ClearExposedValue(*m_Runtime, uint32_t(index));
    return true;
}

// Works only on an existing runtime and does not build one, since a mixer without a runtime has no
// exposed values to clear.
void AudioMixer::ClearAllExposedParameters()
{
    if (m_Runtime)
        AudioMixerRuntime::ClearExposedValues(*m_Constant, *m_Runtime);
}

void AudioMixer::ResetToStartSnapshot()
{
    // Exposed values are cleared first, so none set earlier is still in place when the start
    // snapshot is applied.
    ClearAllExposedParameters();
    TransitionToSnapshot(m_StartSnapshot);
}

// Asks ActiveAudioManager and EnsureRuntime directly, so a mixer that cannot be built is passed
// over without the error ManagerWithRuntime would log.
void AudioMixer::UpdateMuteSolo()
{
    AudioManager* manager = ActiveAudioManager();
    if (!manager || !EnsureRuntime())
        return;
    const AudioMixerConstant& constant = *m_Constant;
    bool soloActive = false;
    for (uint32_t i = 0; i < constant.groupCount; ++i)
        soloActive |= constant.groups[i].solo;
    for (uint32_t j = 0; j < constant.groupCount; ++j)
    {
        bool soloOnWalk = false;
        bool muteOnWalk = false;
        // The walk covers the group itself and its ancestors, and a negative parent index ends it.
        // Say groups 1 and 2 have parent 0, and group 3 has parent 1. Solo on 1 leaves 1 and 3
        // audible, because both walks meet it, and silences 2.
        for (int32_t walk = int32_t(j); walk >= 0; walk = constant.groups[walk].parentConstantIndex)
        {
            soloOnWalk |= constant.groups[walk].solo;
            muteOnWalk |= constant.groups[walk].mute;
        }
        // While any group is soloed, mute flags are ignored, so a group both muted and soloed is
        // not silenced. With no solo, a mute on a group also silences its descendants.
        AudioMixerRuntime::SetGroupSilenced(constant, *m_Runtime, j, soloActive ? !soloOnWalk : muteOnWalk);
    }
    manager->UpdateAllOutputRouting();
}

void AudioMixer::UpdateEffectBypass()
{
    if (!ActiveAudioManager() || !EnsureRuntime())
        return;
    AudioMixerRuntime::UpdateEffectBypass(*m_Constant, *m_Runtime);
}
