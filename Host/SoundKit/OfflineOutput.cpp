// The outputs an update paces: no sound (blocks dropped) and the WAV writer (blocks appended to a
// 32-bit float file whose sizes are written at each flush and at the end). The system's update
// hands the frames it covers to the kit thread "KolviAudioMix" and waits until they are mixed;
// when the system refuses that thread (Run logs it), the update mixes them itself.
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "Host/SoundKit/SoundOutput.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Core/Threads/Thread.h"

namespace soundkit {
namespace {

class OfflineOutput final : public SoundOutput
{
public:
    OfflineOutput(System& system, const OutputFormat& format, std::FILE* file)
        : m_System(system), m_Format(format), m_File(file),
          m_Block(size_t(format.blockFrames) * size_t(format.channels))
    {
        if (m_File)
            WriteHeader();
        m_Thread.SetName("KolviAudioMix");
        m_Threaded = m_Thread.Run(&OfflineOutput::Entry, this);
    }

    ~OfflineOutput() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.WaitForExit();
        if (m_File)
        {
            WriteHeader();
            std::fclose(m_File);
        }
    }

    OutputType GetType() const override { return m_File ? kOutputWavWriter : kOutputNoSound; }

    void Advance(uint64_t frames) override
    {
        if (frames == 0)
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Pending = frames;
        if (!m_Threaded)
            return MixPending();
        m_Wake.notify_all();
        m_Done.wait(lock, [&] { return m_Pending == 0; });
    }

    void Flush() override
    {
        if (!m_File)
            return;
        std::lock_guard<std::mutex> lock(m_Mutex);
        WriteHeader();
        std::fflush(m_File);
    }

    std::vector<std::string> DriverNames() const override { return {m_File ? "WavWriter" : "NoSound"}; }

private:
    static void* Entry(void* self)
    {
        static_cast<OfflineOutput*>(self)->Run();
        return nullptr;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [&] { return m_Quit || m_Pending > 0; });
            if (m_Quit)
                return;
            MixPending();
            m_Done.notify_all();
        }
    }

    // With the hand-over's lock held, on the mixer thread or (without it) the update's.
    void MixPending()
    {
        while (m_Pending > 0)
        {
            const auto frames = uint32_t(std::min<uint64_t>(m_Pending, m_Format.blockFrames));
            m_System.Mix(m_Block.data(), frames);
            if (m_File)
                Append(frames);
            m_Pending -= frames;
        }
    }

    void Append(uint32_t frames)
    {
        const size_t samples = size_t(frames) * size_t(m_Format.channels);
        m_DataBytes += uint64_t(std::fwrite(m_Block.data(), sizeof(float), samples, m_File) * sizeof(float));
    }

    // The sizes as far as written; the file position returns to its end.
    void WriteHeader()
    {
        const auto dataBytes = uint32_t(std::min<uint64_t>(m_DataBytes, UINT32_MAX - kWaveHeaderBytes));
        const auto header = WaveHeader(kWaveFloat, m_Format.channels, m_Format.rate, 32, dataBytes);
        std::fseek(m_File, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), m_File);
        std::fseek(m_File, 0, SEEK_END);
    }

    System& m_System;
    OutputFormat m_Format;
    std::FILE* m_File;
    // The hand-over between the update and the mixer thread.
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    uint64_t m_Pending = 0;
    bool m_Quit = false;
    // The mixer's own.
    std::vector<float> m_Block;
    uint64_t m_DataBytes = 0;
    Thread m_Thread;
    bool m_Threaded = false;
};

} // namespace

std::unique_ptr<SoundOutput> OpenOfflineOutput(System& system, const OutputFormat& format, const std::string& path,
                                               Result& result)
{
    std::FILE* file = nullptr;
    if (!path.empty() && !(file = std::fopen(path.c_str(), "wb")))
    {
        result = kErrOutputInit;
        return nullptr;
    }
    result = kOk;
    return std::make_unique<OfflineOutput>(system, format, file);
}

} // namespace soundkit
