#pragma once
// A streamed WAV still arriving (an open marked so: a download) read from its file as it plays,
// through the file callbacks of its open: the header once as the sound opens, then each channel's
// frames as its stream asks for them, as far as the bytes have come; the reader waits, not ends,
// until the data chunk is whole. The stream thread reads it, so the callbacks must allow that.
#include <cstdint>
#include <memory>
#include <string>

#include "Host/SoundKit/SoundDecoder.h"
#include "Host/SoundKit/SoundFile.h"
#include "Host/SoundKit/WaveFile.h"

namespace soundkit {

// The header bytes read at most before a file is taken for no WAV.
inline constexpr uint32_t kWaveHeaderReadBytes = 4096;

// kOk with the reader (a RIFF WAVE of the kit's formats), kErrNotReady while its header has not
// arrived, kErrFormat for bytes of another kind or a header the kit refuses, or the file's result.
Result OpenWaveFileReader(const StreamedFile& file, std::unique_ptr<SampleReader>& reader);

// Whether the first bytes of a file say RIFF WAVE.
bool StartsAsWave(const StreamedFile& file);

} // namespace soundkit
