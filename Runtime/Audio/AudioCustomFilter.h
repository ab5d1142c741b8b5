#pragma once
// A script behaviour whose class has "OnAudioFilterRead" as a kit unit: the unit's read callback
// hands each block to the script as a float array on the mixer thread and copies the script's
// result back. ScriptAudioBuffers keeps the script float arrays those callbacks reuse, one set per
// audio manager. Creation, release and links change on the main thread; ReadCallback runs on the
// mixer thread under the buffers' filter lock.
#include <cstdint>
#include <mutex>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {
class Unit;
}
class AudioListener;
class AudioSource;
class AudioManager;
class UserBehaviour;

class ScriptAudioBuffers
{
public:
    static constexpr uint32_t kPCMArrayLength = 4096;

    explicit ScriptAudioBuffers(const AudioManager& manager);
    ~ScriptAudioBuffers();
    ScriptAudioBuffers(const ScriptAudioBuffers&) = delete;
    ScriptAudioBuffers& operator=(const ScriptAudioBuffers&) = delete;

    // New arrays sized from the kit's block length and channel count (main thread; waits for a
    // running filter block). Nothing with audio switched off.
    void Rebuild();
    // The kept array when the length matches it, else a new array for this call only. The
    // filter array is read under the filter lock, the PCM array under the PCM lock.
    sr::Ref<sr::Array<float>> GetFilterArray(uint32_t length);
    sr::Ref<sr::Array<float>> GetPCMArray(uint32_t length);

    std::mutex& GetFilterLock() { return m_FilterLock; }
    std::mutex& GetPCMLock() { return m_PCMLock; }

private:
    struct HeldArray
    {
        sr::GCHandle handle = sr::kInvalidGCHandle;
        sr::Array<float>* array = nullptr;
        uint32_t length = 0;
        void Hold(uint32_t newLength);
        void Free();
        sr::Ref<sr::Array<float>> Get(uint32_t wanted) const;
    };

    const AudioManager& m_Manager;
    std::mutex m_FilterLock;
    std::mutex m_PCMLock;
    HeldArray m_Filter;
    HeldArray m_PCM;
};

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(UserBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) when audio is on and there is none; takes the script domain.
    void Init();
    soundkit::Unit* GetOrCreateDSP();
    soundkit::Unit* GetDSP() const { return m_DSP; }
    // Releases the unit; the source playing it stops first.
    void Cleanup();
    UserBehaviour* GetBehaviour() const { return m_Behaviour; }

    // Mixer thread: the block through the script's "OnAudioFilterRead". The kit hands a zeroed
    // output, so a block the script could not process is silent.
    static soundkit::Result ReadCallback(soundkit::Unit& unit, const float* in, float* out, uint32_t frames,
                                         int32_t inChannels, int32_t outChannels);

    // The manager's clean-up: the unit goes and the filter stays without a manager.
    void DetachFromManager();

    bool m_SavedBypassState = false;
    // Who claimed the unit: a listener's chain, or a source playing it as its sound.
    AudioListener* listener = nullptr;
    AudioSource* playingSource = nullptr;

private:
    void Process(const float* in, float* out, uint32_t frames, int32_t inChannels);

    // The manager the filter was made under; the mixer thread reaches the script arrays through it.
    AudioManager* m_Manager = nullptr;
    sr::Domain* m_Domain = nullptr;
    soundkit::Unit* m_DSP = nullptr;
    UserBehaviour* const m_Behaviour;
};
