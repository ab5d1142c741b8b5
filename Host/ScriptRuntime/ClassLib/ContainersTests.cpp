// Queue and stack: order, empty errors, traced elements.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/ClassLib/Containers.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"

namespace ContainersTestTypes {

using namespace sr;

// Each Job can point at other Jobs only through its two containers, so two of them can form a
// cycle that runs through container elements and nothing else.
class Job : public Object
{
    KV_CLASS(Job, Object)
public:
    Ref<Queue<Ref<Job>>> followUps;
    Ref<Stack<Ref<Job>>> undo;
};

KV_REFLECT(Job, "Tests", "Job", "ContainersTests.dll")
{
    KV_F(followUps);
    KV_F(undo);
}

} // namespace ContainersTestTypes

namespace {

using namespace sr;
using namespace ContainersTestTypes;

TEST(Containers, QueueIsFirstInFirstOutAndStackLastInFirstOut)
{
    Ref<Queue<int32_t>> queue = New<Queue<int32_t>>();
    Ref<Stack<int32_t>> stack = New<Stack<int32_t>>();
    // Both containers receive 1, 2, 3, so the results below differ only by the order of taking.
    for (int32_t i = 1; i <= 3; ++i)
    {
        queue->Enqueue(i);
        stack->Push(i);
    }
    std::string stackOrder;
    // Enumeration starts at the top and removes nothing: Pop still returns 3 afterwards and leaves
    // 2 elements.
    for (int32_t value : *stack)
        stackOrder += std::to_string(value);
    EXPECT_EQ(stackOrder, "321");
    EXPECT_EQ(queue->Dequeue(), 1);
    EXPECT_EQ(stack->Pop(), 3);
    EXPECT_EQ(queue->Peek(), 2);
    EXPECT_EQ(stack->Count(), 2);
    EXPECT_STREQ(queue->GetClass()->name, "Queue`1");
    EXPECT_STREQ(stack->GetClass()->name, "Stack`1");
}

TEST(Containers, TakingFromAnEmptyContainerRaisesInvalidOperation)
{
    Ref<Queue<Ref<String>>> queue = New<Queue<Ref<String>>>();
    Ref<Stack<Ref<String>>> stack = New<Stack<Ref<String>>>();
    // Wrapping both lambdas in std::function gives them one type, so a single loop can cover both
    // containers.
    for (auto take : {std::function<void()>([&] { queue->Dequeue(); }), std::function<void()>([&] { stack->Pop(); })})
    {
        try
        {
            take();
            ADD_FAILURE() << "took from an empty container";
        }
        catch (const ManagedException& e)
        {
            EXPECT_NE(e.As<InvalidOperationException>(), nullptr);
        }
    }
}

TEST(Containers, ElementsAreTracedSoCyclesThroughThemAreCollected)
{
    // Garbage left by earlier tests must go first, or the final count could fall below the
    // baseline.
    CollectGarbage();
    size_t before = LiveObjectCount();
    {
        Ref<Job> a = New<Job>();
        Ref<Job> b = New<Job>();
        a->followUps = New<Queue<Ref<Job>>>();
        b->undo = New<Stack<Ref<Job>>>();
        a->followUps->Enqueue(b);
        b->undo->Push(a);
    }
    // The locals are gone, yet two Jobs, one queue and one stack still hold each other: a, queue,
    // b, stack, a.
    EXPECT_EQ(LiveObjectCount(), before + 4);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
