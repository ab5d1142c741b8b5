/*
 * Keeps both ends of each link in step while entries are added, moved and removed. Removal fills
 * the gap with the last entry, so positions are not stable, and the moved entry's other end must
 * be told its new position.
 */
#include "Runtime/Core/Services/DependentList.h"

#include <type_traits>

#include "Runtime/Core/GameObjects/Messages.h"

// The owner pointer is the first member of both, which lets a link read its target's owner
// without knowing whether the target is a node or a list.
static_assert(std::is_standard_layout_v<DependentNode> && std::is_standard_layout_v<DependentList>);

void DependentNode::Unlink()
{
    if (!m_List)
        return;
    // RemoveAt changes just the list, so the node resets its own fields afterwards.
    m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void DependentList::AddNode(DependentNode& node)
{
    node.Unlink();
    // If the entry cannot be stored, the node stays unlinked, having already left its former list.
    if (!m_Entries.push_back(DependentLink{&node, -1}))
        return;
    node.m_List = this;
    node.m_Index = GetEntryCount() - 1;
}

void DependentList::LinkMutual(DependentList& a, DependentList& b)
{
    if (&a == &b)
        return;
    const int32_t countA = a.GetEntryCount();
    const int32_t countB = b.GetEntryCount();
    // Room is secured on both sides first, so a failure cannot leave a link with one end.
    if (!a.m_Entries.reserve(size_t(countA) + 1) || !b.m_Entries.reserve(size_t(countB) + 1))
        return;
    // With 2 entries in a and 5 in b, a's new entry 2 stores 5 and b's new entry 5 stores 2.
    a.m_Entries.push_back(DependentLink{&b, countB});
    b.m_Entries.push_back(DependentLink{&a, countA});
}

void DependentList::RemoveAt(int32_t position)
{
    const int32_t last = GetEntryCount() - 1;
    if (position < 0 || position > last)
        return;
    if (position != last)
    {
        // Removing position 1 of 4 moves entry 3 to position 1, and its other end is then set to
        // 1.
        const DependentLink moved = m_Entries[size_t(last)];
        m_Entries[size_t(position)] = moved;
        if (moved.backIndex == -1)
            static_cast<DependentNode*>(moved.target)->m_Index = position;
        else
            static_cast<DependentList*>(moved.target)->m_Entries[size_t(moved.backIndex)].backIndex = position;
    }
    m_Entries.pop_back();
}

void DependentList::Clear()
{
    for (int32_t i = 0; i < GetEntryCount(); ++i)
    {
        // Read anew on each pass: when two lists share several links, the RemoveAt below may
        // change the backIndex of later entries here.
        const DependentLink& link = m_Entries[size_t(i)];
        if (link.backIndex == -1)
        {
            DependentNode* node = static_cast<DependentNode*>(link.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<DependentList*>(link.target)->RemoveAt(link.backIndex);
        }
    }
    // Leaves the list with no storage at all.
    dynamic_array<DependentLink>(m_Entries.get_memory_label()).swap(m_Entries);
}

void DependentList::SendMessage(const MessageIdentifier& message)
{
    MessageData none;
    SendMessageWithData(message, none);
}

void DependentList::SendMessageWithData(const MessageIdentifier& message, MessageData& data)
{
    ForEachLinkedOwner([&](Object* owner) { SendMessageToObject(*owner, message, data); });
}
