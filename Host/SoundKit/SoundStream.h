#pragma once
// The frames of a streamed sound on their way to its channel: a 64,000-byte ring of decoded
// frames that the kit's thread "KolviAudioStream" keeps filled from the sound's reader while the
// mixer thread takes them out. The two sides share only the counts of frames written and taken
// (atomics: the filler writes frames at and after the written count, the mixer reads frames
// before it). When the system refuses the thread, the mixer fills the ring itself as it runs short.
// A reader waiting for the bytes of a file still arriving is asked again every 2 ms.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Host/SoundKit/KitMemory.h"
#include "Host/SoundKit/SoundDecoder.h"
#include "Runtime/Core/Threads/Thread.h"

namespace soundkit {

class SoundStream
{
public:
    static constexpr uint32_t kBufferBytes = 64000;

    explicit SoundStream(std::unique_ptr<SampleReader> reader);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    const SampleReader& Reader() const { return *m_Reader; }
    // Whole frames the ring holds.
    uint32_t RingFrames() const { return m_RingFrames; }
    const uint8_t* RingBytes() const { return m_Ring.data(); }

    // The mixer's side. Frames decoded so far (those before it are readable, in ring slot
    // frame % RingFrames), and whether the reader has ended (the written count is then the total).
    uint64_t Written() const { return m_Written.load(std::memory_order_acquire); }
    bool Ended() const { return m_Ended.load(std::memory_order_acquire); }
    // Frames before this one may be overwritten.
    void Release(uint64_t frame);
    // Waits (at most the seconds) until more than the frame is written or the reader ended.
    void WaitBeyond(uint64_t frame, double seconds);
    bool IsThreaded() const { return m_Threaded; }
    // Fills the free part of the ring here (without the thread).
    void FillOnCaller();

private:
    static void* Entry(void* self);
    void Run();
    // Decodes into the free slots; false once the reader ended.
    bool Fill();
    void Wake();

    std::unique_ptr<SampleReader> m_Reader;
    uint32_t m_FrameBytes;
    uint32_t m_RingFrames;
    StreamBytes m_Ring;
    std::atomic<uint64_t> m_Written{0};
    std::atomic<uint64_t> m_Released{0};
    std::atomic<bool> m_Ended{false};
    // Wakes the filler when frames are released, and the mixer when frames are written.
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Quit = false;
    Thread m_Thread;
    bool m_Threaded = false;
};

} // namespace soundkit
