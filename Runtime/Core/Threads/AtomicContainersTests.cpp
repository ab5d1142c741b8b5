/*
 * Single-threaded checks of the ordering, the empty state and the node ownership of the lock-free
 * stack and queue. Word 0 of the payload carries an integer tag, which identifies an entry even
 * when the queue hands it back on a different node. The stack tests compare node addresses and can
 * use nodes stored in a vector, because the stack frees none of them. The queue tests allocate
 * nodes under kMemThread instead, since a node passed in may end up as the dummy that the queue's
 * destructor frees.
 */
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
void* Payload(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Nodes owned by the test, each tagged with its index in payload word 0.
class NodeSet
{
public:
    explicit NodeSet(int count) : m_Nodes(count)
    {
        for (int i = 0; i < count; ++i)
            m_Nodes[i].SetData(0, Payload(i));
    }
    // The vector gets its full size in the constructor and does not grow later, so these addresses
    // hold for the life of the set.
    AtomicNode* operator[](int index) { return &m_Nodes[index]; }
    // Links first..last in index order.
    void Link(int first, int last)
    {
        // The link of last itself is left alone: Link(0, 2) sets 0 to 1 and 1 to 2, and PushAll
        // then fills in the link of 2.
        for (int i = first; i < last; ++i)
            m_Nodes[i].SetNext(&m_Nodes[i + 1]);
    }

private:
    std::vector<AtomicNode> m_Nodes;
};

intptr_t Tag(const AtomicNode* node)
{
    return reinterpret_cast<intptr_t>(node->GetData(0));
}
} // namespace

TEST(AtomicStackTest, PopsInReverseOrderOfPushesThenAnswersNull)
{
    NodeSet nodes(3);
    AtomicStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    for (int i = 0; i < 3; ++i)
        stack.Push(nodes[i]);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(nodes[2], stack.Pop());
    EXPECT_EQ(nodes[1], stack.Pop());
    EXPECT_EQ(nodes[0], stack.Pop());
    EXPECT_EQ(nullptr, stack.Pop());
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(AtomicStackTest, PushedChainLinksItsLastNodeToTheOldTop)
{
    NodeSet nodes(4);
    AtomicStack stack;
    stack.Push(nodes[3]);
    nodes.Link(0, 2);
    stack.PushAll(nodes[0], nodes[2]);
    for (int expected : {0, 1, 2, 3})
        EXPECT_EQ(nodes[expected], stack.Pop());
    EXPECT_EQ(nullptr, stack.Pop());
}

TEST(AtomicStackTest, PopAllTakesTheWholeChainTopFirst)
{
    NodeSet nodes(3);
    AtomicStack stack;
    EXPECT_EQ(nullptr, stack.PopAll());
    for (int i = 0; i < 3; ++i)
        stack.Push(nodes[i]);
    AtomicNode* chain = stack.PopAll();
    EXPECT_TRUE(stack.IsEmpty());
    ASSERT_EQ(nodes[2], chain);
    EXPECT_EQ(nodes[1], chain->GetNext());
    EXPECT_EQ(nodes[0], chain->GetNext()->GetNext());
    // Node 0 was pushed onto an empty stack, so it was linked to a null top, and that ends the
    // chain.
    EXPECT_EQ(nullptr, chain->GetNext()->GetNext()->GetNext());
}

TEST(AtomicStackTest, CreatedStackIsAlignedForTheDoubleWordSwap)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(stack) % 16);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

TEST(AtomicQueueTest, QueueHoldingOnlyItsDummyDequeuesNull)
{
    AtomicQueue* queue = CreateAtomicQueue();
    ASSERT_NE(nullptr, queue);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(queue) % 16);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(nullptr, queue->Dequeue());
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueueTest, DequeueHandsBackTheOldDummyCarryingTheEntrysPayload)
{
    AtomicQueue queue;
    AtomicNode* entry = AllocateAtomicNode(kMemThread);
    entry->SetData(0, Payload(11));
    entry->SetData(1, Payload(22));
    entry->SetData(2, Payload(33));
    queue.Enqueue(entry);
    EXPECT_FALSE(queue.IsEmpty());

    AtomicNode* received = queue.Dequeue();
    ASSERT_NE(nullptr, received);
    // What comes back is the dummy made by the queue's constructor, with the three payload words
    // copied onto it.
    EXPECT_NE(entry, received);
    EXPECT_EQ(Payload(11), received->GetData(0));
    EXPECT_EQ(Payload(22), received->GetData(1));
    EXPECT_EQ(Payload(33), received->GetData(2));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Dequeue());
    // The entry's node is the queue's dummy now and is freed with the queue.
    FreeAtomicNode(received, kMemThread);
}

TEST(AtomicQueueTest, SinglesAndChainsLeaveInTheOrderTheyCameIn)
{
    AtomicQueue queue;
    std::vector<AtomicNode*> nodes;
    for (int i = 0; i < 5; ++i)
    {
        nodes.push_back(AllocateAtomicNode(kMemThread));
        nodes.back()->SetData(0, Payload(i));
    }
    queue.Enqueue(nodes[0]);
    // Only the inner links are set here: EnqueueAll clears the link of nodes[3] and hangs nodes[1]
    // behind nodes[0].
    nodes[1]->SetNext(nodes[2]);
    nodes[2]->SetNext(nodes[3]);
    queue.EnqueueAll(nodes[1], nodes[3]);
    queue.Enqueue(nodes[4]);

    for (intptr_t expected = 0; expected < 5; ++expected)
    {
        AtomicNode* received = queue.Dequeue();
        ASSERT_NE(nullptr, received);
        // Compared by tag because the nodes shift by one: entry 0 arrives on the constructor's
        // dummy, entry 1 on nodes[0], and entry 4 on nodes[3]. nodes[4] stays behind as the dummy,
        // so five frees here and one in the queue's destructor release all six nodes.
        EXPECT_EQ(expected, Tag(received));
        FreeAtomicNode(received, kMemThread);
    }
    EXPECT_EQ(nullptr, queue.Dequeue());
}

TEST(AtomicQueueTest, DequeuedNodesCanBeEnqueuedAgain)
{
    AtomicQueue queue;
    AtomicNode* node = AllocateAtomicNode(kMemThread);
    for (intptr_t round = 0; round < 3; ++round)
    {
        node->SetData(0, Payload(round));
        queue.Enqueue(node);
        // Two nodes trade places: round 0 returns the constructor's dummy, round 1 puts that in
        // and returns the allocated node, round 2 goes as round 0. A returned node still links to
        // the current dummy; were that link not cleared on enqueue, the two would form a cycle and
        // the second Dequeue would not answer null.
        node = queue.Dequeue();
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(round, Tag(node));
        EXPECT_EQ(nullptr, queue.Dequeue());
    }
    FreeAtomicNode(node, kMemThread);
}
