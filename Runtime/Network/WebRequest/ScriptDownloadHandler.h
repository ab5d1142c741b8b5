#pragma once
// The download handler whose body goes to a script: the connection's thread queues each block
// as a record (32-bit length, the bytes padded to 4) and the announced length; the main thread
// delivers them once a frame through the script's callbacks, in pieces of the script's own
// buffer when it gave one. A callback that answers false or throws ends the delivery.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Files/Downloads/DownloadHandler.h"

namespace Networking
{
// The script object behind the handler, reached through the scripting bridge: its two
// callbacks and the byte array it supplied in advance. A call that throws is logged by the
// bridge (message, trace, the object's instance ID) and answered as kThrew.
class ScriptDownloadTarget
{
public:
    enum CallResult : int32_t
    {
        kContinue,
        kStop,
        kThrew,
    };
    virtual ~ScriptDownloadTarget() = default;
    virtual CallResult ReceiveContentLength(int32_t length) = 0;
    // The bytes are in the supplied array when there is one (count <= its size), else in a new
    // array of exactly count bytes.
    virtual CallResult ReceiveData(const uint8_t* bytes, int32_t count) = 0;
    // 0 when the script supplied no array.
    virtual int32_t GetSuppliedArraySize() const = 0;
};

class ScriptDownloadHandler final : public DownloadHandler
{
public:
    // The target outlives the handler's delivery; null: there is no script object.
    explicit ScriptDownloadHandler(ScriptDownloadTarget* target) : m_Target(target) {}

    // Connection's thread.
    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    float GetProgress() const override;

    // Main thread, once a frame: delivers what arrived; true once the delivery has ended (the
    // body delivered after its completion, or the script stopped it).
    bool ProcessPendingData();
    bool IsStopped() const { return m_Stopped; }

protected:
    ~ScriptDownloadHandler() override = default;

private:
    bool Deliver(const uint8_t* bytes, uint32_t length);
    void Stop();

    ScriptDownloadTarget* m_Target;
    std::mutex m_Mutex;
    // Records of the connection's thread, not yet delivered.
    std::vector<uint8_t> m_Pending;
    std::vector<uint8_t> m_Delivering;
    std::atomic<uint32_t> m_PendingContentLength{0};
    std::atomic<uint32_t> m_CompletionFlag{0};
    std::atomic<uint64_t> m_ExpectedLength{0};
    bool m_Stopped = false;
};
} // namespace Networking
