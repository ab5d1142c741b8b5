// A local close of a link against the scripted peer: what was sent before the close is written
// first, so a leave message queued behind a long backlog still reaches the server.
#include "Game/Platform/Network/NetClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Game/Platform/TestSupport/PeerProcess.h"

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

TEST(NetConnectionCloseTest, WhatWasQueuedBeforeALocalCloseLeavesFirst)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    PeerProcess peer(R"({"connections": [[{"expect": 101}]]})");
    NetClient client(3);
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
} // namespace
} // namespace GamePlatform
