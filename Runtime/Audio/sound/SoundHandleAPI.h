#pragma once
// What a sound handle offers a clip: the load state and, once loaded, the sound's length, channels
// and frequency (0 before), and the reading and writing of its samples (interleaved floats, counts
// and offsets in frames). Streams and compressed formats are refused with an error, writing a
// shared sound too; a count beyond the sound's length is cut to it with a warning; a range that
// runs past the end of the sound wraps to its start. Messages name the clip (its name and instance
// identifier). Main thread.
#include <cstdint>

#include "Runtime/Core/Memory/WeakPtr.h"

namespace soundkit {
class Sound;
}
class SoundHandleInstance;

class SoundHandleAPI
{
public:
    struct ClipIdentity
    {
        const char* name;
        int32_t instanceID;
    };

    // 0 for a handle without a sound, else the sound's (SoundHandle::LoadState).
    int32_t GetLoadState() const;
    bool SetData(const float* samples, uint32_t count, uint32_t offset);
    bool GetData(float* samples, uint32_t count, uint32_t offset) const;
    uint32_t GetLengthPCM() const;
    float GetLengthMS() const;
    int32_t GetNumChannels() const;
    float GetFrequency() const;

    // What every handle of one sound points to.
    using Record = WeakPtr<SoundHandleInstance>::SharedData;

protected:

    SoundHandleInstance* Target() const { return m_Record ? m_Record->GetTarget() : nullptr; }
    // The played sound of a loaded instance, else null.
    soundkit::Sound* LoadedSound() const;
    // The conversions between the sound's samples and floats, after the stream and format checks.
    static bool ReadSamples(soundkit::Sound* sound, const ClipIdentity& clip, float* samples, uint32_t count,
                            uint32_t offset);
    static bool WriteSamples(soundkit::Sound* sound, const ClipIdentity& clip, const float* samples, uint32_t count,
                             uint32_t offset);

    Record* m_Record = nullptr;
};
