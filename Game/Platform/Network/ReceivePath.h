#pragma once
// From the byte stream of a connection to whole messages: the receive buffer the connection's
// receive thread writes, the reader that cuts one message at a time off its front by the header's
// Size, and the queue that hands framed messages and connection changes to the main thread.
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Threads/RingBuffer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace GamePlatform
{
// Received bytes; used by one thread at a time (the receive thread while connected).
class ReceiveBuffer
{
public:
    ReceiveBuffer() : m_Ring(Wire::kReceiveRingCapacity) {}

    void Write(std::span<const uint8_t> bytes) { m_Ring.Write(bytes); }
    // In-place filling for the receive thread (see RingBuffer::PrepareWrite).
    std::span<uint8_t> PrepareWrite(int32_t atLeast) { return m_Ring.PrepareWrite(atLeast); }
    void CommitWrite(int32_t n) { m_Ring.CommitWrite(n); }
    std::optional<Bytes> Peek(int32_t n) const { return m_Ring.Peek(n); }
    int32_t Peek(uint8_t* destination, int32_t n) const { return m_Ring.Peek(destination, n); }
    int32_t Read(uint8_t* destination, int32_t n) { return m_Ring.Read(destination, n); }
    int32_t Count() const { return m_Ring.Count(); }
    int32_t Capacity() const { return m_Ring.Capacity(); }
    void Clear() { m_Ring.Clear(); }

private:
    RingBuffer<uint8_t> m_Ring;
};

class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    virtual void Deliver(NetMessage message) = 0;
};

enum class FrameStep
{
    Incomplete, // fewer bytes held than the next message needs; they stay for the next chunk
    Delivered,  // one message was cut off and handed to the sink
    Broken,     // the next header's Size is below a header or above the longest frame
};

// The buffers of handled messages, kept for the next ones: the pump gives them back and the
// reader frames into them, so a steady stream of messages takes no new heap blocks. One thread
// takes (the reader's), any thread gives back. The given-back list keeps at most kKeptBytes of
// capacity, and the taker's list at most what it took from there.
class MessageBufferPool
{
public:
    static constexpr size_t kKeptBytes = size_t(512) << 10;
    // Larger buffers go back to the heap: a rare long frame would hold most of the room.
    static constexpr size_t kLargestKept = size_t(64) << 10;

    // A buffer of `size` bytes; a kept one holds what its last message left. Inline, as the
    // reader takes one a message; the refill from the given-back list is the call.
    Bytes Take(size_t size)
    {
        if (m_Ready.empty())
            return TakeFromReturned(size);
        Bytes bytes = std::move(m_Ready.back());
        m_Ready.pop_back();
        bytes.resize(size);
        return bytes;
    }
    // Keeps what fits of `buffers` and empties the list.
    void GiveBack(std::vector<Bytes>& buffers);

private:
    // Take with an empty list of its own: it takes the given-back list, or makes a new buffer
    // when nothing was given back.
    Bytes TakeFromReturned(size_t size);

    std::vector<Bytes> m_Ready; // the taking thread's
    std::mutex m_Mutex;
    std::vector<Bytes> m_Returned;
    size_t m_ReturnedBytes = 0;
    std::atomic<bool> m_AnyReturned{false};
};

// Cuts messages off the front of a receive buffer. A broken header is logged once and stays at
// the front, so every later step reports it again until the owner closes the link.
class MessageReader
{
public:
    MessageReader(int32_t kind, ReceiveBuffer& buffer, IMessageSink& sink) : m_Kind(kind), m_Buffer(buffer), m_Sink(sink) {}

    FrameStep Process();
    // Forgets a broken stream; for a new link, whose buffer starts empty.
    void Reset() { m_BrokenReported = false; }
    // Steps until no whole message is left; the last step's outcome.
    FrameStep ProcessAll();
    // Any thread: buffers of handled messages for the next messages to be framed into.
    void GiveBack(std::vector<Bytes>& buffers) { m_Buffers.GiveBack(buffers); }

private:
    int32_t m_Kind;
    ReceiveBuffer& m_Buffer;
    IMessageSink& m_Sink;
    bool m_BrokenReported = false;
    MessageBufferPool m_Buffers;
};

// What the receive side hands to the main thread, in arrival order: a message, or a change of
// the connection's state.
struct ClientEvent
{
    std::optional<NetMessage> message;
    bool connected = false;
};

// A count beside the locked list lets the pump see an empty queue without taking the lock. The
// receive thread adds each chunk's messages with one lock and the pump takes everything with one;
// the lists are swapped where they can be, so their storage goes round instead of being made
// anew. The bytes of the messages waiting are bounded: the receive thread waits in WaitForRoom
// while they are past Wire::kReceiveQueueLimit, so a flooding peer meets TCP's back-pressure
// instead of filling memory while the main thread is busy.
class MessageQueue
{
public:
    // Receive thread: moves the messages of `batch` to the back of the queue, in order, and
    // empties the list. `bytes` is the sum of their buffer lengths, which the framing thread
    // counts as it adds them, so the batch is not walked again here.
    void DeliverAll(std::vector<ClientEvent>& batch, size_t bytes)
    {
        if (batch.empty())
            return;
        // Counted before they are queued, so a pump that takes them never counts below zero. Only
        // the receive thread adds, and it is the one that waits, so adding needs no lock.
        m_WaitingBytes.fetch_add(bytes, std::memory_order_acq_rel);
        // The count changes under the list's lock, so it never runs ahead of or behind the list.
        const size_t count = batch.size();
        std::lock_guard lock(m_EventsMutex);
        MoveAll(batch, m_Events);
        m_EventsBytes += bytes;
        m_Count.fetch_add(count, std::memory_order_acq_rel);
    }
    void DeliverConnectionChange(bool connected)
    {
        std::lock_guard lock(m_EventsMutex);
        m_Events.push_back(ClientEvent{std::nullopt, connected});
        m_Count.fetch_add(1, std::memory_order_acq_rel);
    }
    bool HasMessages() const { return m_Count.load(std::memory_order_acquire) > 0; }
    // Moves everything queued so far to the back of `out`, in arrival order.
    void DequeueAll(std::vector<ClientEvent>& out)
    {
        const size_t before = out.size();
        size_t bytes;
        {
            std::lock_guard lock(m_EventsMutex);
            MoveAll(m_Events, out);
            bytes = std::exchange(m_EventsBytes, 0);
            m_Count.fetch_sub(out.size() - before, std::memory_order_acq_rel);
        }
        m_WaitingBytes.fetch_sub(bytes, std::memory_order_acq_rel);
        // Taken once after the change, so a receive thread about to wait either sees it or is
        // waiting already when the notification comes.
        {
            std::lock_guard lock(m_RoomMutex);
        }
        m_RoomChanged.notify_all();
    }
    void Clear()
    {
        std::vector<ClientEvent> dropped;
        DequeueAll(dropped);
    }
    size_t WaitingBytes() const { return m_WaitingBytes.load(std::memory_order_acquire); }
    // For the receive thread: returns once the waiting bytes are within the limit, or once
    // waiting is stopped.
    void WaitForRoom()
    {
        const auto withinLimit = [this] { return WaitingBytes() <= static_cast<size_t>(Wire::kReceiveQueueLimit); };
        if (withinLimit())
            return;
        std::unique_lock lock(m_RoomMutex);
        const auto hasRoom = [&] { return withinLimit() || m_StopWaiting; };
        if (hasRoom())
            return;
        ++m_Waiters;
        m_RoomChanged.wait(lock, hasRoom);
        --m_Waiters;
    }
    // Whether the receive thread is held in WaitForRoom now.
    bool IsHoldingReceiver() const
    {
        std::lock_guard lock(m_RoomMutex);
        return m_Waiters > 0;
    }
    // A closing link's receive thread must not wait for a pump that may be the one closing it;
    // a new link waits again.
    void SetStopWaiting(bool stop)
    {
        {
            std::lock_guard lock(m_RoomMutex);
            m_StopWaiting = stop;
        }
        m_RoomChanged.notify_all();
    }

private:
    // Appends `from` to `to` and empties `from`; an empty `to` takes the other's storage.
    static void MoveAll(std::vector<ClientEvent>& from, std::vector<ClientEvent>& to)
    {
        if (to.empty())
            to.swap(from);
        else
            to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
        from.clear();
    }

    std::mutex m_EventsMutex;
    std::vector<ClientEvent> m_Events;
    size_t m_EventsBytes = 0; // of the messages in m_Events, under its lock
    std::atomic<size_t> m_Count{0};
    mutable std::mutex m_RoomMutex;
    std::condition_variable m_RoomChanged;
    std::atomic<size_t> m_WaitingBytes{0};
    int32_t m_Waiters = 0;
    bool m_StopWaiting = false;
};
} // namespace GamePlatform
