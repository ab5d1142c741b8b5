#include "Host/SoundKit/SoundLoader.h"

namespace soundkit {

SoundLoader::SoundLoader()
{
    m_Thread.SetName("KolviAudioLoad");
    m_Thread.Run(&SoundLoader::Entry, this);
}

SoundLoader::~SoundLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit();
    for (Job& job : m_Jobs)
        job.target->Fail(kErrFileBad);
}

void SoundLoader::Queue(std::shared_ptr<Sound> target, Open open)
{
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
            if (m_Quit)
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        std::shared_ptr<Sound> decoded;
        if (const Result result = job.open(decoded); result != kOk)
            job.target->Fail(result);
        else
            job.target->Complete(std::move(*decoded));
    }
}

} // namespace soundkit
