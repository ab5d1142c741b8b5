#pragma once
// Reads one whole local file on a background thread of the lowest priority and hands the bytes to
// a callback on that thread. At most one load per path runs: a second start for a path under way
// gives a task that never runs (the first caller's callback serves the path).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Platform/Threads/ManagedThread.h"

namespace GamePlatform {

class FileLoadTask : public std::enable_shared_from_this<FileLoadTask>
{
public:
    static constexpr const char* kTag = "FileLoad";
    using Callback = std::function<void(FileLoadTask& task)>;

    static std::shared_ptr<FileLoadTask> Start(const std::string& path, Callback callback);
    static bool IsLoading(const std::string& path);
    // 0: loads do not report progress.
    static float GetProgress(const std::string& path);
    // False when a load of the task's path is under way.
    static bool Register(const std::shared_ptr<FileLoadTask>& task);

    FileLoadTask(std::string path, Callback callback) : Path(std::move(path)), m_Callback(std::move(callback)) {}
    void Dispose();
    const std::shared_ptr<ManagedThread>& Thread() const { return m_Thread; }

    std::string Path;
    // The file's bytes while the callback runs; none before and after it.
    std::optional<std::vector<uint8_t>> Data;
    float Progress = 0.0f;
    bool IsError = false;

private:
    void StartThread();
    void Run();
    void Complete();

    Callback m_Callback;
    std::shared_ptr<ManagedThread> m_Thread;

    // Never destroyed: a load thread may still finish while the process exits.
    static std::mutex& s_RunningLock;
    static std::unordered_map<std::string, std::shared_ptr<FileLoadTask>>& s_Running;
};

} // namespace GamePlatform
