// A sound file suggested as a RIFF WAVE: the kit's gate checks and caps it, libsndfile decodes
// what passes. Whatever decodes must hold whole frames of its format.
#include <cstdlib>

#include "Host/SoundKit/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<soundkit::Sound> sound;
    if (soundkit::DecodeSound(std::span(data, size), soundkit::kSoundTypeWAV, sound) == soundkit::kOk)
    {
        const uint64_t frameBytes = uint64_t(sound->Channels()) * uint64_t(soundkit::BytesPerSample(sound->Format()));
        if (frameBytes == 0 || sound->LengthBytes() != uint64_t(sound->LengthFrames()) * frameBytes)
            std::abort();
    }
    return 0;
}
