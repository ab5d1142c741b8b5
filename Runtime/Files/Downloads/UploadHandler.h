#pragma once
// The body source of a web request, shared by reference count between the request and the
// platform download that sends it. It sits with the downloads so that the download, beneath the
// network module, can drop its reference; the network module's requests use it from here.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace Networking
{
// What Read answers when the handler has nothing to read from (0xFFFFFFFF as a 64-bit count).
constexpr uint64_t kUploadReadFailed = 4294967295u;

// The count starts at 1, and the owner that drops the last reference, on whatever thread,
// destroys the handler. Made by NewUploadHandler.
class UploadHandler
{
public:
    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the handler and frees it under the web request label when this was the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    virtual void Rewind() = 0;
    // Copies up to elementSize x count bytes to destination and advances; 0 at the end,
    // kUploadReadFailed for a handler without data.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    // On the connection's thread, with the body bytes sent so far; only a handler that shows
    // upload progress needs it.
    virtual void OnBytesSent(uint64_t totalSent) { (void)totalSent; }

protected:
    virtual ~UploadHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// A handler of class T in memory of the web request label, holding one reference.
template <class T, class... Args>
T* NewUploadHandler(Args&&... args)
{
    static_assert(std::is_base_of_v<UploadHandler, T>);
    return KV_NEW(T, kMemWebRequest, std::forward<Args>(args)...);
}
} // namespace Networking
