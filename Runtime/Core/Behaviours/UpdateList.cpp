/*
 * Each node stores the index of its own entry, so a step that moves live entries also writes the
 * new index back to the node. Append links a node, Vacate turns its entry into a hole, and
 * CloseHoles packs the array. The hole count has to match the empty slots exactly, because IsEmpty
 * and the packing threshold are worked out from it.
 */
#include "Runtime/Core/Behaviours/UpdateList.h"

#include <algorithm>

void UpdateListNode::Unlink()
{
    if (m_List)
        m_List->Vacate(m_Index);
}

void UpdateListNode::SetShortcut(FrameCallShortcut shortcut, const void* argument)
{
    if (!m_List)
        return;
    UpdateListEntry& entry = m_List->m_Entries[m_Index];
    entry.shortcut = shortcut;
    entry.shortcutArgument = shortcut ? argument : nullptr;
}

UpdateList::UpdateList() : m_Entries(stl_allocator<UpdateListEntry>(kMemManager))
{
}

UpdateList::~UpdateList()
{
    for (const UpdateListEntry& entry : m_Entries)
        if (entry.node)
            entry.node->m_List = nullptr;
}

void UpdateList::Append(UpdateListNode& node, const UpdateListEntry& entry)
{
    node.m_List = this;
    node.m_Index = uint32_t(m_Entries.size());
    m_Entries.push_back({node.m_Owner, &node, entry.companion, entry.shortcut, entry.shortcutArgument});
}

void UpdateList::PushBack(UpdateListNode& node, const void* companion)
{
    // Leaving first may pack this very list, so the new index is taken only afterwards.
    node.Unlink();
    Append(node, {node.m_Owner, &node, companion, nullptr, nullptr});
}

void UpdateList::Vacate(uint32_t index)
{
    UpdateListEntry& entry = m_Entries[index];
    entry.node->m_List = nullptr;
    entry = {nullptr, nullptr, nullptr, nullptr, nullptr};
    ++m_HoleCount;
    // Holes left with no run to close them (behaviours leaving between frames) are closed once
    // they are half the list, so leaving stays constant time on average.
    if (!m_Walked && m_HoleCount * 2 > m_Entries.size())
        CloseHoles();
}

void UpdateList::TakeFrom(UpdateList& other, size_t from)
{
    for (size_t i = from; i < other.m_Entries.size(); ++i)
        if (const UpdateListEntry& entry = other.m_Entries[i]; entry.node)
            Append(*entry.node, entry);
        else
            --other.m_HoleCount;
    // The moved nodes already point to this list, so their old slots are just cut; std::min keeps
    // a from past the end from growing other.
    other.m_Entries.resize(std::min(from, other.m_Entries.size()));
}

void UpdateList::TakeFirstOf(UpdateList& other, size_t count)
{
    count = std::min(count, other.m_Entries.size());
    for (size_t i = 0; i < count; ++i)
        if (const UpdateListEntry& entry = other.m_Entries[i]; entry.node)
            Append(*entry.node, entry);
        else
            --other.m_HoleCount;
    other.m_Entries.erase(other.m_Entries.begin(), other.m_Entries.begin() + ptrdiff_t(count));
    // The erase moved the rest down by count, so their stored indices are out of date.
    for (size_t i = 0; i < other.m_Entries.size(); ++i)
        if (UpdateListNode* node = other.m_Entries[i].node)
            node->m_Index = uint32_t(i);
}

void UpdateList::EndWalk()
{
    m_Walked = false;
    if (m_HoleCount)
        CloseHoles();
}

void UpdateList::CloseHoles()
{
    size_t kept = 0;
    for (const UpdateListEntry& entry : m_Entries)
        if (entry.node)
        {
            entry.node->m_Index = uint32_t(kept);
            // Packs in place: kept is never ahead of the entry being read, so nothing unread is
            // overwritten.
            m_Entries[kept++] = entry;
        }
    m_Entries.resize(kept);
    m_HoleCount = 0;
}
