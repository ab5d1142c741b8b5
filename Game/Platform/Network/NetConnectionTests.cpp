// A local close of a link against the scripted peer: what was sent before the close is written
// first, so a leave message queued behind a long backlog still reaches the server.
#include "Game/Platform/Network/NetClient.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "Game/Platform/Network/NetConnection.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/LoopbackListener.h"

#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Testing/ThreadCreationRefused.h"

namespace GamePlatform
{
namespace
{
constexpr int32_t kBacklogMain = 9;
constexpr int32_t kLeaveSub = 999;
// Far more than the client's socket send buffer holds, so the writer is still busy at the close.
constexpr int kBacklogMessages = 100;
constexpr size_t kBacklogPayload = 20000;

#pragma pack(push, 1)
struct Block
{
    uint8_t bytes[kBacklogPayload];
};
#pragma pack(pop)

// Records a connection's up/down changes, which come from its own threads.
class ConnectionStates
{
public:
    void Watch(NetConnection& connection)
    {
        connection.SetCallbacks(
            [this](bool up) {
                std::lock_guard lock(m_Mutex);
                m_Heard.push_back(up);
                m_Changed.notify_all();
            },
            nullptr, nullptr);
    }
    // False if fewer than `count` changes came within a minute.
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_Heard.size() >= count; });
    }
    std::vector<bool> Heard()
    {
        std::lock_guard lock(m_Mutex);
        return m_Heard;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<bool> m_Heard;
};

// Hears of the link going down.
class WatchedClient final : public NetClient
{
public:
    using NetClient::NetClient;
    void OnConnectionChanged(bool connected) override { down = !connected; }
    bool down = false;
};

TEST(NetConnectionCloseTest, WhatWasQueuedBeforeALocalCloseLeavesFirst)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    PeerProcess peer(R"({"connections": [[{"expect": 101}]]})");
    WatchedClient client(3);
    client.SetServer("127.0.0.1", peer.Port());
    client.Connect();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client.IsConnected() && std::chrono::steady_clock::now() < deadline)
    {
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(client.IsConnected());

    const auto block = std::make_unique<Block>();
    for (int i = 0; i < kBacklogMessages; ++i)
    {
        std::fill(std::begin(block->bytes), std::end(block->bytes), static_cast<uint8_t>(i));
        client.SendStruct(kBacklogMain, i, *block);
    }
    client.SendEmpty(kBacklogMain, kLeaveSub);
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    // The link goes down once the sender has written the backlog.
    while (!client.down && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(50))
    {
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(client.down);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    ASSERT_EQ(headers.size(), static_cast<size_t>(kBacklogMessages + 1));
    for (int i = 0; i < kBacklogMessages; ++i)
    {
        EXPECT_EQ(headers[i].fields[2], i);
        EXPECT_EQ(headers[i].payloadHex.size(), 2 * kBacklogPayload);
    }
    EXPECT_EQ(headers.back().fields[2], kLeaveSub);
    // The link was ended by the client, after the last message.
    EXPECT_EQ(peer.Closes(), (std::vector<PeerProcess::Closed>{{0}}));
}
// A loopback listener that accepts one link and then never reads from it.
class SilentPeer
{
public:
    SilentPeer() { m_Listener = OpenLoopbackListener(m_Port, 1); }
    ~SilentPeer()
    {
        if (m_Accepted >= 0)
            ::close(m_Accepted);
        ::close(m_Listener);
    }
    int Port() const { return m_Port; }
    // After the client connected: the link the listener took, which it never reads.
    void Accept() { m_Accepted = ::accept(m_Listener, nullptr, nullptr); }

private:
    int m_Listener = -1;
    int m_Accepted = -1;
    int m_Port = 0;
};

TEST(NetConnectionCloseTest, ClosingALinkWhosePeerStoppedReadingDoesNotWaitForThePeer)
{
    LogRecorder lines;
    SilentPeer peer;
    ConnectionStates states;
    ReceiveBuffer buffer;
    NetConnection connection(3, buffer);
    states.Watch(connection);
    const auto connectLimit = std::chrono::milliseconds(6000);
    connection.SetConnectLimit(connectLimit);
    connection.ConnectAddress("127.0.0.1", peer.Port());
    ASSERT_TRUE(connection.IsConnected());
    peer.Accept();
    // Far more than both sides' socket buffers hold: the writer is left blocked on the peer.
    for (int i = 0; i < kBacklogMessages; ++i)
        connection.Send(Bytes(kBacklogPayload, static_cast<uint8_t>(i)));

    // The main thread's close (the heartbeat watchdog's, say) comes back without waiting.
    const auto start = std::chrono::steady_clock::now();
    connection.Close();
    const auto closeTook = std::chrono::steady_clock::now() - start;
    EXPECT_LT(closeTook, connectLimit / 2) << "the close waited on the network";
    EXPECT_FALSE(connection.IsConnected());

    // The writer gives up on its own once the connect limit passed, and the loss comes once.
    ASSERT_TRUE(states.WaitFor(2));
    EXPECT_EQ(states.Heard(), (std::vector<bool>{true, false}));
    EXPECT_EQ(lines.CountContaining("the peer takes nothing more"), 1u);
    connection.Dispose();
    EXPECT_EQ(states.Heard().size(), 2u);
}

// Out of threads, a link that connected gets no writer: the attempt fails with one error, as a
// refused connect does, and the next attempt, with threads to be had again, connects.
TEST(NetConnectionCloseTest, ALinkWhoseSenderCannotStartFailsItsAttemptAndTheNextOneConnects)
{
    LogRecorder lines(LogLevel::Info, LogThreads::ThisOne);
    SilentPeer peer;
    ConnectionStates states;
    ReceiveBuffer buffer;
    NetConnection connection(3, buffer);
    states.Watch(connection);
    {
        ThreadCreationRefused refused;
        connection.ConnectAddress("127.0.0.1", peer.Port());
    }
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(states.Heard(), std::vector<bool>{false});
    EXPECT_EQ(lines.CountAt(LogLevel::Error), 1u);
    EXPECT_EQ(lines.CountContaining("client 3: Error creating the link's sender thread: " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(lines.CountContaining("connected"), 0u);
    peer.Accept();

    connection.ConnectAddress("127.0.0.1", peer.Port());
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(states.Heard(), (std::vector<bool>{false, true}));
    connection.Dispose();
}

// A loopback peer with a small receive buffer that takes a few KiB every few milliseconds: the
// client's writes keep moving, a little in every slice, but the backlog would take seconds.
class TricklingPeer
{
public:
    TricklingPeer()
    {
        m_Listener = OpenLoopbackListener(m_Port, 1);
        const int receiveBuffer = 4096;
        ::setsockopt(m_Listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    ~TricklingPeer()
    {
        m_Stop = true;
        if (m_Reader.joinable())
            m_Reader.join();
        ::close(m_Listener);
    }
    int Port() const { return m_Port; }
    void Accept()
    {
        const int accepted = ::accept(m_Listener, nullptr, nullptr);
        m_Reader = std::thread([this, accepted] {
            uint8_t chunk[4096];
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!m_Stop && std::chrono::steady_clock::now() < limit)
            {
                pollfd readable{accepted, POLLIN, 0};
                if (::poll(&readable, 1, 10) > 0 && ::recv(accepted, chunk, sizeof chunk, 0) <= 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ::close(accepted);
        });
    }

private:
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Reader;
};

TEST(NetConnectionCloseTest, APeerThatTakesALittleEverySliceCannotHoldACloseBeyondItsLimit)
{
    LogRecorder lines;
    TricklingPeer peer;
    ConnectionStates states;
    ReceiveBuffer buffer;
    NetConnection connection(3, buffer);
    states.Watch(connection);
    const auto closeLimit = std::chrono::milliseconds(300);
    connection.SetConnectLimit(closeLimit);
    connection.ConnectAddress("127.0.0.1", peer.Port());
    ASSERT_TRUE(connection.IsConnected());
    peer.Accept();
    // About 16 MB: at the peer's pace that is several seconds of writing.
    for (int i = 0; i < 8 * kBacklogMessages; ++i)
        connection.Send(Bytes(kBacklogPayload, static_cast<uint8_t>(i)));

    const auto start = std::chrono::steady_clock::now();
    connection.Close();
    ASSERT_TRUE(states.WaitFor(2));
    EXPECT_LT(std::chrono::steady_clock::now() - start, closeLimit + std::chrono::seconds(2))
        << "the peer's trickle held the close";
    EXPECT_EQ(states.Heard(), (std::vector<bool>{true, false}));
    EXPECT_EQ(lines.CountContaining("the peer takes nothing more"), 1u);
    connection.Dispose();
}

TEST(NetConnectionCloseTest, DisposingAClosedLinkThatStillWritesLeavesItToFinishAndCallsNothingMore)
{
    SilentPeer peer;
    ReceiveBuffer buffer;
    auto connection = std::make_unique<NetConnection>(3, buffer);
    std::atomic<int> losses{0};
    connection->SetCallbacks([&](bool up) { losses += up ? 0 : 1; }, nullptr, nullptr);
    connection->SetConnectLimit(std::chrono::milliseconds(60000));
    connection->ConnectAddress("127.0.0.1", peer.Port());
    ASSERT_TRUE(connection->IsConnected());
    peer.Accept();
    for (int i = 0; i < kBacklogMessages; ++i)
        connection->Send(Bytes(kBacklogPayload, static_cast<uint8_t>(i)));
    connection->Close();
    // Would wait the minute the writer may still try for, if the disposal waited for it.
    const auto start = std::chrono::steady_clock::now();
    connection.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(losses.load(), 0) << "the disposed connection hears nothing of the link's end";
}
} // namespace
} // namespace GamePlatform
