#include "Host/SoundKit/SoundStream.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace soundkit {
namespace {

constexpr std::chrono::milliseconds kWaitingReaderRetry{2};

} // namespace

SoundStream::SoundStream(std::unique_ptr<SampleReader> reader)
    : m_Reader(std::move(reader)),
      m_FrameBytes(uint32_t(m_Reader->Channels()) * uint32_t(BytesPerSample(m_Reader->Format()))),
      m_RingFrames(m_FrameBytes ? kBufferBytes / m_FrameBytes : 0), m_Ring(size_t(m_RingFrames) * m_FrameBytes)
{
    if (m_RingFrames == 0)
    {
        m_Ended = true;
        return;
    }
    m_Thread.SetName("KolviAudioStream");
    // A thread the system refuses is logged by Run; the mixer then fills the ring itself.
    m_Threaded = m_Thread.Run(&SoundStream::Entry, this);
    if (!m_Threaded)
        FillOnCaller();
}

SoundStream::~SoundStream()
{
    if (!m_Threaded)
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit();
}

void* SoundStream::Entry(void* self)
{
    static_cast<SoundStream*>(self)->Run();
    return nullptr;
}

void SoundStream::Run()
{
    for (;;)
    {
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] {
                return m_Quit || m_Written.load(std::memory_order_relaxed) - m_Released.load() < m_RingFrames;
            });
            if (m_Quit)
                return;
        }
        const bool more = Fill();
        Wake();
        if (!more)
            return;
        // A reader waiting for its file's bytes is asked again shortly.
        if (m_Reader->IsWaiting())
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait_for(lock, kWaitingReaderRetry, [&] { return m_Quit; });
        }
    }
}

bool SoundStream::Fill()
{
    const uint64_t written = m_Written.load(std::memory_order_relaxed);
    const uint64_t free = m_RingFrames - (written - m_Released.load(std::memory_order_acquire));
    if (free == 0)
        return true;
    // Up to the ring's end, then (next time) from its start.
    const auto slot = uint32_t(written % m_RingFrames);
    const auto frames = uint32_t(std::min<uint64_t>(free, m_RingFrames - slot));
    const uint32_t read = m_Reader->Read(m_Ring.data() + size_t(slot) * m_FrameBytes, frames);
    m_Written.store(written + read, std::memory_order_release);
    if (read == 0 && !m_Reader->IsWaiting())
    {
        m_Ended.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void SoundStream::FillOnCaller()
{
    while (!Ended() && Written() - m_Released.load() < m_RingFrames)
    {
        const uint64_t before = Written();
        Fill();
        if (Written() == before && m_Reader->IsWaiting())
            return;
    }
}

void SoundStream::Release(uint64_t frame)
{
    if (frame <= m_Released.load(std::memory_order_relaxed))
        return;
    m_Released.store(frame, std::memory_order_release);
    if (m_Threaded)
        Wake();
    else
        FillOnCaller();
}

void SoundStream::Wake()
{
    // Taken once, so a side about to wait has either seen the new count or is waiting already.
    {
        std::lock_guard lock(m_Mutex);
    }
    m_Wake.notify_all();
}

void SoundStream::WaitBeyond(uint64_t frame, double seconds)
{
    if (!m_Threaded)
    {
        // Without the thread, a reader waiting for its file's bytes is asked again here.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        FillOnCaller();
        while (Written() <= frame && !Ended() && m_Reader->IsWaiting() && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for(kWaitingReaderRetry);
            FillOnCaller();
        }
        return;
    }
    std::unique_lock lock(m_Mutex);
    m_Wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return Written() > frame || Ended(); });
}

} // namespace soundkit
