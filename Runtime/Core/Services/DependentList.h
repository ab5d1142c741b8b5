#pragma once
// Two-way links between engine objects that must hear when another one changes or goes away:
// a DependentList holds any number of links, a DependentNode exactly one. Each side records where
// the reverse reference is, so either side is removed in constant time (the last entry moves into
// the gap) and clearing one side unlinks the other. Node and list both begin with their owner, so
// a link's target owner is read the same way for both. Main thread only; no lock.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

class Object;
class DependentList;
struct MessageData;
struct MessageIdentifier;

class DependentNode
{
public:
    explicit DependentNode(Object* owner) : m_Owner(owner) {}
    DependentNode(const DependentNode&) = delete;
    DependentNode& operator=(const DependentNode&) = delete;

    // Removes the node from its list, if any.
    void Unlink();

    Object* GetOwner() const { return m_Owner; }
    DependentList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class DependentList;
    Object* m_Owner;
    DependentList* m_List = nullptr;
    int32_t m_Index = -1;
};

// One entry: the other side, and where its reverse reference is: -1 when the target is a node
// (whose index names this entry), else the position of the entry in the target list that points
// back here.
struct DependentLink
{
    void* target;
    int32_t backIndex;
};

class DependentList
{
public:
    explicit DependentList(Object* owner, MemoryLabel label = kMemBaseObject) : m_Owner(owner), m_Entries(label) {}
    DependentList(const DependentList&) = delete;
    DependentList& operator=(const DependentList&) = delete;

    // One-way link; a node linked elsewhere is unlinked there first.
    void AddNode(DependentNode& node);
    // Appends a link pair without looking for an existing one; a list is never linked to itself.
    static void LinkMutual(DependentList& a, DependentList& b);
    // Removes one entry, moving the last entry into its place and repairing that entry's reverse
    // reference; a position outside the list is ignored.
    void RemoveAt(int32_t position);
    // Unlinks every entry on its other side and frees the entries.
    void Clear();
    void Reserve(int32_t count) { m_Entries.reserve(size_t(count > 0 ? count : 0)); }

    // Delivers the message to the owner of every linked target whose class handles it, in the
    // order of ForEachLinkedOwner; SendMessage passes no argument.
    void SendMessage(const MessageIdentifier& message);
    void SendMessageWithData(const MessageIdentifier& message, MessageData& data);

    // Visits the owner of every linked target from the last entry to the first. A visit may
    // remove entries (its own among them): the walk goes on below the smaller of the new count and
    // its position; entries appended meanwhile are not visited.
    template <class Visit>
    void ForEachLinkedOwner(Visit&& visit)
    {
        int32_t position = GetEntryCount();
        while (position > 0)
        {
            visit(OwnerOf(m_Entries[size_t(position - 1)].target));
            position = position - 1 < GetEntryCount() ? position - 1 : GetEntryCount();
        }
    }

    Object* GetOwner() const { return m_Owner; }
    int32_t GetEntryCount() const { return int32_t(m_Entries.size()); }
    const DependentLink& GetEntry(int32_t position) const { return m_Entries[size_t(position)]; }
    size_t GetCapacity() const { return m_Entries.capacity(); }

private:
    static Object* OwnerOf(void* target) { return *static_cast<Object**>(target); }

    Object* m_Owner;
    dynamic_array<DependentLink> m_Entries;
};
