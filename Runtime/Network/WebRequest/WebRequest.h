#pragma once
// The native side of a script web request, as far as the module's life cycle needs it: the
// request's state and its connection, the per-frame poll that runs the work the connection's
// thread left for the main thread. Its upload handler is the downloads' (UploadHandler.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Files/Downloads/UploadHandler.h"

class WebConnection;

namespace Networking
{
// What a connection reports when it ends without the server's answer.
constexpr int32_t kWebErrorAborted = 17;

// Told when its connection is aborted.
class WebRequestHandler
{
public:
    virtual void OnAborted() = 0;

protected:
    ~WebRequestHandler() = default;
};

// One request's platform connection.
class WebRequestConnection
{
public:
    WebRequestConnection();
    ~WebRequestConnection();
    WebRequestConnection(const WebRequestConnection&) = delete;
    WebRequestConnection& operator=(const WebRequestConnection&) = delete;

    void SetPlatformConnection(std::unique_ptr<WebConnection> connection);
    // Borrowed; null for none.
    void SetHandler(WebRequestHandler* handler) { m_Handler = handler; }
    // Cancels the open platform connection, marks the connection aborted, tells the handler and
    // records kWebErrorAborted.
    void Abort();

    bool IsAborted() const { return m_Aborted; }
    int32_t GetErrorCode() const { return m_ErrorCode; }

private:
    std::unique_ptr<WebConnection> m_Platform;
    WebRequestHandler* m_Handler = nullptr;
    bool m_Aborted = false;
    int32_t m_ErrorCode = 0;
};

class WebRequest
{
public:
    enum State : int32_t
    {
        kStateWaiting = 0,
        kStateSending = 1,
        kStateInProgress = 2,
        kStateDone = 3,
    };

    int32_t GetState() const { return m_State; }
    void SetState(int32_t state) { m_State = state; }
    // Borrowed; null before the request is sent.
    WebRequestConnection* GetConnection() const { return m_Connection; }
    void SetConnection(WebRequestConnection* connection) { m_Connection = connection; }

    // Any thread: work that must run on the main thread, run by the next poll in order.
    void PostMainThreadWork(std::function<void()> work);
    // Any thread, once the request has nothing more to do.
    void MarkFinished() { m_Finished.store(true, std::memory_order_release); }
    // Main thread: runs the posted work, then whether the request has finished.
    bool Poll();

private:
    int32_t m_State = kStateWaiting;
    WebRequestConnection* m_Connection = nullptr;
    std::mutex m_WorkMutex;
    std::vector<std::function<void()>> m_MainThreadWork;
    std::atomic<bool> m_Finished{false};
};
} // namespace Networking
