#include "Runtime/Network/WebRequest/WebRequest.h"

#include "Runtime/Files/Downloads/WebConnection.h"

namespace Networking
{
WebRequestConnection::WebRequestConnection() = default;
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
        work.swap(m_MainThreadWork);
    }
    for (std::function<void()>& step : work)
        step();
    return m_Finished.load(std::memory_order_acquire);
}

void UploadHandler::Release()
{
    // A full barrier: the destroying thread sees every write the other owners made before theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    this->~UploadHandler();
    FreeMemory(this, kMemWebRequest);
}
} // namespace Networking
