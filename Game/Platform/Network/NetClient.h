#pragma once
// The base of every server client of the game: one server address, one connection, the receive
// path and the handler registry. The receive thread frames each message; heartbeats are answered
// there at once, everything else waits in the client's queue for `Pump`, which the main thread
// runs every frame and which calls the handlers and `OnConnectionChanged` in arrival order. The
// queue holds a bounded number of bytes; past it the receive thread stops reading the socket.
#include "Game/Platform/Network/HandlerRegistry.h"
#include "Game/Platform/Network/NetConnection.h"
#include "Game/Platform/Network/ReceivePath.h"
#include "Game/Platform/Threads/ManagedThread.h"
#include "Game/Platform/Threads/PlatformLog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace GamePlatform
{
// The client's role, printed in its log lines: 1 entry, 2 hall, 3 room, 4 the hall's other
// client.
using ClientKind = int32_t;

struct NetClientSettings
{
    std::chrono::milliseconds connectLimit{Wire::kConnectLimitMs};
    // Time-outs in a row after which the client reports the failure and stops retrying.
    int32_t retryLimit = Wire::kConnectRetryLimit;
    // Tenths of a second without a heartbeat after which the pump closes the link.
    int32_t heartbeatLimitTenths = Wire::kHeartbeatLimitTenths;
};

class NetClient
{
public:
    // Local time in 100-nanosecond ticks.
    using TickClock = std::function<int64_t()>;

    explicit NetClient(ClientKind kind, NetClientSettings settings = {});
    virtual ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    void SetServer(std::string host, int32_t port);
    // Starts an attempt on a new thread unless no address is set, the client is connected or an
    // attempt is under way. After a time-out a new attempt starts at once, up to the retry limit.
    void Connect();
    void Close();
    bool IsConnected() const;

    void RegisterHandler(int32_t mainId, int32_t subId, MessageHandler handler);
    void UnregisterHandler(int32_t mainId, int32_t subId);
    void RegisterMainHandler(int32_t mainId, MessageHandler handler);
    void UnregisterMainHandler(int32_t mainId);

    // Heartbeats (mainId, subId) from the server are answered at once with a header-only message
    // of the same ids, and the pump closes a link that has none for longer than the limit.
    void SetHeartbeat(int32_t mainId, int32_t subId);
    void EnableKeepAlive(int32_t mainId, int32_t subId) { SetHeartbeat(mainId, subId); }

    template<WireRecord T>
    void Send(int32_t mainId, int32_t subId, int32_t param, int32_t clientTag, const T& record)
    {
        SendFrame(MessageHeader{0, mainId, subId, param, clientTag}, MessageSerializer::RecordImage(record));
    }
    template<WireRecord T>
    void SendStruct(int32_t mainId, int32_t subId, const T& record)
    {
        Send(mainId, subId, 0, ClientTag(), record);
    }
    template<WireRecord T>
    void SendWithParamAndListen(int32_t mainId, int32_t subId, int32_t param, const T& record, MessageHandler handler)
    {
        Send(mainId, subId, param, ClientTag(), record);
        RegisterHandler(mainId, subId, std::move(handler));
    }
    template<WireRecord T>
    void SendAndListen(int32_t mainId, int32_t subId, const T& record, MessageHandler handler)
    {
        SendWithParamAndListen(mainId, subId, 0, record, std::move(handler));
    }
    void SendEmpty(int32_t mainId, int32_t subId) { SendEmptyWithParam(mainId, subId, 0, ClientTag()); }
    void SendEmptyWithParam(int32_t mainId, int32_t subId, int32_t param, int32_t clientTag);
    void SendEmptyAndListen(int32_t mainId, int32_t subId, MessageHandler handler);
    // Queues whole framed bytes on the connection's ordered sender.
    void SendBytes(std::span<const uint8_t> bytes);

    // Main thread, every frame: handles everything received since the last pump and checks the
    // heartbeat watchdog. Returns the number of messages and connection changes handled.
    size_t Pump();
    // Bytes of the received messages waiting for the pump, and whether the receive thread stopped
    // reading the socket until the pump drains them (past Wire::kReceiveQueueLimit).
    size_t WaitingBytes() const { return m_Queue.WaitingBytes(); }
    bool IsReceiveHeld() const { return m_Queue.IsHoldingReceiver(); }
    // Main thread: hands one message to its handler as the pump does (tests feed handlers so).
    void Dispatch(const NetMessage& message) const { m_Registry.Dispatch(message); }
    // Main thread: a tap shown every pumped message before its handler (a round recorder notes
    // the room's own messages so); empty for none.
    void SetPumpTap(MessageHandler tap) { m_PumpTap = std::move(tap); }

    // Ends the client: closes the link and waits for its threads; nothing is called afterwards.
    void Dispose();

    ClientKind Kind() const { return m_Kind; }
    int32_t ClientTag() const { return m_ClientTag.load(std::memory_order_relaxed); }
    void SetClientTag(int32_t tag) { m_ClientTag.store(tag, std::memory_order_relaxed); }
    int32_t RetryCount() const;
    bool IsConnecting() const;
    int64_t LastHeartbeat() const { return m_LastHeartbeat.load(std::memory_order_acquire); }
    void SetTickClock(TickClock clock);

protected:
    // Main thread: each change of the connection's state (true on success, false on failure or
    // loss), only when it differs from the last one reported or an attempt was under way.
    virtual void OnConnectionChanged(bool /*connected*/) {}
    // Frames the payload behind the header straight into the sender's queue.
    void SendFrame(const MessageHeader& header, std::span<const uint8_t> payload);

private:
    class ReceiveSink;

    void StartAttempt();
    void ConnectWorker();
    void OnConnectResult(bool ok);
    void OnConnectTimeout();
    void OnReceived();
    bool AnswerHeartbeat(const NetMessage& message);
    void CheckHeartbeat();
    // Main thread: hands the buffers of the handled messages back to the reader.
    void RecycleBuffers(std::vector<ClientEvent>& events);
    int64_t Now() const;
    void Log(LogLevel level, const std::string& text) const;
    std::string Address() const;

    const ClientKind m_Kind;
    const NetClientSettings m_Settings;
    std::atomic<int32_t> m_ClientTag{0};

    mutable std::mutex m_StateMutex;
    std::string m_Host;
    int32_t m_Port = 0;
    bool m_AddressSet = false;
    bool m_Connected = false;
    bool m_Connecting = false;
    int32_t m_RetryCount = 0;
    bool m_Disposed = false;
    std::shared_ptr<ManagedThread> m_ConnectThread;

    std::atomic<bool> m_HeartbeatOn{false};
    std::atomic<int32_t> m_HeartbeatMainId{Wire::kDefaultHeartbeatMainId};
    std::atomic<int32_t> m_HeartbeatSubId{Wire::kDefaultHeartbeatSubId};
    std::atomic<int64_t> m_LastHeartbeat{-1};
    mutable std::mutex m_ClockMutex;
    TickClock m_TickClock;

    ReceiveBuffer m_ReceiveBuffer;
    MessageQueue m_Queue;
    // Main thread only: the events the pump hands out, the buffers it gives back, and whether a
    // pump is under way.
    std::vector<ClientEvent> m_PumpedEvents;
    std::vector<Bytes> m_HandledBuffers;
    bool m_Pumping = false;
    HandlerRegistry m_Registry;
    MessageHandler m_PumpTap;
    std::unique_ptr<ReceiveSink> m_Sink;
    MessageReader m_Reader;
    NetConnection m_Connection;
};
} // namespace GamePlatform
