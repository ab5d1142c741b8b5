#pragma once
// The fixture of the tests against an outside server's kolvi-netpeer stand-in in another
// process: a server and a client manager of this process, every script message recorded, and the
// stand-in's loopback address (unassigned when it did not start).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/NetPeer/NetPeerProcess.h"
#include "Testing/ObjectModelEnvironment.h"

class StandInTest : public ::testing::Test
{
protected:
    explicit StandInTest(const char* mode) : m_StandIn(KOLVI_NETPEER, {mode})
    {
        m_Server = CreateObject<NetworkManager>(kMemBaseObject);
        m_Client = CreateObject<NetworkManager>(kMemBaseObject);
        SetManagerAt(kNetworkManagerSlot, m_Server);
        AttachBroadcastListener();
        const std::string line = m_StandIn.WaitForLine("port ");
        if (!line.empty())
            m_StandInAddress = {0x7F000001u, uint16_t(std::stoi(line.substr(5)))};
    }
    ~StandInTest() override
    {
        m_Client->Disconnect(0, true);
        m_Server->Disconnect(0, true);
        SetManagerAt(kNetworkManagerSlot, nullptr);
        DestroyAllLiveObjects();
    }

    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return ::PumpUntil({m_Server, m_Client}, condition, timeoutMs);
    }

    ObjectModelEnvironment m_Environment{&RegisterNetworkTestClasses};
    LogCapture m_Log;
    NetPeerProcess m_StandIn;
    NetKit::SystemAddress m_StandInAddress;
    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
};
