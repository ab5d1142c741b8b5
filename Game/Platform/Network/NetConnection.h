#pragma once
// One TCP connection of a network client: a connect attempt with a time limit, a receive thread
// that writes every chunk into the client's receive buffer and calls the client back, and one
// ordered sender (a queue and one writer thread), so messages leave in the order they were sent.
// A link that was up reports its loss exactly once, whoever ends it (the peer, a socket failure
// or a local close).
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Network/ReceivePath.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace GamePlatform
{
// The client's socket buffer sizes and no-delay, set before the handshake: the window scale is
// agreed from them, and a receive buffer shrunk afterwards can stall the peer's sending.
void SetClientSocketOptions(int fd);

class NetConnection
{
public:
    using StateCallback = std::function<void(bool connected)>;

    NetConnection(int32_t kind, ReceiveBuffer& inBuffer);
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Set before the first attempt. `state` gets true when a link comes up and false when an
    // attempt fails or a link is lost; `timeout` runs when an attempt times out; `data` runs on
    // the receive thread after every chunk.
    void SetCallbacks(StateCallback state, ThreadAction timeout, ThreadAction data);
    void SetConnectLimit(std::chrono::milliseconds limit) { m_ConnectLimit = limit; }

    // Both block the calling thread for at most the connect limit.
    void ConnectHost(const std::string& host, int32_t port);
    void ConnectAddress(const std::string& address, int32_t port);
    // Queues the bytes for the sender; dropped with a log line when no link is up.
    void Send(std::span<const uint8_t> bytes);
    // Queues the header's image followed by the payload, as Send does.
    void SendFrame(MessageHeader header, std::span<const uint8_t> payload);
    // Never waits on the network: the link is down for the caller at once, and its sender writes
    // what was queued before it (for at most the connect limit) and then ends it.
    void Close();
    bool IsConnected() const;
    // Closes; no callback runs afterwards. A closed link still writing what was queued before its
    // close finishes that on its own (for at most the connect limit); every other thread of this
    // connection is joined.
    void Dispose();

private:
    struct Link;
    struct SendGate;

    void Queue(std::span<const uint8_t> first, std::span<const uint8_t> second);
    void ConnectEndPoint(const void* address, unsigned addressLength, int family);
    void OnLinkUp(const std::shared_ptr<Link>& link);
    void ReceiveLoop(const std::shared_ptr<Link>& link);
    static void SendLoop(const std::shared_ptr<Link>& link);
    void ReportLoss(Link& link);
    // The sender's last step: the owner (when there still is one) hears of the loss, the link is
    // retired and leaves the closing list.
    static void EndSender(const std::shared_ptr<Link>& link);
    // Waits until every closed link has written its queue and ended, and joins its threads.
    void FinishClosingLinks();
    void Retire(std::shared_ptr<Link> link);
    void ReapRetiredLinks();
    std::string Describe(std::string_view what) const;

    const int32_t m_Kind;
    ReceiveBuffer& m_InBuffer;
    std::chrono::milliseconds m_ConnectLimit;
    StateCallback m_StateCallback;
    ThreadAction m_TimeoutCallback;
    ThreadAction m_DataCallback;
    mutable std::mutex m_Mutex;
    std::shared_ptr<Link> m_Link;
    const std::shared_ptr<SendGate> m_SendGate;
    std::mutex m_RetiredMutex;
    std::mutex m_ReapMutex;
    std::vector<std::shared_ptr<Link>> m_Retired;
    // Closed links whose sender still writes what was queued; under m_RetiredMutex.
    std::vector<std::shared_ptr<Link>> m_Closing;
    std::condition_variable m_ClosingChanged;
    bool m_Disposed = false;
};
} // namespace GamePlatform
