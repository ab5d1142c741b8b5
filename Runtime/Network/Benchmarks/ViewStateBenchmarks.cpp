// 100 synchronised views of transforms sent by a server at 15 sends per second for 10 s of fake
// time to a client of this process over loopback, 10 % of the views moving every interval: the
// bytes the client receives in reliable delta mode (arg 1) beside unreliable full states (arg 2)
// of the same run, and the server's time per send pass (manual time: only its update is timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

constexpr int kSynchronisedViews = 100;
constexpr int kSendPasses = 150; // 10 s at 15 a second

void RegisterViewStateClasses(ClassRegistry& registry)
{
    RegisterNetworkTestClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// Adds a view of the identifier to the manager (as that peer numbers it).
NetworkView& AddTransformView(NetworkManager& manager, uint32_t id, int32_t synchronization)
{
    SetManagerAt(kNetworkManagerSlot, &manager);
    Kolvi::GameObject& object = CreateGameObject("Synchronised", {"Transform", "NetworkView"});
    NetworkView& view = *object.QueryComponent<NetworkView>();
    view.SetStateSynchronization(synchronization);
    view.SetObserved(object.QueryComponent<Transform>());
    view.SetViewID({0, id, NetworkViewID::kSceneKind});
    manager.RemoveView(view);
    manager.AddView(view, true);
    return view;
}

void BM_ViewStateSends(benchmark::State& state)
{
    const int32_t synchronization = int32_t(state.range(0));
    FakeClock clock(10.0);
    FakeMachineClock machineClock(clock);
    ObjectModelEnvironment environment(&RegisterViewStateClasses);
    LogCapture quiet;
    SetManagerAt(kTimeManagerSlot, CreateObject<TimeManager>(kMemBaseObject));
    NetworkManager* server = CreateObject<NetworkManager>(kMemBaseObject);
    NetworkManager* client = CreateObject<NetworkManager>(kMemBaseObject);
    std::vector<Transform*> moving;
    std::vector<NetworkView*> copies;
    for (int i = 0; i < kSynchronisedViews; ++i)
    {
        NetworkView& view = AddTransformView(*server, uint32_t(i + 1), synchronization);
        if (i % 10 == 0)
            moving.push_back(view.GetGameObject().QueryComponent<Transform>());
        copies.push_back(&AddTransformView(*client, uint32_t(i + 1), synchronization));
    }
    SetManagerAt(kNetworkManagerSlot, server);
    bool connected = server->InitializeServer(2, 0) &&
                     client->Connect("127.0.0.1", server->GetPeer().GetInternalID().port, "") == 0 &&
                     PumpUntil({server, client}, [&] { return client->GetPeerType() == NetworkManager::kClient; },
                               5000);
    if (!connected)
        state.SkipWithError("the client did not connect");

    size_t bytes = 0;
    const auto receive = [&] {
        while (std::unique_ptr<NetKit::Packet> packet = client->GetPeer().Receive())
        {
            if (packet->bytes.size() > 9 && (packet->bytes[9] == kNetStateUpdate || packet->bytes[9] == kNetStateInitial))
                bytes += packet->bytes.size();
            client->HandlePacket(*packet);
        }
    };
    float step = 0;
    for (auto _ : state)
    {
        if (!connected)
            break;
        bytes = 0;
        double seconds = 0;
        for (int send = 0; send < kSendPasses; ++send)
        {
            step += 0.01f;
            for (Transform* transform : moving)
                transform->SetLocalPosition(Vector3f(step, 0, -step));
            clock.Advance(1.0 / 15.0 + 0.0001);
            const auto start = std::chrono::steady_clock::now();
            server->NetworkUpdate();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            receive();
        }
        // What is still on its way arrives before the count is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        receive();
        state.SetIterationTime(seconds / kSendPasses);
    }
    state.counters["bytes"] = double(bytes);
    if (copies[0]->HasReceivedInitialState() == false)
        state.SkipWithError("no state arrived");
    for (NetworkView* view : copies)
        client->RemoveView(*view);
    client->Disconnect(0, true);
    server->Disconnect(0, true);
    SetManagerAt(kNetworkManagerSlot, nullptr);
    SetManagerAt(kTimeManagerSlot, nullptr);
    DestroyAllLiveObjects();
}
BENCHMARK(BM_ViewStateSends)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

} // namespace
