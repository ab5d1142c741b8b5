/*
 * Owns the sound kit's system and drives it once a frame. InitKit starts the output, the channel
 * groups and the sound manager, CloseKit takes them down, and ReloadKitSounds runs both and then
 * restores the clips, sources, filters and zones that used the old kit. Update runs listeners,
 * playing sources, zones and mixers before the kit, then starts scheduled sources. The lists hold
 * plain pointers that are not owned, so objects must leave through the remove methods before they
 * die. Paused time is counted on the DSP clock and shifts absolute start times.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cstring>
#include <string_view>

#include "Runtime/Audio/AudioMixerAssets.h"

#include <algorithm>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Host/SoundKit/DspUnit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioMixerAssets.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptMethods.h"
#include "Runtime/Audio/AudioKitFiles.h"
#include "Runtime/Audio/AudioKitMemory.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace {

struct RecordFormat
{
    soundkit::SampleFormat format;
    // Bytes of one sample; CreateRecordingSound multiplies it into the length of the recording
    // buffer.
    int32_t bytes;
};

// The first of 16-bit, 8-bit, 24-bit, 32-bit and float the driver can deliver; 16-bit for none.
RecordFormat RecordFormatFromCaps(uint32_t caps)
{
    // The table's order decides, not the order of the bits: a driver with the 24-bit and float
    // capabilities gets PCM24 at 3 bytes.
    constexpr std::pair<uint32_t, RecordFormat> kByPreference[] = {
        {soundkit::kCaps16Bit, {soundkit::kFormatPCM16, 2}}, {soundkit::kCaps8Bit, {soundkit::kFormatPCM8, 1}},
        {soundkit::kCaps24Bit, {soundkit::kFormatPCM24, 3}}, {soundkit::kCaps32Bit, {soundkit::kFormatPCM32, 4}},
        {soundkit::kCapsFloat, {soundkit::kFormatFloat, 4}}};
    for (const auto& [capability, format] : kByPreference)
        if (caps & capability)
            return format;
    return {soundkit::kFormatPCM16, 2};
}

void EraseSource(std::vector<AudioSource*>& list, const AudioSource& source)
{
    std::erase(list, &source);
}

// The scripts' side of a configuration change: the settings class's static method, when the
// script assemblies hold it.
void NotifyAudioConfigurationChanged(bool deviceWasChanged)
{
    ScriptingInvocation invocation(GetAudioScriptMethods().invokeOnAudioConfigurationChanged);
    if (!invocation.method)
        return;
    invocation.arguments.AddBoolean(deviceWasChanged);
    invocation.InvokeIgnoreResult();
}

} // namespace

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerAt(kAudioManagerSlot));
}

// A non-null result means that audio is enabled and the kit system exists, so callers need no test
// of their own for either.
AudioManager* GetAudioManagerWithKitPtr()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager && !manager->IsAudioDisabled() && manager->GetKitSystem() ? manager : nullptr;
}

void SetAudioManager(AudioManager* manager)
{
    SetManagerAt(kAudioManagerSlot, manager);
}

// One state for the whole process, made at first use. It outlives kit restarts, and InitKit
// refills its rate, block length and clock each time the output starts.
AudioEffectState& GetAudioEffectState()
{
    static AudioEffectState state;
    return state;
}

namespace {

// The master unit counts the mixed frames on the effect state's clock and lets the block through.
soundkit::Result MasterDSPCallback(soundkit::Unit&, const float* in, float* out, uint32_t frames, int32_t inChannels,
                                   int32_t outChannels)
{
    // The smaller channel count bounds the copy, so no index leaves its own frame when the two
    // sides differ.
    const int32_t channels = std::min(inChannels, outChannels);
    for (uint32_t frame = 0; frame < frames; ++frame)
        for (int32_t channel = 0; channel < channels; ++channel)
            out[frame * uint32_t(outChannels) + uint32_t(channel)] = in[frame * uint32_t(inChannels) + uint32_t(channel)];
    // The clock counts frames, not samples, so a block of 1024 stereo frames adds 1024. Relaxed
    // order is enough because the counter publishes no other data.
    GetAudioEffectState().dspClock.fetch_add(frames, std::memory_order_relaxed);
    return soundkit::kOk;
}

constexpr int32_t kStreamBufferBytes = 64000;

// Gathers the pointers before the first visit, so a visit may create objects without disturbing
// the walk, but it must not destroy one still to come. Callers write + before their lambda because
// only a real function pointer lets T be deduced.
template <class T>
void ForEachObjectOfClass(void (*visit)(T&))
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClass(T::kClassID, objects, true);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}

} // namespace

namespace {

// The script filters' arrays follow the kit's block length and channels.
void RebuildScriptAudioBuffers()
{
    // Only buffers that already exist are rebuilt; GetScriptAudioBuffers makes them on first use.
    if (AudioManager* manager = GetAudioManagerPtr())
        if (ScriptAudioBuffers* buffers = manager->FindScriptAudioBuffers())
            buffers->Rebuild();
}

} // namespace

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // The callback is a free function that looks the manager up again on each call, and the
    // destructor must unregister this same function.
    GlobalCallbacks::Get().audioConfigurationChanged.Register(&RebuildScriptAudioBuffers);
}

AudioManager::~AudioManager()
{
    GlobalCallbacks::Get().audioConfigurationChanged.Unregister(&RebuildScriptAudioBuffers);
}

// Only stores the choice. InitOutput reads it at the next start, so a running kit stays on its
// output until it is reloaded.
void AudioManager::SetKitOutput(soundkit::OutputType output, const std::string& path)
{
    m_OutputType = output;
    m_OutputPath = path;
}

void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1;
    m_RolloffScale = 1;
    m_DopplerFactor = 1;
    m_DefaultSpeakerMode = kSpeakerModeDefault;
    // Zero, here and for the buffer size, asks for the kit's own value, which InitOutput fills in
    // at the start.
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, kSpeakerModeNoFallback);
    // The lower bound of 0 keeps the request for the kit's own value possible, and a negative rate
    // turns into that request. The voice counts below have no such meaning and stay at 1 or more.
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

void AudioManager::SetVolume(float volume)
{
    // The raw value is stored, then clamped, then applied, so a volume of 1.5 reaches the groups
    // as 1.
    m_Volume = volume;
    CheckConsistency();
    ApplyVolumeAndSettings();
}

AudioManager::Configuration AudioManager::SerializedConfiguration() const
{
    return Configuration{m_DefaultSpeakerMode, m_SampleRate,     m_DSPBufferSize,
                         m_VirtualVoiceCount,  m_RealVoiceCount, m_VirtualizeEffects};
}

// Returns true on success and leaves the last error alone, so m_LastError keeps the latest
// failure. The prefix is joined directly to the kit's text, hence the space at the end of the
// callers' strings.
bool AudioManager::ValidateKitResult(soundkit::Result result, const char* prefix)
{
    if (result == soundkit::kOk)
        return true;
    m_LastErrorText = soundkit::ResultText(result);
    m_LastError = result;
    KV_LOG_ERROR(std::string(prefix) + m_LastErrorText);
    return false;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DisableAudio)
        return;
    if (!m_System)
    {
        InitKit();
        m_ListenerPause = false;
        // InitKit drops the system when the output fails, so the pointer is tested again before
        // anything is applied to it.
        if (!m_System)
            return;
    }
    else
    {
        const Configuration wanted = SerializedConfiguration();
        // A restart stops every playing source, so it happens only when a setting that the kit
        // start depends on differs. A change of effect virtualization alone is copied into the
        // active configuration while the sounds go on.
        if (!m_Active.SameKitStart(wanted))
            ReloadKitSounds();
        else if (m_Active.virtualizeEffects != wanted.virtualizeEffects)
            m_Active.virtualizeEffects = wanted.virtualizeEffects;
    }
    ApplyVolumeAndSettings();
}

void AudioManager::ApplyVolumeAndSettings()
{
    // The groups exist only while the kit runs. Without them the volume just stays in its field,
    // and AwakeFromLoad applies it after the start.
    if (!m_ChannelGroup_FX_UseVolume)
        return;
    // Only the two groups that use the volume are set. Their parents keep their own level, so
    // sounds routed straight to an ignore-volume group are not turned down.
    m_ChannelGroup_FX_UseVolume->SetVolume(m_Volume);
    m_ChannelGroup_NoFX_UseVolume->SetVolume(m_Volume);
}

bool AudioManager::InitKit()
{
    if (m_DisableAudio)
        return false;
    // After a CloseKit the system object is still there, so a reload skips this block and opens
    // the same object again.
    if (!m_System)
    {
        // The memory callbacks go in before the system is constructed, so that its first
        // allocations already pass through them.
        soundkit::SetMemoryCallbacks(&GetKitMemoryCallbacks());
        m_System = std::make_unique<soundkit::System>(
            44100, m_Devices ? *m_Devices : soundkit::CaptureDevices::Shared());
        m_System->SetFileSystem(GetAudioKitFileCallbacks());
        m_System->Set3DRolloffCallback(&AudioSourceRolloffCallback);
    }
    if (!InitOutput())
    {
        CloseKit();
        m_System.reset();
        // InitKit and AwakeFromLoad both stop at this flag, so a failed output is not tried again
        // on each load; Reset clears it.
        m_DisableAudio = true;
        return false;
    }
    AudioEffectState& effects = GetAudioEffectState();
    int32_t rate = 0;
    int32_t channels = 0;
    m_System->GetSoftwareFormat(rate, channels);
    effects.sampleRate = rate;
    effects.dspBufferLength = m_System->GetDSPBufferSize();
    // Starts level with the kit's own clock; from here MasterDSPCallback adds the mixed frames.
    effects.dspClock.store(m_System->GetDSPClock(), std::memory_order_relaxed);
    if (!BuildChannelGroups())
        return false;
    m_Active = SerializedConfiguration();
    // Made last, from a system whose output is already running. CloseKit deletes it before it
    // closes that system.
    m_SoundManager = KV_NEW(SoundManager, kMemAudio, *m_System);
    return true;
}

bool AudioManager::BuildChannelGroups()
{
    m_ChannelGroup_KitMaster = m_System->GetMasterChannelGroup();
    soundkit::UnitDescription master;
    master.name = "MasterDSP";
    master.read = &MasterDSPCallback;
    master.userData = &GetAudioEffectState();
    // A failure here is logged and the start goes on, while a failed channel group below ends the
    // setup. CloseKit accepts a null master unit for that reason.
    if (ValidateKitResult(m_System->CreateUnit(master, &m_MasterDSP), "Sound kit failed to create the master unit "))
        ValidateKitResult(m_ChannelGroup_KitMaster->AddDSP(m_MasterDSP),
                          "m_ChannelGroup_KitMaster->addDSP(m_MasterDSP, NULL) ");
    constexpr const char* kSetupError = "Sound kit failed to setup channel groups ";
    const std::pair<const char*, soundkit::ChannelGroup**> groups[] = {
        {"FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume},
        {"FX_UseVol", &m_ChannelGroup_FX_UseVolume},
        {"NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume},
        {"NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume}};
    for (const auto& [name, group] : groups)
        if (!ValidateKitResult(m_System->CreateChannelGroup(name, group), kSetupError))
            return false;
    // Builds two branches under the master: FX_IgnoreVol holds FX_UseVol, and NoFX_IgnoreVol holds
    // NoFX_UseVol. A filter on FX_IgnoreVol therefore colours both effect groups and neither plain
    // one, while the volume on a child leaves its parent alone. The chain stops at the first link
    // that fails.
    return ValidateKitResult(m_ChannelGroup_KitMaster->AddGroup(m_ChannelGroup_FX_IgnoreVolume), kSetupError) &&
           ValidateKitResult(m_ChannelGroup_FX_IgnoreVolume->AddGroup(m_ChannelGroup_FX_UseVolume), kSetupError) &&
           ValidateKitResult(m_ChannelGroup_KitMaster->AddGroup(m_ChannelGroup_NoFX_IgnoreVolume), kSetupError) &&
           ValidateKitResult(m_ChannelGroup_NoFX_IgnoreVolume->AddGroup(m_ChannelGroup_NoFX_UseVolume), kSetupError);
}

bool AudioManager::InitOutput()
{
    // Clamps first, because the fields go to the kit below as they stand.
    CheckConsistency();
    if (!ValidateKitResult(m_System->SetOutput(m_OutputType), "Sound kit failed to initialize "))
        return false;
    // With no driver the kit moves to the no-sound output, so the rest of the manager can run on a
    // machine without audio hardware.
    if (m_System->GetNumDrivers() == 0 &&
        !ValidateKitResult(m_System->SetOutput(soundkit::kOutputNoSound),
                           "Sound kit failed to initialize nosound device "))
        return false;
    // Every output of the kit mixes in stereo.
    constexpr int32_t kDriverSpeakerMode = soundkit::kSpeakerModeStereo;
    m_Active = SerializedConfiguration();
    // A project mode above stereo is lowered to stereo here, except for the no-fallback mode,
    // which is passed on as asked.
    if (kDriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != kSpeakerModeNoFallback)
        m_Active.speakerMode = kDriverSpeakerMode;

    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool recording = settings && settings->prepareIOSForRecording;
    const bool overrideMusic = settings && settings->overrideIPodMusic;
    m_KitSession = KitSessionRecord{recording ? 4 : overrideMusic ? 2 : 1, false, !overrideMusic};

    int32_t kitRate = 0;
    int32_t kitChannels = 0;
    m_System->GetSoftwareFormat(kitRate, kitChannels);
    // Tries the speaker mode alone at the kit's present rate, so a refusal can only be about the
    // mode and is answered with stereo before the project's rate is tried.
    if (m_System->SetSoftwareFormat(kitRate, m_Active.speakerMode) != soundkit::kOk)
    {
        KV_LOG_WARNING("Sound kit could not set speaker mode to the one specified in the project settings. Falling "
                       "back to stereo.");
        m_Active.speakerMode = soundkit::kSpeakerModeStereo;
        if (!ValidateKitResult(m_System->SetSoftwareFormat(kitRate, m_Active.speakerMode),
                               "Sound kit failed to set speaker mode "))
            return false;
    }
    // Remembers the kit's own block length once, before the project's value replaces it. If the
    // project asks for 512 now and for 0 at a later start, that start gets this length back and
    // not 512.
    if (m_KitDSPBufferLength == 0)
        m_KitDSPBufferLength = m_System->GetDSPBufferSize();
    const uint32_t bufferLength = m_DSPBufferSize != 0 ? uint32_t(m_DSPBufferSize) : m_KitDSPBufferLength;
    if (!ValidateKitResult(m_System->SetDSPBufferSize(bufferLength), "Sound kit failed to set DSP Buffer size "))
        return false;
    const int32_t speakerMode = m_Active.speakerMode;
    soundkit::Result formatResult = m_System->SetSoftwareFormat(m_SampleRate != 0 ? m_SampleRate : kitRate, speakerMode);
    // A project rate the kit rejects as invalid gives way to the kit's own rate. Other errors are
    // not retried and reach the check below.
    if (formatResult == soundkit::kErrInvalidParam)
        formatResult = m_System->SetSoftwareFormat(kitRate, speakerMode);
    if (!ValidateKitResult(formatResult, "Sound kit failed to get driver capabilities "))
        return false;
    if (!ValidateKitResult(m_System->SetSoftwareChannels(m_RealVoiceCount),
                           "Sound kit failed to set software channel count "))
        return false;
    // A device that will not open is replaced by the no-sound output, which is started without the
    // file path. Only a failure of that second start fails the whole method.
    if (m_System->Init(m_VirtualVoiceCount, m_OutputPath) != soundkit::kOk)
    {
        KV_LOG_ERROR("Sound kit failed to initialize the output device, attempting to initialize the null output.");
        m_System->SetOutput(soundkit::kOutputNoSound);
        if (!ValidateKitResult(m_System->Init(m_VirtualVoiceCount), "Sound kit failed to initialize "))
            return false;
    }
    return true;
}

void AudioManager::CloseKit()
{
    if (!m_System)
        return;
    // Walks a copy, because stopping a source may take it off m_Playing during the loop.
    for (AudioSource* source : std::vector<AudioSource*>(m_Playing))
        source->Stop(true);
    m_Scheduled.clear();
    m_Playing.clear();
    // Mixer runtimes are rebuilt from their kept constants on the next use.
    ForEachObjectOfClass<AudioMixer>(+[](AudioMixer& mixer) { mixer.DestroyRuntime(); });
    // Clips let go of their sounds while the sound manager still exists; it is deleted next.
    ForEachObjectOfClass<AudioClip>(+[](AudioClip& clip) { clip.ReleaseSound(); });
    if (m_SoundManager)
    {
        KV_DELETE(m_SoundManager, kMemAudio);
        m_SoundManager = nullptr;
    }
    // Children are listed before their parents, so each use-volume group is released before the
    // group that holds it.
    for (soundkit::ChannelGroup** group : {&m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume,
                                           &m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume})
    {
        if (*group)
            m_System->ReleaseChannelGroup(*group);
        *group = nullptr;
    }
    // No filter or zone keeps a unit or reverb of a closed kit.
    ForEachObjectOfClass<AudioFilter>(+[](AudioFilter& filter) { filter.ReleaseDSP(); });
    for (AudioCustomFilter* filter : m_CustomFilters)
    {
        // Cleanup takes the unit away and the bypass state with it, so the state is saved first;
        // ReloadKitSounds puts it on the new unit.
        if (filter->GetDSP())
            filter->m_SavedBypassState = filter->GetDSP()->GetBypass();
        filter->Cleanup();
    }
    ForEachObjectOfClass<AudioReverbZone>(+[](AudioReverbZone& zone) { zone.ReleaseReverb(); });
    if (m_MasterDSP)
        m_System->ReleaseUnit(m_MasterDSP);
    m_MasterDSP = nullptr;
    // The master group was obtained from the system and not created here, so the pointer is
    // dropped without a release.
    m_ChannelGroup_KitMaster = nullptr;
    // Closing comes last, since the releases above still call into the system. The object itself
    // stays for the next InitKit.
    m_System->Close();
}

// Restarts the kit and rebuilds what hung on it. The order matters: clips regain their sounds
// before the sources that play them wake, and listeners place filter units only once the new
// groups exist. Without a system it does nothing, so it cannot serve as the first start.
void AudioManager::ReloadKitSounds()
{
    if (!m_System)
        return;
    CloseKit();
    InitKit();
    ForEachObjectOfClass<AudioClip>(+[](AudioClip& clip) { clip.ReloadSound(); });
    ForEachObjectOfClass<AudioSource>(+[](AudioSource& source) { source.AwakeFromLoad(kDefaultAwakeFromLoad); });
    for (AudioCustomFilter* filter : m_CustomFilters)
        if (soundkit::Unit* unit = filter->GetOrCreateDSP())
            unit->SetBypass(filter->m_SavedBypassState);
    // The new kit's filter units, where the listeners put them.
    for (AudioListener* listener : m_Listeners)
        listener->ApplyFilters();
    for (AudioReverbZone* zone : m_ReverbZones)
        zone->Init();
    // Marked and delivered at once, so handlers hear of the restart before this method returns and
    // not a frame later.
    m_ConfigurationChangedPending = true;
    InvokeOnAudioConfigurationChanged();
}

void AudioManager::Cleanup()
{
    m_Scheduled.clear();
    m_Playing.clear();
    for (NativeEffectHandle& handle : m_EffectDefinitions)
        handle.Release();
    m_EffectDefinitions.clear();
    if (m_System)
    {
        CloseKit();
        m_System.reset();
    }
    // Runs after CloseKit, which still needs the list. The member is emptied before the walk, so a
    // filter that removes itself while detaching does not change the vector being walked.
    for (AudioCustomFilter* filter : std::exchange(m_CustomFilters, {}))
        filter->DetachFromManager();
    m_ScriptAudioBuffers.reset();
    Super::Cleanup();
}

// Does not look for an earlier entry, so a filter must be added only once between removals.
void AudioManager::AddCustomFilter(AudioCustomFilter& filter)
{
    m_CustomFilters.push_back(&filter);
}

void AudioManager::RemoveCustomFilter(AudioCustomFilter& filter)
{
    std::erase(m_CustomFilters, &filter);
}

const NativeEffectHandle* AudioManager::GetSpatializerDefinition()
{
    int32_t count = 0;
    const NativeEffectHandle* handles = RefreshEffectDefinitions(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The name sits in a fixed array and may fill it without a terminator; strnlen keeps the
        // comparison inside it. Handles without a definition are passed over.
        const NativeEffectDefinition* definition = handles[i].GetDefinition();
        if (definition &&
            std::string_view(definition->name, strnlen(definition->name, sizeof(definition->name))) == m_SpatializerPlugin)
            return &handles[i];
    }
    return nullptr;
}

ScriptAudioBuffers& AudioManager::GetScriptAudioBuffers()
{
    if (!m_ScriptAudioBuffers)
        m_ScriptAudioBuffers = std::make_unique<ScriptAudioBuffers>(*this);
    return *m_ScriptAudioBuffers;
}

void LogKitCallError(soundkit::Result result, const char* call)
{
    if (result != soundkit::kOk)
        KV_LOG_ERROR(FormatString("%s(%d) : Error executing %s (%s)", __FILE__, __LINE__, call, soundkit::ResultText(result)));
}

uint64_t AudioManager::GetDSPClock() const
{
    return m_System ? m_System->GetDSPClock() : 0;
}

namespace AudioManagerPasses {
// The copy lets an object join or leave the live list during its own update. Assigning into a kept
// vector reuses its capacity, so a steady frame does not allocate. Frame and fixed passes have
// separate copies, and a pass must not be started again inside itself.
template <class T>
const std::vector<T*>& CopyForPass(std::vector<T*>& copy, const std::vector<T*>& list)
{
    copy.assign(list.begin(), list.end());
    return copy;
}
} // namespace AudioManagerPasses

void AudioManager::UpdatePlayingSources()
{
    // The 3D frame data is worked out once and shared by all sources of the pass.
    const AudioSource::Frame3D frame = AudioSource::Frame3D::Of(this);
    for (AudioSource* source : AudioManagerPasses::CopyForPass(m_FramePass.sources, m_Playing))
        source->Update(frame);
}

void AudioManager::Update(double unscaledSeconds, float gameSeconds)
{
    using AudioManagerPasses::CopyForPass;
    // Listeners go first, so the kit's update below already has this frame's listener pose. They
    // run without a kit too, because SetListenerAttributes then does nothing.
    for (AudioListener* listener : CopyForPass(m_FramePass.listeners, m_Listeners))
        listener->Update();
    if (!m_System)
        return;
    UpdatePlayingSources();
    for (AudioReverbZone* zone : CopyForPass(m_FramePass.zones, m_ReverbZones))
        zone->Update();
    // A mixer removed by an earlier one in this pass is still in the copy, so the live list is
    // asked before each update. Update mode 0 follows game seconds and the others follow unscaled
    // seconds, so they keep moving while game time stands still.
    for (AudioMixer* mixer : CopyForPass(m_FramePass.mixers, m_Mixers))
        if (std::ranges::find(m_Mixers, mixer) != m_Mixers.end())
            mixer->Update(mixer->GetUpdateMode() == 0 ? gameSeconds : float(unscaledSeconds));
    m_System->Update(unscaledSeconds);
    m_SoundManager->Update();
    // Comes after the kit's update, so scheduled sources are started against the newest clock.
    ProcessScheduledSources();
    AudioEffectState& effects = GetAudioEffectState();
    int32_t rate = 0;
    int32_t channels = 0;
    m_System->GetSoftwareFormat(rate, channels);
    effects.sampleRate = rate;
    constexpr uint32_t kUpdatedFlag = 1;
    constexpr uint32_t kPausedFlag = 2;
    // Sets the updated bit and rewrites the paused bit: flags of 2 become 1 when the player runs
    // and 3 when it is paused. A listener pause does not show here.
    effects.flags = (effects.flags & ~kPausedFlag) | kUpdatedFlag | (m_PlayerPause ? kPausedFlag : 0);
    // The restart waits until the passes are over, so no source or mixer loses its kit in
    // mid-update. The flag is cleared first, so a request made during the reload stands for the
    // next frame.
    if (m_ResetNeeded)
    {
        m_ResetNeeded = false;
        ReloadKitSounds();
    }
    // After a reload this usually finds nothing pending; it delivers the changes marked since the
    // last frame.
    InvokeOnAudioConfigurationChanged();
}

void AudioManager::MarkConfigurationChanged(bool deviceWasChanged)
{
    m_ConfigurationChangedPending = true;
    // Once a device change is noted, a later call with false does not erase it before it has been
    // delivered.
    m_DeviceChanged = m_DeviceChanged || deviceWasChanged;
}

void AudioManager::InvokeOnAudioConfigurationChanged()
{
    if (!m_ConfigurationChangedPending)
        return;
    // Both flags are cleared before the handlers run, so a change marked by a handler counts as a
    // new one.
    m_ConfigurationChangedPending = false;
    const bool deviceWasChanged = m_DeviceChanged;
    m_DeviceChanged = false;
    // The depth is tested before it is raised: depths 0 and 1 call the handlers, and depth 2 logs
    // instead. A handler that reloads the kit comes back here through ReloadKitSounds, and this
    // ends the chain. The count is lowered on both paths.
    if (m_NotificationDepth++ < 2)
    {
        GlobalCallbacks::Get().audioConfigurationChanged.Invoke();
        NotifyAudioConfigurationChanged(deviceWasChanged);
    }
    else
        KV_LOG_ERROR("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                     "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                     "AudioSettings.SetConfiguration in response to device changes.");
    --m_NotificationDepth;
}

// A positive time is absolute and is moved back by the paused frames; zero or less is a delay from
// now. At 44,100 Hz, 2.0 gives 88,200 plus the paused time, and -0.5 gives now + 22,050.
uint64_t AudioManager::ScheduledStartClock(double time, uint64_t now, int32_t rate) const
{
    return time > 0 ? uint64_t(time * rate) + m_PausedDSPTime : now + uint64_t(-time * rate);
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t clock = m_System->GetDSPClock();
    // The list is moved out before the walk, so a source that is scheduled again while starting
    // lands in the emptied member and waits for the next frame.
    const std::vector<AudioSource*> scheduled = std::move(m_Scheduled);
    m_Scheduled.clear();
    for (AudioSource* source : scheduled)
    {
        // Listed as playing before it starts, so the source is already covered by the passes over
        // m_Playing.
        AddAudioSource(*source);
        source->StartScheduled(*this, clock, m_System->GetOutputRate());
    }
}

void AudioManager::SetPause(bool paused)
{
    if (m_PlayerPause == paused)
        return;
    m_PlayerPause = paused;
    UpdatePauseState();
}

void AudioManager::SetListenerPause(bool paused)
{
    if (m_ListenerPause == paused)
        return;
    m_ListenerPause = paused;
    UpdatePauseState();
}

void AudioManager::UpdatePauseState()
{
    if (!m_System)
        return;
    const uint64_t now = m_System->GetDSPClock();
    // The two pauses count as one span while either holds, and a start of 0 means that none is
    // open. Player pause at clock 1000, listener pause at 1500, the first lifted at 2000 and the
    // second at 3000 add 2000 frames once.
    if (m_PlayerPause || m_ListenerPause)
    {
        if (m_PauseStartDSPTime == 0)
            m_PauseStartDSPTime = now;
    }
    else if (m_PauseStartDSPTime != 0)
    {
        // ScheduledStartClock adds this total, so an absolute start keeps its distance to the
        // sounds that were held.
        m_PausedDSPTime += now - m_PauseStartDSPTime;
        m_PauseStartDSPTime = 0;
    }
    for (AudioSource* source : std::vector<AudioSource*>(m_Playing))
        source->UpdatePauseState();
}

void AudioManager::AddAudioMixer(AudioMixer& mixer)
{
    // Erasing first keeps a mixer listed once; adding it again moves it to the end.
    std::erase(m_Mixers, &mixer);
    m_Mixers.push_back(&mixer);
}

void AudioManager::RemoveAudioMixer(AudioMixer& mixer)
{
    std::erase(m_Mixers, &mixer);
}

void AudioManager::OnMixerDestroyed(AudioMixer& mixer)
{
    // Mixers that output into the dying one drop their runtime and constant, as their route leads
    // into it. The walk uses a copy in case that changes the list, and mixers without a constant
    // have nothing to drop.
    for (AudioMixer* listed : std::vector<AudioMixer*>(m_Mixers))
        if (listed != &mixer && listed->GetOutputMixer() == &mixer && listed->GetConstant())
            listed->DestroyRuntimeAndConstant();
}

void AudioManager::UpdateAllOutputRouting()
{
    ForEachObjectOfClass<AudioSource>(+[](AudioSource& source) { source.UpdateOutputRouting(); });
    // Mixers follow the sources, again over a copy so that rerouting may touch the list.
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->ApplyOutputRouting();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone& zone)
{
    std::erase(m_ReverbZones, &zone);
    m_ReverbZones.push_back(&zone);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone& zone)
{
    std::erase(m_ReverbZones, &zone);
}

void AudioManager::RerouteReverbDSPs()
{
    if (!m_System || !m_ChannelGroup_KitMaster)
        return;
    m_System->Update(0);
    soundkit::Unit* reverb = m_System->GetReverbUnit();
    // With no reverb unit, or one already on the master group, there is nothing to move, so
    // repeated calls do not reconnect it.
    if (!reverb || reverb->GetGroup() == m_ChannelGroup_KitMaster)
        return;
    // Taken off its old connections first, so that the unit does not feed two places at once.
    ValidateKitResult(reverb->DisconnectAll(), "dspToBeRerouted->disconnectAll(false, true) ");
    ValidateKitResult(m_ChannelGroup_KitMaster->AddDSP(reverb), "dspTarget->addInput(dspToBeRerouted, NULL) ");
}

void AudioManager::ScheduleSource(AudioSource& source, double delay)
{
    // Scheduling again replaces the earlier entry, so a source starts once, at the latest time
    // given.
    EraseSource(m_Scheduled, source);
    source.SetScheduledTime(delay);
    m_Scheduled.push_back(&source);
}

void AudioManager::UnscheduleSource(AudioSource& source)
{
    EraseSource(m_Scheduled, source);
}

bool AudioManager::IsScheduled(const AudioSource& source) const
{
    return std::ranges::find(m_Scheduled, &source) != m_Scheduled.end();
}

void AudioManager::AddAudioSource(AudioSource& source)
{
    // A source is listed once: one already last (a burst of one-shots) stays where it is.
    if (!m_Playing.empty() && m_Playing.back() == &source)
        return;
    // A source listed further up is moved to the end and not doubled, so each one gets a single
    // update in a pass.
    EraseSource(m_Playing, source);
    m_Playing.push_back(&source);
}

void AudioManager::AddAudioListener(AudioListener& listener)
{
    std::erase(m_Listeners, &listener);
    m_Listeners.push_back(&listener);
}

void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    std::erase(m_Listeners, &listener);
}

void AudioManager::SetListenerAttributes(const soundkit::Vector3& position, const soundkit::Vector3& velocity,
                                         const soundkit::Vector3& forward, const soundkit::Vector3& up) const
{
    if (m_System)
        m_System->Set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

int32_t AudioManager::GetAutomaticUpdateMode(const Kolvi::GameObject& gameObject)
{
    // Asked before the walk because an object without a Transform has no chain to follow. The loop
    // then goes from the object's own transform up to the root, and one Rigidbody on the way is
    // enough for fixed mode.
    if (gameObject.QueryComponentDerivedFrom(kClassID_Rigidbody))
        return AudioListener::kVelocityUpdateFixed;
    for (const Transform* transform = gameObject.QueryComponent<Transform>(); transform; transform = transform->GetParent())
        if (transform->GetGameObject().QueryComponentDerivedFrom(kClassID_Rigidbody))
            return AudioListener::kVelocityUpdateFixed;
    return AudioListener::kVelocityUpdateDynamic;
}

void AudioManager::FixedUpdate()
{
    // A push may not change the list, but the walk stays safe if a handler does.
    using AudioManagerPasses::CopyForPass;
    // Listeners push before the sources' 3D data is gathered, the same order as in a frame.
    for (AudioListener* listener : CopyForPass(m_FixedPass.listeners, m_Listeners))
        listener->FixedUpdate();
    const AudioSource::Frame3D frame = AudioSource::Frame3D::Of(this);
    for (AudioSource* source : CopyForPass(m_FixedPass.sources, m_Playing))
        source->FixedUpdate(frame);
}

// Clears both lists, so that neither a pass nor a pending start can reach the source afterwards.
void AudioManager::RemoveAudioSource(AudioSource& source)
{
    EraseSource(m_Playing, source);
    EraseSource(m_Scheduled, source);
}

std::vector<std::string> AudioManager::GetRecordDevices()
{
    m_RecordDevices.clear();
    std::vector<std::string> names;
    if (!m_System)
        return names;
    for (int32_t driver = 0; driver < m_System->GetRecordDriverCount(); ++driver)
    {
        const std::string own = m_System->GetRecordDriverName(driver).substr(0, 255);
        std::string name = own;
        // Equal names get a number so that each maps to one driver: three drivers called Mic are
        // listed as Mic, Mic 1 and Mic 2.
        for (int32_t number = 1; m_RecordDevices.contains(name); ++number)
            name = own + " " + std::to_string(number);
        names.push_back(name);
        m_RecordDevices[name] = driver;
    }
    return names;
}

int32_t AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    // The list is read only when it is empty, so names handed out earlier keep their drivers until
    // GetRecordDevices runs again. If it stays empty, -1 says that there is no device.
    if (m_RecordDevices.empty())
        GetRecordDevices();
    if (m_RecordDevices.empty())
        return -1;
    const auto found = m_RecordDevices.find(name);
    if (found != m_RecordDevices.end())
        return found->second;
    // An unknown name records from the driver of the recording identifier; the zero one is the first.
    const int32_t count = m_System->GetRecordDriverCount();
    for (int32_t driver = 0; driver < count && m_RecordDriverGUID.IsValid(); ++driver)
    {
        std::string driverName;
        Hash128 identifier;
        if (m_System->GetRecordDriverInfo(driver, driverName, identifier) == soundkit::kOk &&
            identifier == m_RecordDriverGUID)
            return driver;
    }
    return 0;
}

void AudioManager::SetRecordDriverGUID(const Hash128* guid)
{
    m_RecordDriverGUID = guid ? *guid : Hash128();
}

int32_t AudioManager::GetNumOutputDrivers() const
{
    return m_System ? m_System->GetNumDrivers() : 0;
}

bool AudioManager::SetOutputDriverByGUID(const Hash128* guid)
{
    // None: the first driver, the one the kit plays on.
    if (!guid)
        return true;
    if (!m_System)
        return false;
    const int32_t count = m_System->GetNumDrivers();
    for (int32_t driver = 0; driver < count; ++driver)
    {
        // An identifier that cannot be read ends the search with false, even if a later driver
        // would match.
        std::string name;
        Hash128 identifier;
        if (m_System->GetDriverInfo(driver, name, identifier) != soundkit::kOk)
            return false;
        if (identifier != *guid)
            continue;
        // The kit plays on its first driver: that one is current, no other can be selected.
        return driver == 0;
    }
    return false;
}

SoundHandle AudioManager::CreateRecordingSound(int32_t driver, int32_t lengthSeconds, int32_t frequency)
{
    const RecordFormat format = RecordFormatFromCaps(m_System->GetRecordDriverCaps(driver));
    soundkit::SoundInfo info;
    info.channels = 1;
    info.frequency = frequency;
    info.format = format.format;
    // Ten seconds of mono 16-bit sound at 44,100 Hz take 10 x 44,100 x 2 = 882,000 bytes.
    info.lengthBytes = uint32_t(lengthSeconds) * uint32_t(frequency) * uint32_t(format.bytes);
    SoundHandle handle;
    m_SoundManager->CreateSoundInternal("Microphone", info, handle, 0, nullptr);
    return handle;
}

// Returns the instance id of a new clip that shares the sound being recorded, or 0 when nothing
// was started. Length and frequency must be positive, since their product sizes the buffer.
int32_t AudioManager::StartRecord(int32_t driver, bool loop, int32_t lengthSeconds, int32_t frequency)
{
    if (!m_System)
        return 0;
    if (lengthSeconds < 1)
    {
        KV_LOG_ERROR("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        KV_LOG_ERROR("Frequency must be greater than zero (0)");
        return 0;
    }
    const SoundHandle sound = CreateRecordingSound(driver, lengthSeconds, frequency);
    const std::shared_ptr<soundkit::Sound> target = sound.IsNull() ? nullptr : sound.GetInstance()->m_Sound;
    // Recording starts before the clip is created, so a refusal by the driver leaves no clip
    // object behind.
    if (const soundkit::Result result = m_System->RecordStart(driver, target, loop); result != soundkit::kOk)
    {
        KV_LOG_ERROR(FormatString("%s. result=%d (%s)", "Starting Microphone failed", int(result),
                                  soundkit::ResultText(result)));
        return 0;
    }
    AudioClip* clip = CreateObject<AudioClip>(kMemAudio);
    clip->SetSoundHandle(sound);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

// The 1 says only that a kit was there to take the stop; whether the driver was recording is not
// looked at.
int32_t AudioManager::EndRecord(int32_t driver)
{
    if (!m_System)
        return 0;
    m_System->RecordStop(driver);
    return 1;
}

bool AudioManager::IsRecording(int32_t driver) const
{
    return m_System && m_System->IsRecording(driver);
}

int32_t AudioManager::GetRecordPosition(int32_t driver) const
{
    return m_System ? int32_t(m_System->GetRecordPosition(driver)) : 0;
}
