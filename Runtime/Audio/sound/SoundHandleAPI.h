#pragma once
// Reading and writing a loaded sound's samples for a clip's GetData and SetData: interleaved
// floats, counts and offsets in frames. Streams and compressed formats are refused with an error;
// a count beyond the sound's length is cut to it with a warning; a range that runs past the end
// of the sound wraps to its start. Messages name the clip (its name and instance identifier).
#include <cstdint>

namespace soundkit {
class Sound;
}

namespace SoundHandleAPI {

struct ClipIdentity
{
    const char* name;
    int32_t instanceID;
};

bool GetData(soundkit::Sound* sound, const ClipIdentity& clip, float* samples, uint32_t count, uint32_t offset);
bool SetData(soundkit::Sound* sound, const ClipIdentity& clip, const float* samples, uint32_t count, uint32_t offset);

} // namespace SoundHandleAPI
