#pragma once
// Sounds opened without blocking: each open is queued to the kit's thread "KolviAudioLoad",
// which reads its bytes (through the file callbacks, or from its own copy of the memory given),
// decodes them and completes the waiting sound, or marks it failed. The main thread queues and
// polls the sound's open state; the queue has its own lock.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "Host/SoundKit/Sound.h"
#include "Runtime/Core/Threads/Thread.h"

namespace soundkit {

class SoundLoader
{
public:
    // The work of one open, run on the loading thread: the decoded sound, or a failure.
    using Open = std::function<Result(std::shared_ptr<Sound>& decoded)>;

    SoundLoader();
    // Waits for the open under way; the ones still queued are marked failed.
    ~SoundLoader();
    SoundLoader(const SoundLoader&) = delete;
    SoundLoader& operator=(const SoundLoader&) = delete;

    // Without the loading thread (the system refused it) the open runs here before returning.
    void Queue(std::shared_ptr<Sound> target, Open open);

private:
    struct Job
    {
        std::shared_ptr<Sound> target;
        Open open;
    };

    static void* Entry(void* self);
    void Run();
    static void Load(Job& job);

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Jobs;
    bool m_Quit = false;
    Thread m_Thread;
    // Set once by the constructor.
    bool m_Threaded = false;
};

} // namespace soundkit
