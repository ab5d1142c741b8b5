#include "Game/Platform/Network/NetClient.h"

#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <regex>
#include <utility>

namespace GamePlatform
{
namespace
{
constexpr std::string_view kClientTag = "NetClient";
constexpr int64_t kTicksPerTenth = 1'000'000;

bool IsIpAddress(const std::string& host)
{
    static const std::regex literal(R"(^(\d{1,3}\.){3}\d{1,3}$|^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$)");
    return std::regex_match(host, literal);
}
} // namespace

// Takes each framed message on the receive thread: heartbeats are answered there, the rest
// are held until the chunk is framed and then go to the main thread's queue together.
class NetClient::ReceiveSink : public IMessageSink
{
public:
    explicit ReceiveSink(NetClient& client) : m_Client(client) {}
    void Deliver(NetMessage message) override
    {
        if (m_Client.AnswerHeartbeat(message))
            return;
        const size_t bytes = static_cast<size_t>(message.BufferLength());
        m_Framed.emplace_back().message.emplace(std::move(message));
        m_FramedBytes += bytes;
    }
    void Flush() { m_Client.m_Queue.DeliverAll(m_Framed, std::exchange(m_FramedBytes, 0)); }

private:
    NetClient& m_Client;
    // Receive thread only: the messages held and the bytes of their buffers.
    std::vector<ClientEvent> m_Framed;
    size_t m_FramedBytes = 0;
};

NetClient::NetClient(ClientKind kind, NetClientSettings settings)
    : m_Kind(kind), m_Settings(settings), m_Sink(std::make_unique<ReceiveSink>(*this)), m_Reader(kind, m_ReceiveBuffer, *m_Sink),
      m_Connection(kind, m_ReceiveBuffer)
{
    m_Connection.SetConnectLimit(m_Settings.connectLimit);
    m_Connection.SetCallbacks([this](bool ok) { OnConnectResult(ok); }, [this] { OnConnectTimeout(); }, [this] { OnReceived(); });
}

NetClient::~NetClient() { Dispose(); }

void NetClient::Log(LogLevel level, const std::string& text) const
{
    WriteLog(level, kClientTag, "client " + std::to_string(m_Kind) + ": " + text);
}

void NetClient::SetServer(std::string host, int32_t port)
{
    std::lock_guard lock(m_StateMutex);
    m_Host = std::move(host);
    m_Port = port;
    m_AddressSet = true;
}

void NetClient::Connect()
{
    std::string refusal;
    {
        std::lock_guard lock(m_StateMutex);
        if (!m_AddressSet || m_Disposed)
            refusal = "no server set; not connecting";
        else if (m_Connecting)
            refusal = "an attempt is under way; not connecting again";
        else if (m_Connection.IsConnected())
            refusal = "connected already";
        else
        {
            m_Connecting = true;
            m_RetryCount = 0;
        }
    }
    Log(LogLevel::Info, "connect to " + Address());
    if (!refusal.empty())
    {
        Log(LogLevel::Info, refusal);
        return;
    }
    StartAttempt();
}

std::string NetClient::Address() const
{
    std::lock_guard lock(m_StateMutex);
    return m_Host + ":" + std::to_string(m_Port);
}

void NetClient::StartAttempt()
{
    std::shared_ptr<ManagedThread> attempt;
    {
        std::lock_guard lock(m_StateMutex);
        if (m_Disposed)
            return;
        m_Connecting = true;
        m_Queue.SetStopWaiting(false);
        // No silence of an earlier link carries over: cleared before the new link can be up, so
        // the watchdog never measures a new link from an old heartbeat.
        m_LastHeartbeat.store(-1, std::memory_order_release);
        m_ConnectThread = ThreadUtil::StartThread([this] { ConnectWorker(); }, ThreadPriority::Normal, true);
        attempt = m_ConnectThread;
    }
    // Without its thread (refused, the address space spent) the attempt fails as a refused
    // connect does, rather than staying under way for ever.
    if (attempt && attempt->WasRefused())
        OnConnectResult(false);
}

void NetClient::ConnectWorker()
{
    std::string host;
    int32_t port;
    {
        std::lock_guard lock(m_StateMutex);
        host = m_Host;
        port = m_Port;
    }
    if (IsIpAddress(host))
        m_Connection.ConnectAddress(host, port);
    else
        m_Connection.ConnectHost(host, port);
}

void NetClient::OnConnectResult(bool ok)
{
    Log(LogLevel::Info, "connection to " + Address() + (ok ? " is up" : " is down"));
    bool report = false;
    {
        std::lock_guard lock(m_StateMutex);
        if (ok)
        {
            // A new link starts with a clean reader, so a broken stream of the last link does
            // not carry over. Its threads start after this.
            m_Reader.Reset();
        }
        if (m_Connecting || m_Connected != ok)
        {
            m_Connected = ok;
            m_Connecting = false;
            m_RetryCount = 0;
            report = true;
        }
    }
    if (report)
        m_Queue.DeliverConnectionChange(ok);
}

void NetClient::OnConnectTimeout()
{
    bool giveUp;
    int32_t timeouts;
    {
        std::lock_guard lock(m_StateMutex);
        m_Connected = false;
        m_Connecting = false;
        timeouts = ++m_RetryCount;
        giveUp = timeouts >= m_Settings.retryLimit;
    }
    Log(LogLevel::Info, "connecting to " + Address() + " timed out (" + std::to_string(timeouts) + " in a row)");
    // The report bypasses the same-state filter: the client was not connected before either.
    if (giveUp)
        m_Queue.DeliverConnectionChange(false);
    else
        StartAttempt();
}

void NetClient::OnReceived()
{
    // What was framed reaches the queue whatever the step ends with, before a close reports the
    // loss.
    struct FlushAtEnd
    {
        ReceiveSink& sink;
        ~FlushAtEnd() { sink.Flush(); }
    };
    FrameStep last;
    {
        FlushAtEnd flush{*m_Sink};
        last = m_Reader.ProcessAll();
    }
    if (last == FrameStep::Broken)
        m_Connection.Close();
    else
        m_Queue.WaitForRoom();
}

bool NetClient::AnswerHeartbeat(const NetMessage& message)
{
    if (!m_HeartbeatOn.load(std::memory_order_acquire) || message.MainId() != m_HeartbeatMainId.load() ||
        message.SubId() != m_HeartbeatSubId.load())
        return false;
    // The time is published after the answer is queued, so a reader that sees the heartbeat
    // knows its answer leaves before anything the reader sends or closes next.
    const int64_t received = Now();
    SendEmptyWithParam(message.MainId(), message.SubId(), 0, ClientTag());
    m_LastHeartbeat.store(received, std::memory_order_release);
    if (IsLogWanted(LogLevel::Trace))
        Log(LogLevel::Trace, "heartbeat answered");
    return true;
}

void NetClient::SetHeartbeat(int32_t mainId, int32_t subId)
{
    m_HeartbeatMainId.store(mainId);
    m_HeartbeatSubId.store(subId);
    Log(LogLevel::Info, "heartbeat " + std::to_string(mainId) + "/" + std::to_string(subId));
    m_HeartbeatOn.store(true, std::memory_order_release);
}

void NetClient::CheckHeartbeat()
{
    // The link is checked first: a link seen up was started after its attempt cleared the last
    // heartbeat, so the value read next belongs to this link.
    if (!m_HeartbeatOn.load(std::memory_order_acquire) || !IsConnected())
        return;
    const int64_t last = m_LastHeartbeat.load(std::memory_order_acquire);
    if (last == -1)
        return;
    const int64_t silentTenths = (Now() - last) / kTicksPerTenth;
    if (silentTenths > m_Settings.heartbeatLimitTenths)
    {
        Log(LogLevel::Info, "no heartbeat for " + std::to_string(silentTenths) + " tenths of a second; closing");
        m_LastHeartbeat.store(-1, std::memory_order_release);
        Close();
    }
}

size_t NetClient::Pump()
{
    size_t handled = 0;
    if (m_Queue.HasMessages())
    {
        // The outermost pump reuses one list (and its blocks) from frame to frame; a handler that
        // pumps again takes a list of its own.
        std::optional<std::vector<ClientEvent>> nested;
        std::vector<ClientEvent>& events = m_Pumping ? nested.emplace() : m_PumpedEvents;
        const bool outermost = !m_Pumping;
        m_Pumping = true;
        struct PumpEnd
        {
            NetClient& client;
            std::vector<ClientEvent>& events;
            bool outermost;
            ~PumpEnd()
            {
                events.clear();
                if (outermost)
                    client.m_Pumping = false;
            }
        } pumpEnd{*this, events, outermost};
        m_Queue.DequeueAll(events);
        handled = events.size();
        HandlerRegistry::LastFound lastFound;
        for (const ClientEvent& event : events)
        {
            if (event.message)
            {
                if (m_PumpTap)
                    m_PumpTap.CallCopy(*event.message);
                m_Registry.Dispatch(*event.message, lastFound);
            }
            else
                OnConnectionChanged(event.connected);
        }
        RecycleBuffers(events);
    }
    CheckHeartbeat();
    return handled;
}

void NetClient::RecycleBuffers(std::vector<ClientEvent>& events)
{
    for (ClientEvent& event : events)
        if (event.message)
            m_HandledBuffers.push_back(event.message->TakeBuffer());
    events.clear();
    m_Reader.GiveBack(m_HandledBuffers);
}

void NetClient::SendFrame(const MessageHeader& header, std::span<const uint8_t> payload)
{
    if (IsLogWanted(LogLevel::Trace))
        Log(LogLevel::Trace, "send " + std::to_string(header.MainId) + "/" + std::to_string(header.SubId) + ", " +
                                 std::to_string(NetMessage::HeaderSize + payload.size()) + " bytes");
    m_Connection.SendFrame(header, payload);
}

void NetClient::SendEmptyWithParam(int32_t mainId, int32_t subId, int32_t param, int32_t clientTag)
{
    SendFrame(MessageHeader{0, mainId, subId, param, clientTag}, {});
}

void NetClient::SendEmptyAndListen(int32_t mainId, int32_t subId, MessageHandler handler)
{
    SendEmpty(mainId, subId);
    RegisterHandler(mainId, subId, std::move(handler));
}

void NetClient::SendBytes(std::span<const uint8_t> bytes) { m_Connection.Send(bytes); }

void NetClient::Close()
{
    // The close joins the receive thread, which may be waiting for this thread's pump.
    m_Queue.SetStopWaiting(true);
    m_Connection.Close();
}

bool NetClient::IsConnected() const { return m_Connection.IsConnected(); }

void NetClient::RegisterHandler(int32_t mainId, int32_t subId, MessageHandler handler)
{
    m_Registry.Register(mainId, subId, std::move(handler));
}
void NetClient::UnregisterHandler(int32_t mainId, int32_t subId) { m_Registry.Unregister(mainId, subId); }
void NetClient::RegisterMainHandler(int32_t mainId, MessageHandler handler) { m_Registry.RegisterMain(mainId, std::move(handler)); }
void NetClient::UnregisterMainHandler(int32_t mainId) { m_Registry.UnregisterMain(mainId); }

int32_t NetClient::RetryCount() const
{
    std::lock_guard lock(m_StateMutex);
    return m_RetryCount;
}

bool NetClient::IsConnecting() const
{
    std::lock_guard lock(m_StateMutex);
    return m_Connecting;
}

void NetClient::SetTickClock(TickClock clock)
{
    std::lock_guard lock(m_ClockMutex);
    m_TickClock = std::move(clock);
}

int64_t NetClient::Now() const
{
    {
        std::lock_guard lock(m_ClockMutex);
        if (m_TickClock)
            return m_TickClock();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() / 100;
}

void NetClient::Dispose()
{
    {
        std::lock_guard lock(m_StateMutex);
        if (m_Disposed)
            return;
        m_Disposed = true;
    }
    m_Queue.SetStopWaiting(true);
    m_Connection.Dispose();
    // An attempt under way ends soon after the close; a time-out no longer starts a new one.
    for (;;)
    {
        std::shared_ptr<ManagedThread> attempt;
        {
            std::lock_guard lock(m_StateMutex);
            attempt = std::exchange(m_ConnectThread, nullptr);
        }
        if (!attempt)
            break;
        if (attempt.get() != ManagedThread::Current())
            attempt->Join();
    }
    m_Registry.Clear();
    m_Queue.Clear();
}
} // namespace GamePlatform
