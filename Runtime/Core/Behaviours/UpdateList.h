#pragma once
// The intrusive lists the update managers run. A node is embedded in its behaviour (one per
// list kind it can join), so joining and leaving allocate nothing; a list is circular through a
// head node that its manager owns. A node whose previous pointer is null is in no list.
class Behaviour;

class UpdateListNode
{
public:
    explicit UpdateListNode(Behaviour* behaviour) : m_Behaviour(behaviour) {}
    UpdateListNode(const UpdateListNode&) = delete;
    UpdateListNode& operator=(const UpdateListNode&) = delete;
    // A node never outlives its place in a list: a behaviour freed while linked leaves it.
    ~UpdateListNode() { Unlink(); }

    bool IsInList() const { return m_Prev != nullptr; }
    Behaviour* GetBehaviour() const { return m_Behaviour; }
    UpdateListNode* GetNext() const { return m_Next; }

    // Joins the neighbours and clears both links; nothing for an unlinked node.
    void Unlink()
    {
        if (!m_Prev)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    // Forgets the links without touching the neighbours (their list is being freed).
    void Detach()
    {
        m_Prev = nullptr;
        m_Next = nullptr;
    }

private:
    friend class UpdateList;
    UpdateListNode* m_Prev = nullptr;
    UpdateListNode* m_Next = nullptr;
    Behaviour* m_Behaviour;
};

class UpdateList
{
public:
    UpdateList() : m_Head(nullptr) { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;
    // Detaches every node still linked, so that a later removal of one of them does nothing.
    ~UpdateList()
    {
        while (!IsEmpty())
            m_Head.m_Next->Unlink();
        m_Head.Detach();
    }

    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    UpdateListNode* First() const { return IsEmpty() ? nullptr : m_Head.m_Next; }

    // Unlinks the node from whatever list holds it and links it last here.
    void PushBack(UpdateListNode& node)
    {
        node.Unlink();
        node.m_Prev = m_Head.m_Prev;
        node.m_Next = &m_Head;
        m_Head.m_Prev->m_Next = &node;
        m_Head.m_Prev = &node;
    }
    // Moves every node of other, in order, to the end of this list; other is left empty.
    void SpliceBack(UpdateList& other)
    {
        if (other.IsEmpty())
            return;
        UpdateListNode* first = other.m_Head.m_Next;
        UpdateListNode* last = other.m_Head.m_Prev;
        first->m_Prev = m_Head.m_Prev;
        m_Head.m_Prev->m_Next = first;
        last->m_Next = &m_Head;
        m_Head.m_Prev = last;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;
    }

private:
    UpdateListNode m_Head;
};
