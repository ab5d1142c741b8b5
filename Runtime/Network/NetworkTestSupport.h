#pragma once
// Test support of the network layer: the classes its tests and kolvi-netpeer register, a game
// object that hears every message the managers send to scripts, and a bounded frame loop.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Network/NetworkManager.h"
#include "Testing/TestComponents.h"

inline void RegisterNetworkTestClasses(ClassRegistry& registry)
{
    RegisterNetworkClasses(registry);
    RegisterTestComponents(registry);
}

// A game object whose general handler records every script message in
// RecordingComponent::s_Events; the record starts empty.
inline void AttachBroadcastListener()
{
    Kolvi::GameObject& listener = CreateGameObject("Listener", {"Transform"});
    std::string error;
    ProduceAndAttachComponent(listener, GeneralHandlerComponent::kClassID, error);
    RecordingComponent::s_Events.clear();
}

inline size_t CountBroadcast(const std::string& name, int32_t value)
{
    size_t count = 0;
    for (const ComponentEvent& event : RecordingComponent::s_Events)
        count += event.what == name && event.value == value;
    return count;
}

// Runs the frame until the condition holds; false after the time.
inline bool PumpFramesUntil(const std::function<void()>& frame, const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        frame();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs the managers' frames until the condition holds; false after the time.
inline bool PumpUntil(const std::vector<NetworkManager*>& managers, const std::function<bool()>& condition,
                      int timeoutMs)
{
    return PumpFramesUntil(
        [&] {
            for (NetworkManager* manager : managers)
                manager->NetworkUpdate();
        },
        condition, timeoutMs);
}

// A raw kit peer standing in for the relay proxy, started, set as the server's proxy with the
// proxy on, and connected to by the server; false when the connection did not come about.
inline bool ConnectServerToRawProxy(NetworkManager& server, NetKit::Peer& proxy,
                                    const std::vector<NetworkManager*>& managers)
{
    if (proxy.Startup(2, 0) != NetKit::kStarted)
        return false;
    server.SetProxyAddress(proxy.GetInternalID());
    server.SetUseProxy(true);
    return server.GetPeer().Connect("127.0.0.1", proxy.GetInternalID().port, "", 10, 200) &&
           PumpUntil(managers, [&] { return proxy.GetConnectionCount() == 1; }, 5000);
}
