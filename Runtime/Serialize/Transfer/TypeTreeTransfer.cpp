/*
 * Builds a type tree by running a class's own Transfer method and recording a node per call
 * instead of moving data. BeginTransfer adds a node below m_Open and makes it the open one;
 * EndTransfer closes it and folds its size and alignment mark into the parent. Begin and end calls
 * must therefore pair up like brackets. Arrays follow the same path, with their size set to -1
 * before they close.
 */
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

#include <functional>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectStart, size_t objectSize)
    : TransferBase(flags), m_Tree(tree), m_ObjectStart(static_cast<const uint8_t*>(objectStart)), m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* dataAddress, uint32_t metaFlags)
{
    TypeTreeCursor node;
    // With no open node this is the class itself, which takes the tree's existing root instead of
    // a new child.
    if (m_Open.IsNull())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(node).m_MetaFlag = metaFlags;
    }
    else
    {
        // kMetaChildAligns tells about the parent's children so far. Inheriting it would mark a
        // field just because an earlier sibling was aligned.
        const uint32_t inherited = m_Tree.GetNode(m_Open).m_MetaFlag & ~uint32_t(kMetaChildAligns);
        node = m_Tree.AddChild(m_Open);
        m_Tree.GetNode(node).m_MetaFlag = metaFlags | inherited;
    }
    m_Tree.SetType(node, typeName);
    m_Tree.SetName(node, name);
    TypeTreeNode& added = m_Tree.GetNode(node);
    added.m_ByteSize = 0;
    added.m_Index = m_NextIndex++;

    // Compared as addresses, never dereferenced: std::less gives a total order for them.
    const uint8_t* address = static_cast<const uint8_t*>(dataAddress);
    const std::less<const uint8_t*> before;
    // The range is half open, and an address outside both ranges, such as that of a temporary
    // element, leaves the offset unset. Eight bytes into the second range gives 0x80000008.
    if (address && m_ObjectStart && !before(address, m_ObjectStart) && before(address, m_ObjectStart + m_ObjectSize))
        m_Tree.SetByteOffset(node, int32_t(address - m_ObjectStart));
    else if (address && m_SecondaryStart && !before(address, m_SecondaryStart) &&
             before(address, m_SecondaryStart + m_SecondarySize))
        m_Tree.SetByteOffset(node, int32_t(uint32_t(address - m_SecondaryStart) | 0x80000000u));
    m_Open = node;
}

void TypeTreeTransfer::EndTransfer()
{
    const TypeTreeCursor parent = m_Open.Parent();
    if (!parent.IsNull())
    {
        const TypeTreeNode& closed = m_Tree.GetNode(m_Open);
        TypeTreeNode& open = m_Tree.GetNode(parent);
        // -1 stands for a variable size and sticks: 4 and 8 give 12, but 12 and -1 give -1.
        open.m_ByteSize = (open.m_ByteSize == -1 || closed.m_ByteSize == -1) ? -1 : open.m_ByteSize + closed.m_ByteSize;
        open.m_MetaFlag |= closed.m_MetaFlag & kMetaChildAligns;
    }
    m_Open = parent;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags)
{
    // An array node gets no address and so no byte offset. It stays open after the call, so that
    // the caller can add the element as its second child after "size".
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(m_Open).m_IsArray = 1;
    Transfer(size, "size", 0);
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Replaces the sum of the count and one element, such as 4 + 1, and must come before
    // EndTransfer, which passes the size to the parent.
    m_Tree.GetNode(m_Open).m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeTransfer::TransferTypelessHeader(int32_t& size, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    uint8_t element = 0;
    Transfer(element, "data");
    EndArrayTransfer();
    // Runs after the array is closed, so that the last child of the open node is the whole block
    // and not its element.
    Align();
}

void TypeTreeTransfer::Align()
{
    const TypeTreeCursor last = m_Open.LastChild();
    // Nothing has been transferred in the open node yet, so there is no child to mark.
    if (last.IsNull())
        return;
    m_Tree.GetNode(last).m_MetaFlag |= kMetaAlignAfter;
    m_Tree.GetNode(m_Open).m_MetaFlag |= kMetaChildAligns;
}
