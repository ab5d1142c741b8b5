#pragma once
// The connection tester: asks an outside tester server, over a kit peer of its own, what kind of
// router this peer is behind (test kind 1) or whether the manager's port is reachable from
// outside (any other positive kind). Main thread only; the manager updates it once a frame.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "Host/NetKit/Peer.h"

class NetworkManager;

class ConnectionTester
{
public:
    // The statuses scripts read; 3 is the public port test passing.
    enum Status : int32_t
    {
        kStatusError = -2,
        kStatusUndetermined = -1,
        kStatusReachable = 2,
        kStatusPortTestPassed = 3,
        kStatusPortRestrictedNat = 5,
        kStatusSymmetricNat = 6,
        kStatusFullConeNat = 7,
        kStatusAddressRestrictedNat = 8,
    };
    static constexpr uint16_t kDefaultPort = 10737;
    static constexpr std::time_t kTimeoutSeconds = 60;
    static constexpr uint8_t kRequestPortTest = 253;
    static constexpr uint8_t kPortTestPassed = 254;
    using WallClock = std::function<std::time_t()>;

    // The manager's peer gives the port to test; the clock is the wall clock unless a test gives one.
    ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& tester, int32_t testKind,
                     WallClock clock = nullptr);
    ~ConnectionTester();

    // The tester's own peer: started and connected to the tester by whoever wants the test.
    NetKit::Peer& GetPeer() { return *m_Peer; }
    const NetKit::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
    int32_t GetStatus() const { return m_Status; }
    bool IsTesting() const { return m_TestKind > 0; }

    int32_t Update();
    void RequestTest();
    // The tester reached the manager's peer from outside: the port is open.
    void ReportConnectedBack();

    // The status a NAT type code stands for; an unknown code is an error.
    static int32_t StatusOfNatType(uint8_t code);

private:
    void EndTest(int32_t status);

    NetworkManager& m_Manager;
    int32_t m_Status = kStatusUndetermined;
    int32_t m_TestKind;
    std::unique_ptr<NetKit::Peer> m_Peer;
    NetKit::SystemAddress m_TesterAddress;
    WallClock m_Clock;
    std::time_t m_Start;
};
