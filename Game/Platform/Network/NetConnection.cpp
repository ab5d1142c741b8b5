#include "Game/Platform/Network/NetConnection.h"

#include "Game/Platform/Threads/ManagedThread.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Game/Platform/Threads/ShortLock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace GamePlatform
{
void SetClientSocketOptions(int fd)
{
    const int sendBuffer = Wire::kSocketSendBuffer;
    const int receiveBuffer = Wire::kSocketReceiveBuffer;
    const int noDelay = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

namespace
{
constexpr std::string_view kConnectionTag = "NetConnection";

// Starts a link's thread; a thread the system refuses (its address space spent) gives the
// system's error instead of an exception out of the call. 0 when it runs.
template <class Body>
int StartLinkThread(std::thread& thread, Body body)
{
    try
    {
        thread = std::thread(std::move(body));
        return 0;
    }
    catch (const std::system_error& refusal)
    {
        return refusal.code().value();
    }
}

// A pending attempt checks this often whether it was closed meanwhile.
constexpr int kConnectPollSliceMs = 20;
// The sender keeps the storage of a batch up to this size for the next one; larger storage goes
// only after this many bursts in a row filled less than half of it.
constexpr size_t kKeptSendBytes = size_t(256) << 10;
constexpr int kUnderfilledBurstsToLetGo = 16;
// A woken sender lets a burst being queued end before it takes the queue: it looks at most this
// many times, a yield apart, and no longer once this many bytes are queued.
constexpr int kBurstLooks = 64;
constexpr uint64_t kBurstCut = uint64_t(64) << 10;

thread_local const void* t_CurrentLink = nullptr;

std::string ErrnoText(int error) { return std::strerror(error); }

// Times the calling thread was switched away from while it could still run (a yield that ran
// another thread counts so).
long InvoluntarySwitches()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

std::string DescribeClient(int32_t kind, std::string_view what)
{
    return "client " + std::to_string(kind) + ": " + std::string(what);
}

// Send-queue storage whose growth leaves the new bytes unset: every byte added is copied over at
// once, so the zero-fill of a plain byte vector would only be work thrown away on each send.
template<typename T>
struct UnfilledAllocator : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template<typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept
    {
    }
    template<typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template<typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using SendBytes = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

// Appends both runs with one growth of the queue (whose room at least doubles when it grows, so
// a burst of small sends grows it a few times).
void AppendBytes(SendBytes& queue, std::span<const uint8_t> first, std::span<const uint8_t> second)
{
    const size_t start = queue.size();
    queue.resize(start + first.size() + second.size());
    if (!first.empty())
        std::memcpy(queue.data() + start, first.data(), first.size());
    if (!second.empty())
        std::memcpy(queue.data() + start + first.size(), second.data(), second.size());
}
} // namespace

// The lock of the links' send queues, and the link that takes sends now (the connection's link
// while it is up; changed under the connection's lock as well). The connection and each of its
// links hold it, so a send finds its link and queues under one lock, and a link still writing
// after its connection was disposed keeps the lock it writes under.
struct NetConnection::SendGate
{
    // Taken once a message queued: a short lock costs a send far less than a mutex.
    ShortLock mutex;
    // Senders wait on it; a send wakes them after letting go of the lock, so a woken sender does
    // not meet the lock still held.
    ShortLockCondition changed;
    Link* current = nullptr;
};

// The socket and threads of one attempt. The descriptor is closed when the last holder lets go,
// so a thread still blocked on it never meets a reused descriptor number.
struct NetConnection::Link
{
    Link(int descriptor, NetConnection& connection)
        : fd(descriptor), kind(connection.m_Kind), gate(connection.m_SendGate), owner(&connection)
    {
    }
    ~Link()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Ends both directions, which wakes a blocked read and the sender.
    void Shutdown()
    {
        if (open.exchange(false))
            ::shutdown(fd, SHUT_RDWR);
        std::lock_guard lock(gate->mutex);
        gate->changed.NotifyAll();
    }

    const int fd;
    const int32_t kind;
    const std::shared_ptr<SendGate> gate;
    // The connection that hears of the link's end; none once it was disposed while this link
    // still wrote what was queued before its close (the sender then finishes on its own). The
    // sender holds the lock while it tells the owner.
    std::mutex ownerMutex;
    NetConnection* owner;
    std::atomic<bool> open{true};
    // A local close: the sender writes what is queued, then ends the link. The deadline is set
    // before the flag, so a sender that sees the flag sees it.
    std::atomic<bool> closing{false};
    std::chrono::steady_clock::time_point closeDeadline;
    std::atomic<bool> senderEnded{false};
    std::atomic<bool> up{false};
    std::atomic<bool> lossReported{false};
    // Under the gate's lock.
    bool senderWaiting = false; // the sender waits for a queue that was empty
    SendBytes outgoing; // every byte queued and not yet taken by the sender, in order
    // Every byte queued on the link so far; changed under the gate's lock, read by the sender
    // without it to see whether a burst is still being queued.
    std::atomic<uint64_t> queuedTotal{0};
    int sendFlags = MSG_NOSIGNAL; // set before the sender starts
    std::thread receiver;
    std::thread sender;
};

NetConnection::NetConnection(int32_t kind, ReceiveBuffer& inBuffer)
    : m_Kind(kind), m_InBuffer(inBuffer), m_ConnectLimit(Wire::kConnectLimitMs), m_SendGate(std::make_shared<SendGate>())
{
}

NetConnection::~NetConnection() { Dispose(); }

std::string NetConnection::Describe(std::string_view what) const
{
    return DescribeClient(m_Kind, what);
}

void NetConnection::SetCallbacks(StateCallback state, ThreadAction timeout, ThreadAction data)
{
    m_StateCallback = std::move(state);
    m_TimeoutCallback = std::move(timeout);
    m_DataCallback = std::move(data);
}

bool NetConnection::IsConnected() const
{
    std::lock_guard lock(m_Mutex);
    return m_Link && m_Link->up && m_Link->open;
}

void NetConnection::ConnectHost(const std::string& host, int32_t port)
{
    if (IsConnected())
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("already connected"));
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0 || !found)
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("cannot look up " + host + ": " + ::gai_strerror(error)));
        if (m_StateCallback)
            m_StateCallback(false);
        return;
    }
    sockaddr_storage address{};
    const unsigned length = found->ai_addrlen;
    std::memcpy(&address, found->ai_addr, length);
    const int family = found->ai_family;
    ::freeaddrinfo(found);
    ConnectEndPoint(&address, length, family);
}

void NetConnection::ConnectAddress(const std::string& text, int32_t port)
{
    if (IsConnected())
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("already connected"));
        return;
    }
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (port >= 0 && port <= 0xFFFF && ::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1)
    {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        ConnectEndPoint(&v4, sizeof v4, AF_INET);
    }
    else if (port >= 0 && port <= 0xFFFF && ::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1)
    {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        ConnectEndPoint(&v6, sizeof v6, AF_INET6);
    }
    else
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("not an address and port: " + text + ":" + std::to_string(port)));
        if (m_StateCallback)
            m_StateCallback(false);
    }
}

void NetConnection::ConnectEndPoint(const void* address, unsigned addressLength, int family)
{
    Close(); // a link that went down on its own is retired and its threads joined
    // The connect thread may wait: an earlier link still writing its queue ends first, so its
    // threads are gone before a new link fills the receive buffer.
    FinishClosingLinks();
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        WriteLog(LogLevel::Error, kConnectionTag, Describe("cannot make a socket: " + ErrnoText(errno)));
        if (m_StateCallback)
            m_StateCallback(false);
        return;
    }
    auto link = std::make_shared<Link>(fd, *this);
    SetClientSocketOptions(fd);
    {
        std::lock_guard lock(m_Mutex);
        if (m_Disposed)
            return;
        m_Link = link;
    }
    int result = ::connect(fd, static_cast<const sockaddr*>(address), addressLength);
    int error = result == 0 ? 0 : errno;
    if (error == EINPROGRESS)
    {
        const auto deadline = std::chrono::steady_clock::now() + m_ConnectLimit;
        bool completed = false;
        while (!completed && link->open && std::chrono::steady_clock::now() < deadline)
        {
            pollfd waiting{fd, POLLOUT, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            completed = ::poll(&waiting, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, kConnectPollSliceMs))) > 0;
        }
        if (!completed)
        {
            const bool closedMeanwhile = !link->open;
            WriteLog(LogLevel::Info, kConnectionTag, Describe(closedMeanwhile ? "attempt closed" : "attempt timed out"));
            Close();
            if (!closedMeanwhile)
            {
                if (m_TimeoutCallback)
                    m_TimeoutCallback();
                else
                    WriteLog(LogLevel::Info, kConnectionTag, Describe("no time-out callback"));
            }
            return;
        }
        socklen_t errorLength = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength);
    }
    if (error != 0 || !link->open)
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("connect failed: " + ErrnoText(error)));
        Close();
        if (m_StateCallback)
            m_StateCallback(false);
        return;
    }
    OnLinkUp(link);
}

void NetConnection::OnLinkUp(const std::shared_ptr<Link>& link)
{
    const int flags = ::fcntl(link->fd, F_GETFL);
    ::fcntl(link->fd, F_SETFL, flags & ~O_NONBLOCK);
    // The sender's writes block for at most a slice, so it sees a close's deadline between them.
    // Where the system refuses the time-out, each write stays non-blocking and waits in slices.
    const timeval sendSlice{0, kConnectPollSliceMs * 1000};
    if (::setsockopt(link->fd, SOL_SOCKET, SO_SNDTIMEO, &sendSlice, sizeof sendSlice) != 0)
    {
        WriteLog(LogLevel::Error, kConnectionTag, Describe("send time-out refused: " + ErrnoText(errno)));
        link->sendFlags |= MSG_DONTWAIT;
    }
    // Bytes of an earlier link are dropped; its receive thread has been joined.
    m_InBuffer.Clear();
    // Each thread is started under the lock, so a close either sees it (and joins it) or keeps it
    // from starting. The sender runs before the link is up: anything sent once it is up has a
    // writer, even when a close comes before the receiver starts.
    {
        std::lock_guard lock(m_Mutex);
        if (m_Link != link || !link->open)
            return;
        if (const int refused = StartLinkThread(link->sender, [link] { SendLoop(link); }))
        {
            WriteLog(LogLevel::Error, kConnectionTag,
                     Describe("Error creating the link's sender thread: " + std::to_string(refused)));
            // Without a writer the link is of no use: the attempt fails as a refused connect does.
            m_Link.reset();
            link->Shutdown();
        }
        else
        {
            link->up = true;
            std::lock_guard gate(m_SendGate->mutex);
            m_SendGate->current = link.get();
        }
    }
    if (!link->up)
    {
        if (m_StateCallback)
            m_StateCallback(false);
        return;
    }
    WriteLog(LogLevel::Info, kConnectionTag, Describe("connected"));
    // Reported before the receiver starts, so the report comes before any message of the link.
    if (m_StateCallback)
        m_StateCallback(true);
    int refused = 0;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Link != link || !link->open)
            return;
        refused = StartLinkThread(link->receiver, [this, link] { ReceiveLoop(link); });
    }
    // Without a reader the link is lost as when its reading ends; the sender then ends too.
    if (refused)
    {
        WriteLog(LogLevel::Error, kConnectionTag,
                 Describe("Error creating the link's receiver thread: " + std::to_string(refused)));
        ReportLoss(*link);
        Retire(link);
    }
}

void NetConnection::ReportLoss(Link& link)
{
    link.Shutdown();
    if (link.up && !link.lossReported.exchange(true))
    {
        WriteLog(LogLevel::Info, kConnectionTag, Describe("link lost"));
        if (m_StateCallback)
            m_StateCallback(false);
    }
}

void NetConnection::ReceiveLoop(const std::shared_ptr<Link>& link)
{
    t_CurrentLink = link.get();
    MarkCurrentThreadAsWorker();
    NameCurrentThread("KolviNetRecv");
    while (link->open)
    {
        // Received bytes go straight into the receive buffer's free run, at most one block a read.
        const std::span<uint8_t> room = m_InBuffer.PrepareWrite(Wire::kReceiveBlock);
        const ssize_t received = ::recv(link->fd, room.data(), std::min<size_t>(room.size(), Wire::kReceiveBlock), 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
        {
            if (link->open && !link->closing)
                WriteLog(LogLevel::Info, kConnectionTag,
                         Describe(received == 0 ? "the peer closed the link" : "receive failed: " + ErrnoText(errno)));
            break;
        }
        try
        {
            m_InBuffer.CommitWrite(static_cast<int32_t>(received));
            if (m_DataCallback)
                m_DataCallback();
        }
        catch (const std::exception& failure)
        {
            WriteLog(LogLevel::Error, kConnectionTag, Describe(std::string("receiving failed: ") + failure.what()));
        }
    }
    // A local close stopped the reading; the sender ends the link once its queue is out.
    if (link->closing && link->open)
        return;
    ReportLoss(*link);
    Retire(link);
}

// Touches only the link: a disposed connection may leave it to finish writing on its own.
void NetConnection::SendLoop(const std::shared_ptr<Link>& link)
{
    t_CurrentLink = link.get();
    MarkCurrentThreadAsWorker();
    NameCurrentThread("KolviNetSend");
    // However the sender ends, the link ends with it: the owner hears of it, and a closed link
    // leaves the closing list.
    struct SenderEnd
    {
        const std::shared_ptr<Link>& link;
        ~SenderEnd() { EndSender(link); }
    } senderEnd{link};
    // Gives up on a link that was shut, or whose close's deadline passed while the peer still had
    // not taken everything queued before it.
    const auto mustStopWriting = [&link] {
        if (!link->open)
            return true;
        if (!link->closing || std::chrono::steady_clock::now() < link->closeDeadline)
            return false;
        WriteLog(LogLevel::Info, kConnectionTag, DescribeClient(link->kind, "the peer takes nothing more; the link closes"));
        return true;
    };
    SendBytes batch;
    int underfilledBursts = 0;
    for (;;)
    {
        {
            std::unique_lock lock(link->gate->mutex);
            const auto ready = [&] { return !link->outgoing.empty() || !link->open || link->closing; };
            if (!ready())
            {
                link->senderWaiting = true;
                link->gate->changed.Wait(lock, ready);
                link->senderWaiting = false;
                // The thread that woke this one is often queuing a burst. The sender lets it end
                // so the burst leaves in one write: taken early, a burst is cut in two writes,
                // and the queuing thread meets the lock held (on a processor of its own the
                // sender wakes in the middle of the burst; on a shared one it would run after
                // every send and write one message a wake). It yields, which hands a shared
                // processor back to the queuing thread, until a look finds nothing added; a
                // burst past the cut goes at once, since the socket takes only a part of it at
                // a time. Nothing wakes the sender meanwhile; it looks at the queue again below.
                uint64_t seen = link->queuedTotal.load(std::memory_order_relaxed);
                const uint64_t burstStart = seen - link->outgoing.size();
                lock.unlock();
                const long switchedBefore = InvoluntarySwitches();
                for (int look = 0; look < kBurstLooks; ++look)
                {
                    std::this_thread::yield();
                    const uint64_t now = link->queuedTotal.load(std::memory_order_relaxed);
                    if (now == seen || now - burstStart >= kBurstCut)
                        break;
                    // A first yield that ran another thread here: on a shared processor the
                    // queuing thread had the processor meanwhile, so its burst is taken as over.
                    if (look == 0 && InvoluntarySwitches() != switchedBefore)
                        break;
                    seen = now;
                }
                lock.lock();
            }
            if (!link->open)
                return;
            if (link->outgoing.empty())
                return; // closed, and everything queued is out
            // The emptied batch goes back as the queue, so both keep their storage.
            batch.swap(link->outgoing);
        }
        // Everything queued so far leaves in one write where it can, in queue order.
        for (size_t sent = 0; sent < batch.size();)
        {
            const ssize_t written = ::send(link->fd, batch.data() + sent, batch.size() - sent, link->sendFlags);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                // The peer's window stayed full for a whole slice.
                if (mustStopWriting())
                    return;
                if (link->sendFlags & MSG_DONTWAIT)
                {
                    pollfd writable{link->fd, POLLOUT, 0};
                    ::poll(&writable, 1, kConnectPollSliceMs);
                }
                continue;
            }
            if (written < 0)
            {
                if (link->open)
                    WriteLog(LogLevel::Info, kConnectionTag, DescribeClient(link->kind, "send failed: " + ErrnoText(errno)));
                return;
            }
            sent += static_cast<size_t>(written);
            // A short write ended a slice too: a peer that frees a little window each slice
            // cannot hold a close past its deadline.
            if (sent < batch.size() && mustStopWriting())
                return;
        }
        const size_t written = batch.size();
        batch.clear();
        // Large storage let go would make a stream of large bursts regrow the queue, the queuing
        // thread faulting in fresh pages for every byte it queues. Where the sender cuts such a
        // stream into bursts depends on when it meets the queuing thread, so one burst that fills
        // little says nothing; only a run of them lets the storage go. The batch and the queue
        // trade storage every burst, so only bursts from large storage count: a small one's
        // bursts between them neither end nor lengthen the run.
        if (batch.capacity() <= kKeptSendBytes)
            continue;
        if (written >= batch.capacity() / 2)
            underfilledBursts = 0;
        else if (++underfilledBursts >= kUnderfilledBurstsToLetGo)
        {
            SendBytes().swap(batch);
            underfilledBursts = 0;
        }
    }
}

void NetConnection::Send(std::span<const uint8_t> bytes) { Queue(bytes, {}); }

void NetConnection::SendFrame(MessageHeader header, std::span<const uint8_t> payload)
{
    header.Size = static_cast<int32_t>(NetMessage::HeaderSize + payload.size());
    Queue(MessageSerializer::RecordImage(header), payload);
}

void NetConnection::Queue(std::span<const uint8_t> first, std::span<const uint8_t> second)
{
    const size_t length = first.size() + second.size();
    bool queued = false;
    bool wake = false;
    {
        std::lock_guard lock(m_SendGate->mutex);
        Link* link = m_SendGate->current;
        if (link && link->open)
        {
            AppendBytes(link->outgoing, first, second);
            link->queuedTotal.store(link->queuedTotal.load(std::memory_order_relaxed) + length, std::memory_order_relaxed);
            queued = true;
            // Only a sender waiting on a queue that was empty needs waking: one that is writing,
            // or was woken already, takes these bytes with the next batch, so a burst of sends
            // costs one wake. An empty send gives it nothing to write.
            wake = length != 0 && link->senderWaiting && link->outgoing.size() == length;
        }
    }
    // A closing link's sender may wait on the same gate: every waiter looks.
    if (wake)
        m_SendGate->changed.NotifyAll();
    if (queued)
        return;
    WriteLog(LogLevel::Info, kConnectionTag, Describe("not connected; " + std::to_string(length) + " bytes dropped"));
}

void NetConnection::Close()
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(m_Mutex);
        link = std::move(m_Link);
        std::lock_guard gate(m_SendGate->mutex);
        m_SendGate->current = nullptr;
    }
    if (link)
    {
        if (t_CurrentLink || !link->sender.joinable())
        {
            // On a link's own thread, or with no writer, nothing waits to be written.
            ReportLoss(*link);
            Retire(std::move(link));
        }
        else
        {
            // What was sent before the close leaves first (a leave message, say): the sender
            // writes it and then ends the link, unless the link is lost meanwhile or the peer
            // takes nothing for the connect limit. The caller (the main thread's pump, say)
            // does not wait for that.
            {
                std::lock_guard lock(m_RetiredMutex);
                if (!link->senderEnded)
                    m_Closing.push_back(link);
            }
            {
                std::lock_guard lock(m_SendGate->mutex);
                link->closeDeadline = std::chrono::steady_clock::now() + m_ConnectLimit;
                link->closing = true;
            }
            m_SendGate->changed.NotifyAll();
            // The reading stops at once: nothing more of this link reaches the client.
            ::shutdown(link->fd, SHUT_RD);
        }
    }
    if (!t_CurrentLink)
        ReapRetiredLinks();
}

void NetConnection::EndSender(const std::shared_ptr<Link>& link)
{
    std::lock_guard owning(link->ownerMutex);
    link->senderEnded = true;
    NetConnection* owner = link->owner;
    if (!owner)
    {
        link->Shutdown();
        return;
    }
    owner->ReportLoss(*link);
    owner->Retire(link);
    {
        std::lock_guard lock(owner->m_RetiredMutex);
        std::erase(owner->m_Closing, link);
    }
    owner->m_ClosingChanged.notify_all();
}

void NetConnection::FinishClosingLinks()
{
    std::unique_lock lock(m_RetiredMutex);
    m_ClosingChanged.wait(lock, [&] { return m_Closing.empty(); });
    lock.unlock();
    ReapRetiredLinks();
}

void NetConnection::Retire(std::shared_ptr<Link> link)
{
    std::lock_guard lock(m_RetiredMutex);
    if (std::find(m_Retired.begin(), m_Retired.end(), link) == m_Retired.end())
        m_Retired.push_back(std::move(link));
}

// Joins the threads of closed links; never called on a link's own thread, which would wait for
// itself.
void NetConnection::ReapRetiredLinks()
{
    std::lock_guard reaping(m_ReapMutex);
    std::vector<std::shared_ptr<Link>> retired;
    {
        std::lock_guard lock(m_RetiredMutex);
        retired.swap(m_Retired);
    }
    for (auto& link : retired)
    {
        if (link->receiver.joinable())
            link->receiver.join();
        if (link->sender.joinable())
            link->sender.join();
    }
}

void NetConnection::Dispose()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Disposed = true;
    }
    Close();
    if (t_CurrentLink)
        return;
    // A closed link still writing what was queued before its close (a leave message) finishes on
    // its own; nothing of it calls this connection any more. Its reading has stopped already.
    std::vector<std::shared_ptr<Link>> closing;
    {
        std::lock_guard lock(m_RetiredMutex);
        closing.swap(m_Closing);
    }
    {
        std::lock_guard reaping(m_ReapMutex);
        for (const auto& link : closing)
        {
            {
                std::lock_guard owning(link->ownerMutex);
                link->owner = nullptr;
            }
            if (link->receiver.joinable())
                link->receiver.join();
            if (link->sender.joinable())
                link->sender.detach();
        }
    }
    ReapRetiredLinks();
}
} // namespace GamePlatform
