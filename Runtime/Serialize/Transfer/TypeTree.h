#pragma once
// A type tree describes the serialized layout of one class: one node per field in the depth-first
// order of its transfer body, found by level numbers rather than child links. Names are offsets:
// bit 31 set into the common-strings block, else into the tree's own buffer. Trees built by the
// type-tree transfer and trees read from a file's metadata (both stored layouts) are the same
// class; every name lookup is checked, so a tree read from a corrupt file yields "" rather than
// reading outside its buffer.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"

struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_Type;
    uint32_t m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the node record is the flat file layout");

class TypeTree;
class CheckedReadPlans;

class TypeTreeCursor
{
public:
    TypeTreeCursor() = default;
    TypeTreeCursor(const TypeTree* tree, int32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    int32_t GetIndex() const { return m_Index; }

    const TypeTreeNode& GetNode() const;
    const char* Name() const;
    const char* Type() const;
    // The next node when it is exactly one level deeper.
    TypeTreeCursor FirstChild() const;
    // The next node on this level before any shallower one.
    TypeTreeCursor NextSibling() const;
    TypeTreeCursor Parent() const;
    TypeTreeCursor LastChild() const;
    int32_t GetByteOffset() const;
    // Components separated by "."; each must equal a child's whole name.
    TypeTreeCursor FindChildByPath(const char* path) const;

    friend bool operator==(const TypeTreeCursor& a, const TypeTreeCursor& b)
    {
        return a.m_Tree == b.m_Tree && (a.m_Tree == nullptr || a.m_Index == b.m_Index);
    }

private:
    const TypeTree* m_Tree = nullptr;
    int32_t m_Index = 0;
};

class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = kMemTypeTree);
    // A copy has the nodes and strings; the read plans stay with their tree.
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    TypeTreeCursor Root() const { return TypeTreeCursor(this, 0); }
    // Back to one root node and empty buffers.
    void Reset();
    TypeTreeCursor AddChild(const TypeTreeCursor& parent);
    void SetType(const TypeTreeCursor& cursor, const char* text) { GetNode(cursor).m_Type = InternString(text); }
    void SetName(const TypeTreeCursor& cursor, const char* text) { GetNode(cursor).m_Name = InternString(text); }
    void SetByteOffset(const TypeTreeCursor& cursor, int32_t offset);
    TypeTreeNode& GetNode(const TypeTreeCursor& cursor)
    {
        DropReadPlans();
        return m_Nodes[size_t(cursor.GetIndex())];
    }
    // Common string, an equal string already in the buffer, or a new copy.
    uint32_t InternString(const char* text);
    // The text of an offset; "" for an offset outside the block or the buffer.
    const char* GetString(uint32_t offset) const;

    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<char>& GetStringBuffer() const { return m_Strings; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }
    // For the readers of stored trees: the nodes and buffer replaced as read (the buffer always
    // ends with a terminator afterwards).
    void AssignStored(const TypeTreeNode* nodes, size_t nodeCount, const char* strings, size_t stringSize);
    dynamic_array<TypeTreeNode>& GetNodesForReading()
    {
        DropReadPlans();
        return m_Nodes;
    }

    // The checked reads' plans of this tree (made on first use, safe from several threads). Every
    // change to the tree drops them; a tree must not change while it is read.
    CheckedReadPlans& GetReadPlans() const;
    bool HasReadPlans() const { return m_ReadPlans.load(std::memory_order_acquire) != nullptr; }

private:
    void DropReadPlans()
    {
        if (m_ReadPlans.load(std::memory_order_relaxed))
            DeleteReadPlans();
    }
    void DeleteReadPlans();

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
    mutable std::atomic<CheckedReadPlans*> m_ReadPlans{nullptr};
};

// Inline: the checked read asks these for every field.
inline const TypeTreeNode& TypeTreeCursor::GetNode() const
{
    return m_Tree->GetNodes()[size_t(m_Index)];
}

inline const char* TypeTreeCursor::Name() const
{
    return m_Tree->GetString(GetNode().m_Name);
}

inline const char* TypeTreeCursor::Type() const
{
    return m_Tree->GetString(GetNode().m_Type);
}

inline TypeTreeCursor TypeTreeCursor::FirstChild() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const size_t next = size_t(m_Index) + 1;
    if (next < nodes.size() && nodes[next].m_Level == nodes[size_t(m_Index)].m_Level + 1)
        return TypeTreeCursor(m_Tree, int32_t(next));
    return TypeTreeCursor();
}

// Byte size, version, name, type and the align-after flag of each node, then the children
// pairwise and their number.
bool EqualTypeTrees(const TypeTreeCursor& a, const TypeTreeCursor& b);

// An object's stored bytes, laid out by the tree and in this machine's byte order, turned into
// the other byte order: every value wider than one byte and every array count reversed, a packed
// colour ("ColorRGBA" holding "rgba") kept as it is. False when the bytes end before the tree
// does (what was reached is swapped).
bool SwapStoredByteOrder(const TypeTree& tree, std::vector<uint8_t>& bytes);
