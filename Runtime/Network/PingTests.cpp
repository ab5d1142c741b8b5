// The ping worker through the manager's queue (a real ICMP socket on the loopback, and socket
// doubles that never answer or are refused), the echo request, and the interface list.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(InternetChecksum, FoldsTheOnesComplementSum)
{
    const uint8_t words[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(InternetChecksum(words, sizeof(words)), 0x220Du);
    const uint8_t odd[] = {0x01};
    EXPECT_EQ(InternetChecksum(odd, sizeof(odd)), 0xFEFFu) << "an odd last byte is the high half of a word";
}

TEST(InternetChecksum, TheEchoRequestCarriesItsOwnChecksum)
{
    uint8_t request[kPingPacketSize];
    BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(request[i], 0) << "identifier and sequence";
    for (size_t i = 8; i < kPingPacketSize; ++i)
        ASSERT_EQ(request[i], 'X');
    EXPECT_EQ(InternetChecksum(request, sizeof(request)), 0) << "a packet with its checksum sums to zero";
}

// A socket that opens (or is refused) and whose receive waits out its time-out.
class SilentSocket final : public PingSocket
{
public:
    explicit SilentSocket(bool refused) : m_Refused(refused) {}
    bool Open() override
    {
        errno = EACCES;
        return !m_Refused;
    }
    bool SetReceiveTimeout(int32_t seconds) override
    {
        m_Timeout = seconds;
        return true;
    }
    bool Connect(const std::string&) override { return true; }
    ssize_t Send(const void*, size_t size) override { return ssize_t(size); }
    ssize_t Receive(void*, size_t) override
    {
        std::this_thread::sleep_for(std::chrono::seconds(m_Timeout));
        errno = EAGAIN;
        return -1;
    }
    bool Close() override { return true; }

private:
    bool m_Refused;
    int32_t m_Timeout = 0;
};

class PingTest : public ::testing::Test
{
protected:
    PingTest() { m_Manager = CreateObject<NetworkManager>(kMemBaseObject); }
    ~PingTest() override { DestroyAllLiveObjects(); }

    // Queues the ping and runs frames until it is done (bounded); answers the time it took.
    Clock::duration RunUntilDone(Ping& ping)
    {
        const auto start = Clock::now();
        m_Manager->QueuePing(ping);
        while (!ping.IsDone() && Clock::now() - start < std::chrono::seconds(5))
        {
            m_Manager->NetworkUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Clock::now() - start;
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkClasses};
    LogCapture m_Log;
    NetworkManager* m_Manager = nullptr;
};

TEST_F(PingTest, ThePingOfTheLoopbackAnswers)
{
    if (!CreateSystemPingSocket()->Open())
        GTEST_SKIP() << "this system allows no ICMP socket";
    Ping* ping = new Ping("127.0.0.1");
    RunUntilDone(*ping);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_GE(ping->GetTime(), 0);
    ping->Release();
}

TEST_F(PingTest, APingWithoutAnswerCompletesAfterTheOneSecondTimeOut)
{
    m_Manager->SetPingSocketFactory([] { return std::make_unique<SilentSocket>(false); });
    Ping* ping = new Ping("127.0.0.1");
    testing::internal::CaptureStderr();
    const Clock::duration took = RunUntilDone(*ping);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_NE(errors.find("Ping: Error receiving ICMP packet response. Possibly a timeout."), std::string::npos) << errors;
    ping->Release();
}

TEST_F(PingTest, RefusedSocketsCompleteThePingWithOneErrorLine)
{
    m_Manager->SetPingSocketFactory([] { return std::make_unique<SilentSocket>(true); });
    Ping* ping = new Ping("127.0.0.1");
    testing::internal::CaptureStderr();
    RunUntilDone(*ping);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_EQ(errors, "Ping: Error creating socket: Permission denied\n");
    ping->Release();
}

TEST_F(PingTest, APingWithoutAnAddressCompletesWithAnError)
{
    Ping* ping = new Ping("");
    RunUntilDone(*ping);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_EQ(m_Log.CountMessage("No IP present in PingTime structure."), 1u);
    ping->Release();
}

TEST_F(PingTest, OnePingRunsAtATime)
{
    m_Manager->SetPingSocketFactory([] { return std::make_unique<SilentSocket>(false); });
    Ping* first = new Ping("127.0.0.1");
    Ping* second = new Ping("127.0.0.1");
    m_Manager->QueuePing(*first);
    m_Manager->QueuePing(*second);
    testing::internal::CaptureStderr();
    m_Manager->NetworkUpdate();
    m_Manager->NetworkUpdate();
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u) << "the second waits for the first";
    EXPECT_FALSE(second->IsDone());
    // The queue's reference keeps the record after its creator lets go.
    second->Release();
    const auto start = Clock::now();
    while (m_Manager->GetQueuedPingCount() > 0 && Clock::now() - start < std::chrono::seconds(5))
    {
        m_Manager->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 0u);
    testing::internal::GetCapturedStderr();
    first->Release();
}

// An interface list as getifaddrs makes it.
class InterfaceList
{
public:
    void Add(const char* name, const char* address, bool up, int family = AF_INET)
    {
        auto& entry = m_Entries.emplace_back(std::make_unique<Entry>());
        entry->address.sin_family = sa_family_t(family);
        inet_pton(AF_INET, address, &entry->address.sin_addr);
        entry->name = name;
        entry->node.ifa_name = entry->name.data();
        entry->node.ifa_flags = up ? IFF_UP : 0;
        entry->node.ifa_addr = reinterpret_cast<sockaddr*>(&entry->address);
        if (m_Entries.size() > 1)
            m_Entries[m_Entries.size() - 2]->node.ifa_next = &entry->node;
    }
    const ifaddrs* Head() const { return m_Entries.empty() ? nullptr : &m_Entries.front()->node; }

private:
    struct Entry
    {
        ifaddrs node{};
        sockaddr_in address{};
        std::string name;
    };
    std::vector<std::unique_ptr<Entry>> m_Entries;
};

TEST(InterfaceIPs, TheLoopbackDownAndOtherFamiliesAreLeftOut)
{
    char addresses[kMaxInterfaceIPs][kInterfaceIPLength];
    InterfaceList loopbackOnly;
    loopbackOnly.Add("lo", "127.0.0.1", true);
    EXPECT_EQ(CollectInterfaceIPs(loopbackOnly.Head(), addresses), 0);
    EXPECT_STREQ(addresses[0], "");

    InterfaceList mixed;
    mixed.Add("lo", "127.0.0.1", true);
    mixed.Add("eth0", "10.0.0.5", true);
    mixed.Add("eth1", "10.0.0.6", false);
    mixed.Add("eth2", "10.0.0.7", true, AF_INET6);
    mixed.Add("wlan0", "192.168.1.9", true);
    ASSERT_EQ(CollectInterfaceIPs(mixed.Head(), addresses), 2);
    EXPECT_STREQ(addresses[0], "10.0.0.5");
    EXPECT_STREQ(addresses[1], "192.168.1.9");

    InterfaceList many;
    for (int i = 0; i < 12; ++i)
        many.Add("eth", ("10.1.0." + std::to_string(i + 1)).c_str(), true);
    ASSERT_EQ(CollectInterfaceIPs(many.Head(), addresses), kMaxInterfaceIPs);
    EXPECT_STREQ(addresses[9], "10.1.0.10");
}

TEST(InterfaceIPs, TheSystemsListHasNoLoopbackEntry)
{
    char addresses[kMaxInterfaceIPs][kInterfaceIPLength];
    const int32_t count = GetInterfaceIPs(addresses);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxInterfaceIPs);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_STRNE(addresses[i], "127.0.0.1");
}

} // namespace
