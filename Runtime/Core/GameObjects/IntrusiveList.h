#pragma once
// A circular doubly linked list threaded through nodes that live inside their owners, so that
// linking and unlinking allocate nothing. A list head is a node without owner; an unlinked node
// points to itself.
template <class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Next(this), m_Prev(this), m_Owner(owner) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { Unlink(); }

    bool IsLinked() const { return m_Next != this; }
    T* GetOwner() const { return m_Owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

    // Links this node right after the head (the list's front).
    void InsertAfter(ListNode& head)
    {
        Unlink();
        m_Prev = &head;
        m_Next = head.m_Next;
        head.m_Next->m_Prev = this;
        head.m_Next = this;
    }

    // Links this node right before the head (the list's back). Unlinked first, so a node that
    // already is the last one is not linked after itself.
    void InsertBefore(ListNode& head)
    {
        Unlink();
        InsertAfter(*head.m_Prev);
    }

    // Moves every node of the list headed by otherHead, in order, to the back of the list this
    // node heads; otherHead is left empty.
    void SpliceBefore(ListNode& otherHead)
    {
        if (!otherHead.IsLinked())
            return;
        ListNode* first = otherHead.m_Next;
        ListNode* last = otherHead.m_Prev;
        first->m_Prev = m_Prev;
        m_Prev->m_Next = first;
        last->m_Next = this;
        m_Prev = last;
        otherHead.m_Next = otherHead.m_Prev = &otherHead;
    }

    void Unlink()
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Next = m_Prev = this;
    }

private:
    ListNode* m_Next;
    ListNode* m_Prev;
    T* m_Owner;
};
