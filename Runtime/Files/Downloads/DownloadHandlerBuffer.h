#pragma once
// A response body received into one growing byte array (web request label). The connection's
// thread appends; any thread reads the progress; the bytes are read once the handler is done.
#include <mutex>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Files/Downloads/DownloadHandler.h"

namespace Networking
{
// An announced length is reserved up front (one block, no regrowth and recopy of the body) up
// to this much; a larger announcement, which the peer may not keep, grows as the data arrives.
constexpr uint64_t kMaxReservedContentLength = uint64_t(256) << 20;

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer();

    // Appends; a full array grows to max(2 x capacity, needed). 0 when there is no room.
    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    // Reserves exactly the announced length when it exceeds the capacity (never shrinks).
    void ReceiveContentLength(uint64_t length) override;
    // 1.0 when done, else length / capacity, 0.5 before anything arrived.
    float GetProgress() const override;

    // Valid once IsDone(); the connection's thread no longer writes then.
    const uint8_t* GetData() const { return m_Data.data(); }
    // Treated as the expected total.
    uint64_t GetCapacity() const;
    uint64_t GetDataLength() const;

protected:
    ~DownloadHandlerBuffer() override = default;

private:
    // The connection's thread writes while the main thread asks for progress.
    mutable std::mutex m_Mutex;
    dynamic_array<uint8_t> m_Data;
};
} // namespace Networking
