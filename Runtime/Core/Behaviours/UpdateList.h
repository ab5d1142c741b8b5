#pragma once
// The lists the update managers run: intrusive circular lists through a head node that the
// manager owns. A node is embedded in its behaviour (one per list kind it can join), so joining
// and leaving allocate nothing, and a node leaves its list when its behaviour is freed.
#include "Runtime/Core/GameObjects/IntrusiveList.h"

class Behaviour;
class UpdateListNode;

// A run's place in one list: the node it calls next. Runs visit their list in place, so a node
// that leaves its list while it is some run's next one moves that run on to its own successor
// first; a run never reaches a node that left. Main thread only, like the lists.
struct UpdateListWalk
{
    explicit UpdateListWalk(UpdateListNode* first) : next(first), outer(s_Innermost) { s_Innermost = this; }
    ~UpdateListWalk() { s_Innermost = outer; }
    UpdateListWalk(const UpdateListWalk&) = delete;
    UpdateListWalk& operator=(const UpdateListWalk&) = delete;

    static void StepOver(const UpdateListNode& leaving, UpdateListNode* successor)
    {
        for (UpdateListWalk* walk = s_Innermost; walk; walk = walk->outer)
            if (walk->next == &leaving)
                walk->next = successor;
    }

    UpdateListNode* next;
    UpdateListWalk* outer;

private:
    static inline UpdateListWalk* s_Innermost = nullptr;
};

// The list node's links are reached only through the operations below, so no way of leaving a
// list passes by the walks.
class UpdateListNode : private ListNode<Behaviour>
{
public:
    explicit UpdateListNode(Behaviour* owner = nullptr) : ListNode(owner) {}
    ~UpdateListNode() { Unlink(); }

    using ListNode::GetOwner;
    using ListNode::IsLinked;
    UpdateListNode* GetNext() const { return static_cast<UpdateListNode*>(ListNode::GetNext()); }
    void Unlink()
    {
        UpdateListWalk::StepOver(*this, GetNext());
        ListNode::Unlink();
    }
    // Unlinks the node (see Unlink) and links it right before the head, last in its list.
    void InsertBefore(UpdateListNode& head)
    {
        Unlink();
        ListNode::InsertBefore(head);
    }

private:
    friend class UpdateList;
};

class UpdateList
{
public:
    UpdateList() = default;
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;
    // Unlinks every node still held, so that the behaviours may outlive their manager.
    ~UpdateList()
    {
        while (!IsEmpty())
            m_Head.GetNext()->Unlink();
    }

    bool IsEmpty() const { return !m_Head.IsLinked(); }
    UpdateListNode* First() const { return IsEmpty() ? nullptr : m_Head.GetNext(); }
    // A walk starts at FirstOrEnd and stops at End, the head, which never leaves.
    UpdateListNode* FirstOrEnd() const { return m_Head.GetNext(); }
    const UpdateListNode* End() const { return &m_Head; }
    // Unlinks the node from whatever list holds it and links it last here.
    void PushBack(UpdateListNode& node) { node.InsertBefore(m_Head); }
    // Moves every node of other, in order, to the end of this list; other is left empty.
    void SpliceBack(UpdateList& other) { m_Head.SpliceBefore(other.m_Head); }

private:
    UpdateListNode m_Head;
};
