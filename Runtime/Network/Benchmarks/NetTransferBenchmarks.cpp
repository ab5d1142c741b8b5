// 10,000 reliable ordered 64-byte messages from a kolvi-netpeer server to a kit peer of this
// process, beside the same payloads from a bare ENet host in a kolvi-netpeer process to a bare
// ENet host here (the peer): what the kit's thread, queues and hand-shake cost over ENet.
#include <enet/enet.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Host/NetKit/Peer.h"
#include "Testing/NetPeer/NetPeerProcess.h"

namespace {

constexpr int kMessages = 10000;
// The command names the count and the payload size, so the text sent is "burst 10000 64"; both
// benchmarks send this same string so that their loads match.
const std::string kBurst = "burst " + std::to_string(kMessages) + " 64";

// Strips the five characters of "port " and parses the rest, so "port 40123" gives 40123. An empty
// line gives 0, which both callers treat as a failed start.
uint16_t PortOf(NetPeerProcess& process)
{
    const std::string line = process.WaitForLine("port ");
    return line.empty() ? 0 : uint16_t(std::stoi(line.substr(5)));
}

void BM_KitReliableOrderedFromNetPeer(benchmark::State& state)
{
    NetPeerProcess server(KOLVI_NETPEER, {"server", "4"});
    const uint16_t port = PortOf(server);
    NetKit::Peer client;
    if (port == 0 || client.Startup(1, 0) != NetKit::kStarted || !client.Connect("127.0.0.1", port, "", 10, 200))
    {
        state.SkipWithError("the server did not start");
        return;
    }
    const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.GetConnectionCount() == 0 && std::chrono::steady_clock::now() < connectDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Empties the queue of whatever arrived while connecting, so the first timed iteration does
    // not spend time on it.
    while (client.Receive())
    {
    }
    for (auto _ : state)
    {
        server.Send(kBurst);
        int received = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received < kMessages && std::chrono::steady_clock::now() < deadline)
        {
            // Only packets whose first byte is 200 count as burst messages; anything else is taken
            // off the queue and ignored.
            if (auto packet = client.Receive())
                received += packet->bytes[0] == 200;
            else // as a frame loop would, leaving the processors to the peers' threads
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Waiting for the server's report keeps one burst from overlapping the next, and the wait
        // is part of the measured time.
        server.WaitForLine("sent ");
        if (received < kMessages)
            state.SkipWithError("messages were lost");
    }
    server.Send("quit");
    client.Shutdown(100);
}
// The work happens in other threads and another process while this one sleeps, so CPU time of this
// thread would leave most of it out.
BENCHMARK(BM_KitReliableOrderedFromNetPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareENetFromNetPeer(benchmark::State& state)
{
    NetPeerProcess server(KOLVI_NETPEER, {"enet"});
    const uint16_t port = PortOf(server);
    if (port == 0 || enet_initialize() != 0)
    {
        state.SkipWithError("the bare host did not start");
        return;
    }
    // The port stays 0, which lets the system choose a free one for the local host.
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, "127.0.0.1");
    ENetHost* host = enet_host_create(&bind, 1, 1, 0, 0);
    ENetAddress target{};
    enet_address_set_host_ip(&target, "127.0.0.1");
    target.port = port;
    enet_host_connect(host, &target, 1, 0);
    ENetEvent event;
    bool connected = false;
    const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The event type is read only after a positive result, since otherwise no event was filled in.
    while (!connected && std::chrono::steady_clock::now() < connectDeadline)
        connected = enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    for (auto _ : state)
    {
        server.Send(kBurst);
        int received = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The outer call waits up to 1 ms for socket traffic; the inner calls then hand out events
        // already queued without touching the socket again.
        while (received < kMessages && std::chrono::steady_clock::now() < deadline)
            for (int serviced = enet_host_service(host, &event, 1); serviced > 0;
                 serviced = enet_host_check_events(host, &event))
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    received += event.packet->data[0] == 200;
                    // A received packet belongs to the receiver, so it is destroyed here once its
                    // first byte is read.
                    enet_packet_destroy(event.packet);
                }
        server.WaitForLine("sent ");
        if (received < kMessages)
            state.SkipWithError("messages were lost");
    }
    server.Send("quit");
    enet_host_destroy(host);
    enet_deinitialize();
}
BENCHMARK(BM_BareENetFromNetPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
