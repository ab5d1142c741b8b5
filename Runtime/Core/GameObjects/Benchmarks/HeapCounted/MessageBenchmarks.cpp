// Delivery of one message to a game object of 16 components that all handle it; the heap
// allocation count over the measured loop must stay 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The handler does nothing but raise a static total, so the measured time is almost entirely that
// of the delivery.
class CountingComponent : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CountingComponent, Kolvi::Component, 35, false)
public:
    CountingComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() { RegisterMessageHandler(kClassID, kOnLayersChanged, &Count, kMessageParameterNone); }
    static void Count(Object&, int32_t, MessageData&) { ++s_Received; }
    static inline int64_t s_Received = 0;

protected:
    ~CountingComponent() override = default;
};

void RegisterCountingComponent(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<CountingComponent>(registry, &CountingComponent::InitializeClass);
}

void BM_SendMessageAnyToSixteenComponents(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterCountingComponent);
    Kolvi::GameObject& gameObject = CreateGameObject("Receiver", {"Transform"});
    std::string error;
    // Fifteen of these next to the Transform make the 16 components.
    for (int i = 0; i < 15; ++i)
        ProduceAndAttachComponent(gameObject, CountingComponent::kClassID, error);

    // A reading of 0 means something only when the counter sees allocations at all.
    const uint64_t probeBefore = GetHeapAllocationCount();
    void* probe = std::malloc(24);
    // Without this the compiler may drop the unused malloc and free pair, and the probe would see
    // no allocation.
    benchmark::DoNotOptimize(probe);
    std::free(probe);
    // After SkipWithError the measured loop below does not run its body.
    if (GetHeapAllocationCount() == probeBefore)
        state.SkipWithError("the heap allocation counter is not installed");

    // Read after the set-up and the probe, so that their allocations stay out of the result.
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
    {
        MessageData none;
        gameObject.SendMessageAny(kOnLayersChanged, none);
    }
    // A total over all iterations, not an average, so even a single allocation shows.
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore);
    // Makes the handler's total count as used, so its updates cannot be optimized away.
    benchmark::DoNotOptimize(CountingComponent::s_Received);
    DestroyGameObjectHierarchy(gameObject);
}
BENCHMARK(BM_SendMessageAnyToSixteenComponents);
} // namespace
