#pragma once
// Lock-free intrusive stack (last in, first out) for any number of producers and consumers.
// The top is one 16-byte {node, tag} word; every change raises the tag, so a node that was
// popped and pushed back between another thread's read and its swap makes that swap fail.
// Nodes are the caller's and must not be freed while any thread may still be using the stack.
#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/Core/Threads/ExtendedAtomicOps.h"

class AtomicStack
{
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes the chain first..last (already linked); first becomes the top.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    // Takes the whole chain, top first; null when empty.
    AtomicNode* PopAll();
    bool IsEmpty() const;

private:
    AtomicWord128 m_Top = {nullptr, 0};
};

// The stack object under label Thread, 16-byte aligned; destroying it leaves the nodes alone.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
