#pragma once
// The audio manager in its least form: it owns the sound kit's system, keeps the sources that are
// scheduled to start and those that are playing, drives them once per audio update and records
// from the microphones into clips. One process-wide instance exists while the audio module runs
// (GetAudioManagerPtr answers null otherwise, which every caller reads as audio being off).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace soundkit {
class CaptureDevices;
class Sound;
class System;
} // namespace soundkit
class AudioSource;
class SoundHandle;
class SoundManager;

class AudioManager
{
public:
    explicit AudioManager(soundkit::CaptureDevices* devices = nullptr);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    soundkit::System& GetKitSystem() { return *m_System; }
    SoundManager& GetSoundManager() { return *m_SoundManager; }
    uint64_t GetDSPClock() const;

    // One audio update over the seconds of real time since the last one: the kit moves on (the
    // sound manager's plays end inside it), the sound manager's loads and disposals move on, ended
    // channels are reported to their sources, then the scheduled sources start.
    void Update(double seconds);

    // The player's pause: every playing source's channels pause or resume.
    void SetPaused(bool paused);
    bool IsAudioPaused() const { return m_Paused; }

    // A source whose main channel waits for the scheduling pass with the delay (seconds: 0 now,
    // -d d seconds after the pass, t > 0 the absolute audio time t); a scheduled source moves to
    // the end with the new delay.
    void ScheduleSource(::AudioSource& source, double delay);
    void UnscheduleSource(::AudioSource& source);
    bool IsScheduled(const ::AudioSource& source) const;
    void AddAudioSource(::AudioSource& source);
    // Leaves the playing and the scheduled list.
    void RemoveAudioSource(::AudioSource& source);

    // Recording devices by name, duplicates numbered (" 1", " 2", ...), in driver order.
    std::vector<std::string> GetRecordDevices();
    // The driver of the name, or for an unknown name the default one; -1 without any device.
    int32_t GetMicrophoneDeviceIDFromName(const std::string& name);
    // The instance identifier of a new clip "Microphone" the driver records into, or 0.
    int32_t StartRecord(int32_t driver, bool loop, int32_t lengthSeconds, int32_t frequency);
    int32_t EndRecord(int32_t driver);
    bool IsRecording(int32_t driver) const;
    int32_t GetRecordPosition(int32_t driver) const;

private:
    SoundHandle CreateRecordingSound(int32_t driver, int32_t lengthSeconds, int32_t frequency);
    void ProcessScheduledSources();

    std::unique_ptr<soundkit::System> m_System;
    // Made after the kit and gone before it (its sounds are the kit's), under the audio label.
    SoundManager* m_SoundManager;
    bool m_Paused = false;
    std::vector<::AudioSource*> m_Scheduled;
    std::vector<::AudioSource*> m_Playing;
    std::map<std::string, int32_t> m_RecordDevices;
};

AudioManager* GetAudioManagerPtr();
// The process-wide manager: made by the audio module's start, or by a test for its run.
void SetAudioManager(AudioManager* manager);
