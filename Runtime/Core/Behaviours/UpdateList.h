#pragma once
// The lists the update managers run: intrusive circular lists through a head node that the
// manager owns. A node is embedded in its behaviour (one per list kind it can join), so joining
// and leaving allocate nothing, and a node leaves its list when its behaviour is freed.
#include "Runtime/Core/GameObjects/IntrusiveList.h"

class Behaviour;
using UpdateListNode = ListNode<Behaviour>;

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
    // Unlinks the node from whatever list holds it and links it last here.
    void PushBack(UpdateListNode& node) { node.InsertBefore(m_Head); }
    // Moves every node of other, in order, to the end of this list; other is left empty.
    void SpliceBack(UpdateList& other) { m_Head.SpliceBefore(other.m_Head); }

private:
    UpdateListNode m_Head;
};
