#pragma once
// The lists the update managers run: contiguous arrays of entries, each entry holding its
// behaviour and the other object its frame call reads (a script behaviour's script object), so a
// run walks memory in order and fetches both ahead from the array instead of chasing links. A node is embedded in its
// behaviour (one per list kind it can join) and knows its list and its place there, so leaving
// is constant time. Leaving leaves a hole (an entry without node) that walks skip; a list
// closes its holes when no walk is on it. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Memory/STLAllocator.h"

class Behaviour;
class UpdateList;

// A call that stands in for a behaviour's frame call while its entry keeps it, given the entry's
// behaviour, companion and argument. A behaviour sets one when its call needs nothing of itself
// but those (a started script behaviour: its script object and method), so a walk at 10^5
// behaviours reads the array and the companion, not the behaviour, which lies in a line of its
// own. It may still fall back to the behaviour for a rare case.
using FrameCallShortcut = void (*)(Behaviour& behaviour, const void* companion, const void* argument);

class UpdateListNode
{
public:
    explicit UpdateListNode(Behaviour* owner = nullptr) : m_Owner(owner) {}
    ~UpdateListNode() { Unlink(); }
    UpdateListNode(const UpdateListNode&) = delete;
    UpdateListNode& operator=(const UpdateListNode&) = delete;

    Behaviour* GetOwner() const { return m_Owner; }
    bool IsLinked() const { return m_List != nullptr; }
    // Leaves whichever list holds the node; nothing when it is in none.
    void Unlink();
    // Sets (null: clears) the shortcut of the node's entry; nothing when the node is in no list.
    // Joining a list clears it; moves between lists keep it.
    void SetShortcut(FrameCallShortcut shortcut, const void* argument = nullptr);

private:
    friend class UpdateList;
    Behaviour* m_Owner;
    UpdateList* m_List = nullptr;
    uint32_t m_Index = 0;
};

// A slot of a list: a live entry has its node and the node's behaviour; a hole has neither. The
// companion is what the behaviour said its frame call reads besides itself when it joined (null
// for nothing); a walk fetches it ahead and reads through it only by the shortcut, which the
// behaviour clears before its companion changes.
struct UpdateListEntry
{
    Behaviour* behaviour;
    UpdateListNode* node;
    const void* companion;
    FrameCallShortcut shortcut;
    const void* shortcutArgument;
};

class UpdateList
{
public:
    UpdateList();
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;
    // Detaches every node still held, so that the behaviours may outlive their manager.
    ~UpdateList();

    bool IsEmpty() const { return m_Entries.size() == m_HoleCount; }
    // Slots, holes included: a walk goes from 0 to SlotCount and skips the holes.
    size_t SlotCount() const { return m_Entries.size(); }
    const UpdateListEntry& SlotAt(size_t index) const { return m_Entries[index]; }
    // Unlinks the node from whatever list holds it and appends it here with its companion.
    void PushBack(UpdateListNode& node, const void* companion = nullptr);
    // Appends the live entries of [from, end) of other, in order, and cuts other there.
    void TakeFrom(UpdateList& other, size_t from = 0);
    // Appends the live entries of [0, count) of other, in order, and takes them out of other.
    void TakeFirstOf(UpdateList& other, size_t count);

    // While a walk is on the list its slots stay where they are; a walk's end closes the holes.
    void BeginWalk() { m_Walked = true; }
    void EndWalk();

private:
    friend class UpdateListNode;
    void Vacate(uint32_t index);
    // The entry's companion and shortcut go with the node.
    void Append(UpdateListNode& node, const UpdateListEntry& entry);
    void CloseHoles();

    std::vector<UpdateListEntry, stl_allocator<UpdateListEntry>> m_Entries;
    size_t m_HoleCount = 0;
    bool m_Walked = false;
};
