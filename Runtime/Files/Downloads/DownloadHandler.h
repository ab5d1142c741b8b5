#pragma once
// The receiver of a web request's response body, shared by reference count between the request
// and its owner. The connection's thread delivers into it; the last release, on any thread,
// destroys it.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace Networking
{
// The count starts at 1. Made by NewDownloadHandler.
class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the handler and frees it under the web request label when this was the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Takes the bytes; answers how many it took (fewer only when it could not hold them).
    virtual uint64_t ReceiveData(const void* bytes, uint64_t length) = 0;
    // The length the response announced, before every data block; 0 when none was announced.
    virtual void ReceiveContentLength(uint64_t length) = 0;
    // The body is complete; progress is 1.0 from then on.
    virtual void CompleteContent() { m_Done.store(true, std::memory_order_release); }
    virtual float GetProgress() const = 0;
    // The request was aborted; a handler that keeps partial results drops them here.
    virtual void OnAbort() {}

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // Bytes passed to ReceiveData so far.
    uint64_t GetReceived() const { return m_Received.load(std::memory_order_relaxed); }

protected:
    virtual ~DownloadHandler() = default;
    void AddReceived(uint64_t length) { m_Received.fetch_add(length, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_Received{0};
};

// A handler of class T in memory of the web request label, holding one reference.
template <class T, class... Args>
T* NewDownloadHandler(Args&&... args)
{
    static_assert(std::is_base_of_v<DownloadHandler, T>);
    return KV_NEW(T, kMemWebRequest, std::forward<Args>(args)...);
}
} // namespace Networking
