#include "Game/Platform/Runtime/FileLoadTask.h"

#include <filesystem>
#include <fstream>

#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform {

std::mutex& FileLoadTask::s_RunningLock = *new std::mutex;
std::unordered_map<std::string, std::shared_ptr<FileLoadTask>>& FileLoadTask::s_Running =
    *new std::unordered_map<std::string, std::shared_ptr<FileLoadTask>>;

std::shared_ptr<FileLoadTask> FileLoadTask::Start(const std::string& path, Callback callback)
{
    auto task = std::make_shared<FileLoadTask>(path, std::move(callback));
    if (Register(task))
        task->StartThread();
    return task;
}

bool FileLoadTask::IsLoading(const std::string& path)
{
    std::lock_guard lock(s_RunningLock);
    return s_Running.count(path) != 0;
}

float FileLoadTask::GetProgress(const std::string& path)
{
    std::lock_guard lock(s_RunningLock);
    const auto found = s_Running.find(path);
    return found == s_Running.end() ? 0.0f : found->second->Progress;
}

bool FileLoadTask::Register(const std::shared_ptr<FileLoadTask>& task)
{
    std::lock_guard lock(s_RunningLock);
    return s_Running.emplace(task->Path, task).second;
}

void FileLoadTask::Dispose()
{
    Data.reset();
    m_Callback = nullptr;
    m_Thread.reset();
}

void FileLoadTask::StartThread()
{
    m_Thread = std::make_shared<ManagedThread>("FileLoadTask", ThreadPriority::Lowest);
    m_Thread->Start([self = shared_from_this()] { self->Run(); });
}

void FileLoadTask::Run()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(Path, error))
    {
        WriteLog(LogLevel::Info, kTag, "no file to load at " + Path);
        IsError = true;
    }
    else
    {
        std::ifstream file(Path, std::ios::binary);
        std::vector<uint8_t> bytes;
        if (file)
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file && !file.eof())
        {
            WriteLog(LogLevel::Error, kTag, "reading " + Path + " failed");
            IsError = true;
        }
        else
            Data = std::move(bytes);
    }
    Complete();
}

void FileLoadTask::Complete()
{
    // The path is free again before the callback runs: a load of it that the callback, or
    // whoever it wakes, starts is a new load. Left listed until after the callback, such a load
    // would be taken for this one and never call back.
    std::shared_ptr<FileLoadTask> keep;
    {
        std::lock_guard lock(s_RunningLock);
        const auto found = s_Running.find(Path);
        if (found != s_Running.end() && found->second.get() == this)
        {
            keep = std::move(found->second);
            s_Running.erase(found);
        }
    }
    if (m_Callback)
        m_Callback(*this);
    else
        WriteLog(LogLevel::Info, kTag, "a load of " + Path + " ended without a callback");
    // The thread's own record stays with the running body; only the task lets go of it.
    Data.reset();
    m_Callback = nullptr;
}

} // namespace GamePlatform
