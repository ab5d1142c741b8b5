#pragma once
// Where the system's mix goes. An output is opened by System::Init and fed by the system's mixer:
// the device outputs pull blocks on their own thread at the device's pace; the offline ones (no
// sound, and the WAV writer) have the blocks an update covers mixed on the kit's thread
// "KolviAudioMix" while the update waits, so they run off the main thread yet deterministically
// (when the system refuses that thread, the update mixes them itself).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

class System;

enum OutputType : int32_t
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 1,
    kOutputWavWriter = 2,
    kOutputSDL2 = 3,
};

struct OutputFormat
{
    int32_t rate = 44100;
    int32_t channels = 2;
    uint32_t blockFrames = 1024;
};

class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    virtual OutputType GetType() const = 0;
    // The frames an update covers: an offline output mixes them before it returns; a device
    // paces its own mixing and takes no part.
    virtual void Advance(uint64_t frames) = 0;
    // Written out what was mixed so far (the WAV writer's sizes); nothing to do for the others.
    virtual void Flush() = 0;
    // The devices the output offers, by name, in order.
    virtual std::vector<std::string> DriverNames() const = 0;
};

// No sound (an empty path) or the WAV writer (32-bit float samples appended to the file).
// The file that cannot be created answers kErrOutputInit.
std::unique_ptr<SoundOutput> OpenOfflineOutput(System& system, const OutputFormat& format, const std::string& path,
                                               Result& result);
// The desktop's default audio device through SDL2 (only its audio subsystem is started); a
// device that does not open answers kErrOutputInit.
std::unique_ptr<SoundOutput> OpenSdlOutput(System& system, const OutputFormat& format, Result& result);

} // namespace soundkit
