// The desktop's audio device through SDL2. Only SDL's audio subsystem is started and ended here
// (the desktop window owns video). The device's callback thread is the mixer thread: it pulls a
// block of 32-bit floats at the output's rate and channels whenever the device wants one.
#include <SDL.h>

#include "Host/SoundKit/SoundOutput.h"
#include "Host/SoundKit/SoundSystem.h"

namespace soundkit {
namespace {

class SdlOutput final : public SoundOutput
{
public:
    SdlOutput() = default;

    ~SdlOutput() override
    {
        if (m_Device)
            SDL_CloseAudioDevice(m_Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(System& system, const OutputFormat& format)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec wanted{};
        wanted.freq = format.rate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = uint8_t(format.channels);
        wanted.samples = uint16_t(format.blockFrames);
        wanted.callback = &SdlOutput::Fill;
        wanted.userdata = &system;
        SDL_AudioSpec obtained{};
        // No changes allowed: the mix is made in exactly this format.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (!m_Device)
            return false;
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

    OutputType GetType() const override { return kOutputSDL2; }
    // The device paces its own mixing.
    void Advance(uint64_t) override {}
    void Flush() override {}

    std::vector<std::string> DriverNames() const override
    {
        std::vector<std::string> names;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 0))
                names.emplace_back(name);
        return names;
    }

private:
    static void Fill(void* system, uint8_t* stream, int length)
    {
        const auto frames = uint32_t(length) / uint32_t(sizeof(float));
        auto& owner = *static_cast<System*>(system);
        int32_t rate = 0, channels = 1;
        owner.GetSoftwareFormat(rate, channels);
        owner.Mix(reinterpret_cast<float*>(stream), frames / uint32_t(channels));
    }

    SDL_AudioDeviceID m_Device = 0;
};

} // namespace

std::unique_ptr<SoundOutput> OpenSdlOutput(System& system, const OutputFormat& format, Result& result)
{
    auto output = std::make_unique<SdlOutput>();
    if (!output->Open(system, format))
    {
        result = kErrOutputInit;
        return nullptr;
    }
    result = kOk;
    return output;
}

} // namespace soundkit
