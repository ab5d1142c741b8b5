#pragma once
// The table benchmarks' run of messages through a controller: `count` messages, cycling through
// the list, handled on a private bus with a listener on every key of E, then the bus drained.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameTables
{
struct TableMessage
{
    int32_t subId;
    std::vector<uint8_t> payload;
};

template<class E>
void ThroughTheController(benchmark::State& state, int32_t keyCount, const std::vector<TableMessage>& messages, int count,
                          const std::function<void(const TableMessage&)>& handle)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    int64_t delivered = 0;
    const sr::Ref<GameCore::EventCallback> listener =
        GameCore::EventCallback::FromLambda([&delivered](sr::Ref<GameCore::GameEvent>) { ++delivered; });
    for (int32_t key = 0; key < keyCount; ++key)
        bus->AddPersistentListener(GameCore::EventKey(E(key)).Get(), listener.Get());
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            handle(messages[size_t(i) % messages.size()]);
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["delivered"] = double(delivered);
}
} // namespace GameTables
