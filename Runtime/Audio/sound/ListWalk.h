#pragma once
// Walks the owners of an intrusive list in order, the next node taken before the current owner is
// handled, so the visit may unlink (or destroy) it.
#include "Runtime/Core/GameObjects/IntrusiveList.h"

template <class T, class Visit>
void ForEachLinked(ListNode<T>& head, Visit visit)
{
    for (ListNode<T>* at = head.GetNext(); at != &head;)
    {
        T* owner = at->GetOwner();
        at = at->GetNext();
        visit(*owner);
    }
}
