#pragma once
// The audio manager (global manager of slot 3): the project's audio settings, the sound kit's life
// (started with a chain of fallbacks, closed, restarted when the configuration changes), the fixed
// tree of channel groups every sound ends in, the DSP clock with the time spent paused, the
// sources that are scheduled to start and those that are playing, the pauses, the notification
// of configuration changes, and recording from the microphones into clips. GetAudioManagerPtr
// answers the manager of the managers table, or null, which every caller reads as audio being off.
// Main thread, but the master unit's callback (the kit's mixer thread).
#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundOutput.h"
#include "Host/SoundKit/SoundResult.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Hashing/Hash128.h"

namespace soundkit {
class CaptureDevices;
class ChannelGroup;
class Sound;
class System;
class Unit;
struct Vector3;
} // namespace soundkit
class AudioCustomFilter;
class AudioMixer;
class AudioListener;
class ScriptAudioBuffers;
namespace Kolvi {
class GameObject;
}
class AudioReverbZone;
class AudioSource;
class SoundHandle;
class SoundManager;

// The one record every effect unit the engine makes is handed: the DSP clock the master unit
// advances on the mixer thread, the flags (bit 0 set by the first update, bit 1 while the player
// is paused), the output rate and the DSP block length. The main thread writes them and the
// mixer thread's units read them, so each is atomic.
struct AudioEffectState
{
    std::atomic<uint64_t> dspClock = 0;
    std::atomic<uint32_t> flags = 0;
    std::atomic<int32_t> sampleRate = 0;
    std::atomic<uint32_t> dspBufferLength = 0;
};
AudioEffectState& GetAudioEffectState();

// The audio session the kit is started with: the category (4 prepared for recording, 2 over
// other music, 1 ambient) and two flags. It has no effect on this platform's outputs.
struct KitSessionRecord
{
    int32_t category = 1;
    bool firstFlag = false;
    bool mixesWithOthers = true;
};

class AudioManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kSpeakerModeDefault = 2;
    static constexpr int32_t kSpeakerModeNoFallback = 7;

    AudioManager(MemoryLabel label, ObjectCreationMode mode);

    // Starts the kit on the first awake; afterwards restarts it when the settings it was started
    // with changed, and applies the volume and the 3D settings.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Cleanup() override;

    // Before the first awake: the capture devices recorded from (default: the process's) and the
    // output the kit opens (default: auto-detect; the WAV writer takes the path).
    void SetCaptureDevices(soundkit::CaptureDevices* devices) { m_Devices = devices; }
    void SetKitOutput(soundkit::OutputType output, const std::string& path = "");

    bool InitKit();
    bool InitOutput();
    void CloseKit();
    void ReloadKitSounds();
    // True for success; otherwise the result becomes the last kit error and prefix + its text is logged.
    bool ValidateKitResult(soundkit::Result result, const char* prefix);
    const std::string& GetLastKitErrorText() const { return m_LastErrorText; }
    soundkit::Result GetLastKitError() const { return m_LastError; }

    // Null without a kit system (audio disabled, or not started).
    soundkit::System* GetKitSystem() const { return m_System.get(); }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    soundkit::ChannelGroup* GetChannelGroup_KitMaster() const { return m_ChannelGroup_KitMaster; }
    soundkit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    soundkit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    soundkit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    soundkit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    soundkit::Unit* GetMasterDSP() const { return m_MasterDSP; }
    // The handles of the plugins' effect definitions (RefreshEffectDefinitions keeps it current).
    std::vector<NativeEffectHandle>& GetEffectDefinitionList() { return m_EffectDefinitions; }
    // 0 without a kit system.
    uint64_t GetDSPClock() const;
    uint64_t GetPausedDSPTime() const { return m_PausedDSPTime; }
    uint64_t GetPauseStartDSPTime() const { return m_PauseStartDSPTime; }
    const KitSessionRecord& GetKitSession() const { return m_KitSession; }

    // One audio update over the frame's unscaled seconds: mixers of update mode 0 advance by the
    // game-time step, the others by the unscaled one; the kit moves on (the sound manager's
    // plays end inside it, each telling its source), the sound manager's loads and disposals move
    // on, the scheduled sources start, the effect state is refreshed, a pending restart runs and a
    // pending configuration change is told to the scripts.
    void Update(double unscaledSeconds, float gameSeconds);
    // The same where game time runs unscaled.
    void Update(double seconds) { Update(seconds, float(seconds)); }
    // The frame's 3D update of every playing source (part of Update), the listener's place found
    // once for all of them.
    void UpdatePlayingSources();
    // The listed mixers, updated oldest first each frame (before the kit mixes) and routed again
    // with every source when one's mute and solo state changes.
    void AddAudioMixer(AudioMixer& mixer);
    void RemoveAudioMixer(AudioMixer& mixer);
    // The mixers that output into a group of this one lose their runtime and constant.
    void OnMixerDestroyed(AudioMixer& mixer);
    void UpdateAllOutputRouting();
    const std::vector<AudioMixer*>& GetAudioMixers() const { return m_Mixers; }
    // The fixed step's listener pushes.
    void FixedUpdate();

    // The player's pause and the listener's; each change moves the pause clock and the sources.
    void SetPause(bool paused);
    void SetListenerPause(bool paused);
    bool IsAudioPaused(bool ignoreListenerPause = false) const
    {
        return m_PlayerPause || (m_ListenerPause && !ignoreListenerPause);
    }

    // The configuration changed (the device, or the settings through a restart): the scripts hear
    // of it at the next update or at once through InvokeOnAudioConfigurationChanged.
    void MarkConfigurationChanged(bool deviceWasChanged);
    void InvokeOnAudioConfigurationChanged();

    // A source whose main channel waits for the scheduling pass with the delay (seconds: 0 now,
    // -d d seconds after the pass, t > 0 the absolute audio time t); a scheduled source moves to
    // the end with the new delay.
    void ScheduleSource(::AudioSource& source, double delay);
    void UnscheduleSource(::AudioSource& source);
    bool IsScheduled(const ::AudioSource& source) const;
    void AddAudioSource(::AudioSource& source);
    // The registered listeners push in the order added (so the last one is heard); each frame's
    // and each fixed step's push runs over them. A listener added again moves to the end.
    void AddAudioListener(::AudioListener& listener);
    void RemoveAudioListener(::AudioListener& listener);
    // The most recently added listener, or null.
    ::AudioListener* GetAudioListener() const { return m_Listeners.empty() ? nullptr : m_Listeners.back(); }
    // Kit listener 0; nothing without a kit system.
    void SetListenerAttributes(const soundkit::Vector3& position, const soundkit::Vector3& velocity,
                               const soundkit::Vector3& forward, const soundkit::Vector3& up) const;
    // 1 (fixed steps) when the game object or an ancestor has a rigidbody, else 2 (frames).
    static int32_t GetAutomaticUpdateMode(const Kolvi::GameObject& gameObject);
    // Leaves the playing and the scheduled list.
    void RemoveAudioSource(::AudioSource& source);
    // The reverb zones, each updated every frame after the listeners; re-made after a kit restart.
    void AddAudioReverbZone(::AudioReverbZone& zone);
    void RemoveAudioReverbZone(::AudioReverbZone& zone);
    // Puts the kit's reverb unit (the 3D reverbs' "SFX Reverb") into the master chain, so the
    // zones' reverb is mixed inside it.
    void RerouteReverbDSPs();
    // The kit clock at which a scheduled time starts: t > 0 on the audio time line (paused time
    // added), t < 0 that long after now.
    uint64_t ScheduledStartClock(double time, uint64_t now, int32_t rate) const;

    // The output's drivers (0 without a kit system). Selecting one by identifier (null: the
    // first); the kit plays on its first driver only, so another driver's identifier answers false.
    int32_t GetNumOutputDrivers() const;
    bool SetOutputDriverByGUID(const Hash128* guid);
    // The recording driver a microphone name the devices do not know records from (null: the
    // zero identifier, the first driver).
    void SetRecordDriverGUID(const Hash128* guid);

    // Recording devices by name, duplicates numbered (" 1", " 2", ...), in driver order.
    std::vector<std::string> GetRecordDevices();
    // The driver of the name, or for an unknown name the default one; -1 without any device.
    int32_t GetMicrophoneDeviceIDFromName(const std::string& name);
    // The instance identifier of a new clip "Microphone" the driver records into, or 0.
    int32_t StartRecord(int32_t driver, bool loop, int32_t lengthSeconds, int32_t frequency);
    int32_t EndRecord(int32_t driver);
    bool IsRecording(int32_t driver) const;
    int32_t GetRecordPosition(int32_t driver) const;

    // The settings.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int32_t GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int32_t mode) { m_DefaultSpeakerMode = mode; }
    int32_t GetSampleRate() const { return m_SampleRate; }
    int32_t GetDSPBufferSize() const { return m_DSPBufferSize; }
    int32_t GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    void SetVirtualVoiceCount(int32_t count) { m_VirtualVoiceCount = count; }
    int32_t GetRealVoiceCount() const { return m_RealVoiceCount; }
    void SetRealVoiceCount(int32_t count) { m_RealVoiceCount = count; }
    const std::string& GetSpatializerPlugin() const { return m_SpatializerPlugin; }
    void SetSpatializerPlugin(std::string name) { m_SpatializerPlugin = std::move(name); }
    bool HasSpatializer() const { return !m_SpatializerPlugin.empty(); }
    // The first registered effect definition named as the spatializer plugin, or null.
    const NativeEffectHandle* GetSpatializerDefinition();
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }

    // The script filters whose units the manager releases when it closes the kit and makes again
    // after a restart with their bypass state (main thread).
    void AddCustomFilter(AudioCustomFilter& filter);
    void RemoveCustomFilter(AudioCustomFilter& filter);
    // The script float arrays, made on first use (main thread); Find answers null before that and
    // is the mixer thread's.
    ScriptAudioBuffers& GetScriptAudioBuffers();
    ScriptAudioBuffers* FindScriptAudioBuffers() const { return m_ScriptAudioBuffers.get(); }

protected:
    ~AudioManager() override;

private:
    // The values the kit was last started with.
    struct Configuration
    {
        int32_t speakerMode = kSpeakerModeDefault;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoiceCount = 512;
        int32_t realVoiceCount = 32;
        bool virtualizeEffects = false;
        bool SameKitStart(const Configuration& other) const
        {
            return speakerMode == other.speakerMode && sampleRate == other.sampleRate &&
                   dspBufferSize == other.dspBufferSize && virtualVoiceCount == other.virtualVoiceCount &&
                   realVoiceCount == other.realVoiceCount;
        }
    };
    Configuration SerializedConfiguration() const;
    bool BuildChannelGroups();
    void ApplyVolumeAndSettings();
    void UpdatePauseState();
    SoundHandle CreateRecordingSound(int32_t driver, int32_t lengthSeconds, int32_t frequency);
    void ProcessScheduledSources();

    // Settings, in stored order.
    float m_Volume = 1;
    float m_RolloffScale = 1;
    float m_DopplerFactor = 1;
    int32_t m_DefaultSpeakerMode = kSpeakerModeDefault;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    std::string m_SpatializerPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;

    bool m_ListenerPause = false;
    bool m_PlayerPause = false;
    Configuration m_Active;
    KitSessionRecord m_KitSession;
    std::string m_LastErrorText;
    soundkit::Result m_LastError = soundkit::kOk;
    uint64_t m_PausedDSPTime = 0;
    uint64_t m_PauseStartDSPTime = 0;
    uint32_t m_KitDSPBufferLength = 0;
    bool m_ConfigurationChangedPending = false;
    bool m_DeviceChanged = false;
    bool m_ResetNeeded = false;
    int32_t m_NotificationDepth = 0;

    soundkit::CaptureDevices* m_Devices = nullptr;
    soundkit::OutputType m_OutputType = soundkit::kOutputAutoDetect;
    std::string m_OutputPath;
    std::unique_ptr<soundkit::System> m_System;
    // Made after the kit and gone before it (its sounds are the kit's), under the audio label.
    SoundManager* m_SoundManager = nullptr;
    soundkit::ChannelGroup* m_ChannelGroup_KitMaster = nullptr;
    soundkit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    soundkit::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    soundkit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    soundkit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    soundkit::Unit* m_MasterDSP = nullptr;
    std::vector<AudioCustomFilter*> m_CustomFilters;
    std::unique_ptr<ScriptAudioBuffers> m_ScriptAudioBuffers;
    std::vector<::AudioSource*> m_Scheduled;
    std::vector<::AudioSource*> m_Playing;
    std::vector<::AudioListener*> m_Listeners;
    std::vector<::AudioReverbZone*> m_ReverbZones;
    std::vector<AudioMixer*> m_Mixers;
    // The passes walk copies of the lists, so that a handler changing one leaves the walk safe;
    // the copies keep their room from frame to frame (no allocation per frame).
    struct PassLists
    {
        std::vector<::AudioListener*> listeners;
        std::vector<::AudioSource*> sources;
        std::vector<::AudioReverbZone*> zones;
        std::vector<AudioMixer*> mixers;
    };
    PassLists m_FramePass;
    PassLists m_FixedPass;
    std::vector<NativeEffectHandle> m_EffectDefinitions;
    std::map<std::string, int32_t> m_RecordDevices;
    Hash128 m_RecordDriverGUID;
};

AudioManager* GetAudioManagerPtr();
// Logs a failed kit call as "Error executing <call> (<kit text>)"; nothing for success.
void LogKitCallError(soundkit::Result result, const char* call);
// The manager while audio is on and its kit started, else null.
AudioManager* GetAudioManagerWithKitPtr();
// Puts the manager into its slot of the managers table (null empties it).
void SetAudioManager(AudioManager* manager);
