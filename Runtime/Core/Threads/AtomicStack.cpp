/*
 * Each change builds a new top word with the tag one higher and tries to swap it in, until it
 * succeeds or a pop finds the stack empty.
 */
#include "Runtime/Core/Threads/AtomicStack.h"

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicWord128 top = AtomicLoadAcquire128(&m_Top);
    for (;;)
    {
        // Set again on each try: a failed swap refreshes top, and last must link to the top it
        // replaces.
        last->SetNext(static_cast<AtomicNode*>(top.pointer));
        if (AtomicCompareExchange128(&m_Top, top, AtomicWord128{first, top.tag + 1}))
            return;
    }
}

AtomicNode* AtomicStack::Pop()
{
    AtomicWord128 top = AtomicLoadAcquire128(&m_Top);
    for (;;)
    {
        AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
        if (!node)
            return nullptr;
        // Another thread may have popped node and changed its link already; the tag has then moved
        // on, so the swap fails and the stale link is dropped.
        if (AtomicCompareExchange128(&m_Top, top, AtomicWord128{node->GetNext(), top.tag + 1}))
            return node;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicWord128 top = AtomicLoadAcquire128(&m_Top);
    for (;;)
    {
        if (!top.pointer)
            return nullptr;
        if (AtomicCompareExchange128(&m_Top, top, AtomicWord128{nullptr, top.tag + 1}))
            return static_cast<AtomicNode*>(top.pointer);
    }
}

bool AtomicStack::IsEmpty() const
{
    return AtomicLoadAcquire128(&m_Top).pointer == nullptr;
}

AtomicStack* CreateAtomicStack()
{
    return KV_NEW(AtomicStack, kMemThread);
}

void DestroyAtomicStack(AtomicStack* stack)
{
    KV_DELETE(stack, kMemThread);
}
