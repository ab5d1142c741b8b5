// A sound file suggested as Ogg Vorbis: libvorbisfile opens it over the kit's memory callbacks and
// decodes to the end, stepping over damaged pages. Whatever decodes is whole 16-bit frames.
#include <cstdlib>

#include "Host/SoundKit/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<soundkit::Sound> sound;
    if (soundkit::DecodeSound(std::span(data, size), soundkit::kSoundTypeOggVorbis, sound) == soundkit::kOk &&
        (sound->Format() != soundkit::kFormatPCM16 ||
         sound->LengthBytes() != sound->LengthFrames() * uint32_t(sound->Channels()) * 2))
        std::abort();
    return 0;
}
