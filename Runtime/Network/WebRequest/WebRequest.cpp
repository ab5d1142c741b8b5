/*
 * Cancels a request's connection and runs, on the main thread, work that other threads have posted
 * to the request.
 */
#include "Runtime/Network/WebRequest/WebRequest.h"

#include "Runtime/Files/Downloads/WebConnection.h"

namespace Networking
{
WebRequestConnection::WebRequestConnection() = default;
// Defined here because destroying the unique_ptr needs the complete WebConnection type, which the
// header only declares.
WebRequestConnection::~WebRequestConnection() = default;

void WebRequestConnection::SetPlatformConnection(std::unique_ptr<WebConnection> connection)
{
    m_Platform = std::move(connection);
}

void WebRequestConnection::Abort()
{
    if (m_Platform)
        m_Platform->Cancel();
    m_Aborted = true;
    if (m_Handler)
        m_Handler->OnAborted();
    m_ErrorCode = kWebErrorAborted;
}

void WebRequest::PostMainThreadWork(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_WorkMutex);
    m_MainThreadWork.push_back(std::move(work));
}

bool WebRequest::Poll()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        // Steps run without the lock, so a step may post more work; that work waits for the next
        // poll.
        work.swap(m_MainThreadWork);
    }
    for (std::function<void()>& step : work)
        step();
    return m_Finished.load(std::memory_order_acquire);
}
} // namespace Networking
