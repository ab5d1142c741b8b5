/*
 * Runs queued sound opens one at a time, in order, on a single background thread. Queue adds a job
 * under the mutex and wakes Run, which takes it out and passes it to Load; Load settles the target
 * with Complete or Fail. Without the thread, Queue calls Load directly.
 */
#include "Host/SoundKit/SoundLoader.h"

namespace soundkit {

SoundLoader::SoundLoader()
{
    m_Thread.SetName("KolviAudioLoad");
    // A thread the system refuses is logged by Run; each open then runs on its caller.
    m_Threaded = m_Thread.Run(&SoundLoader::Entry, this);
}

SoundLoader::~SoundLoader()
{
    if (!m_Threaded)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit();
    // The thread has exited by now, so the leftover jobs are read without the lock.
    for (Job& job : m_Jobs)
        job.target->Fail(kErrFileBad);
}

void SoundLoader::Queue(std::shared_ptr<Sound> target, Open open)
{
    if (!m_Threaded)
    {
        Job job{std::move(target), std::move(open)};
        Load(job);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Jobs.push_back({std::move(target), std::move(open)});
    }
    m_Wake.notify_all();
}

void* SoundLoader::Entry(void* self)
{
    static_cast<SoundLoader*>(self)->Run();
    return nullptr;
}

void SoundLoader::Run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Quit || !m_Jobs.empty(); });
            // Quitting is tested before the queue is touched, which leaves the remaining jobs to
            // the destructor.
            if (m_Quit)
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        // Decoding happens outside the lock, so Queue does not wait for a whole load.
        Load(job);
    }
}

void SoundLoader::Load(Job& job)
{
    std::shared_ptr<Sound> decoded;
    if (const Result result = job.open(decoded); result != kOk)
        job.target->Fail(result);
    else
        job.target->Complete(std::move(*decoded));
}

} // namespace soundkit
