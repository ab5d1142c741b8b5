/*
 * Keeps a type tree as one flat node list and moves through it by comparing level numbers.
 * Building appends nodes and interns their strings; a cursor is just a tree and an index, so it
 * stays usable while the list grows, unlike a node reference. Functions here that change a tree
 * drop its read plans before touching the data. The comparison and the byte-order swap at the end
 * are recursive walks over the same cursors.
 */
#include "Runtime/Serialize/Transfer/TypeTree.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/Transfer/CheckedReadPlan.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

namespace
{
// Type and name offset 0 reads as "" only while the string buffer is empty; later it reads the
// first string stored there, so a new node needs both set.
constexpr TypeTreeNode kNewNode = {1, 0, 0, 0, 0, -1, -1, 0};
}

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_Strings(label), m_ByteOffsets(label)
{
    Reset();
}

// The read plans are left out of the list, so the copy starts with none and makes its own on
// demand.
TypeTree::TypeTree(const TypeTree& other)
    : m_Nodes(other.m_Nodes), m_Strings(other.m_Strings), m_ByteOffsets(other.m_ByteOffsets)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        DropReadPlans();
        m_Nodes = other.m_Nodes;
        m_Strings = other.m_Strings;
        m_ByteOffsets = other.m_ByteOffsets;
    }
    return *this;
}

TypeTree::~TypeTree()
{
    DropReadPlans();
}

// Threads may race here without a lock: each may build a set of plans, but only the first exchange
// from null succeeds. The failed exchange loads the winner's pointer into plans, so the loser
// deletes its own set and returns the shared one.
CheckedReadPlans& TypeTree::GetReadPlans() const
{
    CheckedReadPlans* plans = m_ReadPlans.load(std::memory_order_acquire);
    if (plans)
        return *plans;
    CheckedReadPlans* made = new CheckedReadPlans();
    if (m_ReadPlans.compare_exchange_strong(plans, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *plans;
}

void TypeTree::DeleteReadPlans()
{
    delete m_ReadPlans.exchange(nullptr, std::memory_order_acq_rel);
}

void TypeTree::Reset()
{
    DropReadPlans();
    m_Nodes.clear();
    m_Strings.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(kNewNode);
}

// The node goes to the end of the list, not behind the parent's subtree, so the parent must still
// be open. With levels 0, 1, 1, a child added to the first level 1 node would land after the
// second and count as its child.
TypeTreeCursor TypeTree::AddChild(const TypeTreeCursor& parent)
{
    DropReadPlans();
    TypeTreeNode node = kNewNode;
    node.m_Level = uint8_t(parent.GetNode().m_Level + 1);
    m_Nodes.push_back(node);
    return TypeTreeCursor(this, int32_t(m_Nodes.size() - 1));
}

void TypeTree::SetByteOffset(const TypeTreeCursor& cursor, int32_t offset)
{
    DropReadPlans();
    const size_t index = size_t(cursor.GetIndex());
    // Nodes skipped over get -1, the same answer GetByteOffset gives for an index past the end of
    // this array.
    if (m_ByteOffsets.size() <= index)
        m_ByteOffsets.resize(index + 1, -1);
    m_ByteOffsets[index] = offset;
}

uint32_t TypeTree::InternString(const char* text)
{
    // Plans keep pointers into the buffer, which a new string may move.
    DropReadPlans();
    const int32_t common = CommonStringOffset(text);
    if (common >= 0)
        return uint32_t(common) | kCommonStringFlag;
    // The buffer is a run of terminated strings, so the search hops from start to start: with "a"
    // and "bc" stored it tries offsets 0 and 2, and a new string goes to 5.
    for (size_t offset = 0; offset < m_Strings.size();)
    {
        const char* existing = m_Strings.data() + offset;
        if (std::strcmp(existing, text) == 0)
            return uint32_t(offset);
        offset += std::strlen(existing) + 1;
    }
    const size_t offset = m_Strings.size();
    const size_t length = std::strlen(text) + 1;
    // Capacity at least doubles, so adding many short names does not reallocate for each one.
    if (m_Strings.capacity() < offset + length)
        m_Strings.reserve(std::max(m_Strings.capacity() * 2, offset + length));
    m_Strings.resize_uninitialized(offset + length);
    std::memcpy(m_Strings.data() + offset, text, length);
    return uint32_t(offset);
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringFlag)
    {
        const uint32_t common = offset & ~kCommonStringFlag;
        return common < kCommonStringsBlockSize ? kCommonStringsBlock + common : "";
    }
    return offset < m_Strings.size() ? m_Strings.data() + offset : "";
}

void TypeTree::AssignStored(const TypeTreeNode* nodes, size_t nodeCount, const char* strings, size_t stringSize)
{
    DropReadPlans();
    m_Nodes.assign(nodes, nodes + nodeCount);
    m_Strings.assign(strings, strings + stringSize);
    // GetString checks only where a string starts. The final zero guarantees that any offset
    // inside the buffer reaches a terminator before its end.
    if (m_Strings.empty() || m_Strings.back() != '\0')
        m_Strings.push_back('\0');
    m_ByteOffsets.clear();
}

// Deeper nodes are descendants and are passed over; a shallower one closes the parent. With levels
// 0, 1, 2, 2, 1, index 1 leads to index 4, while index 3 meets index 4 first and gets null.
TypeTreeCursor TypeTreeCursor::NextSibling() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[size_t(m_Index)].m_Level;
    for (size_t index = size_t(m_Index) + 1; index < nodes.size(); ++index)
    {
        if (nodes[index].m_Level == level)
            return TypeTreeCursor(m_Tree, int32_t(index));
        if (nodes[index].m_Level < level)
            break;
    }
    return TypeTreeCursor();
}

// In depth-first order the nearest earlier node one level up is the parent. The root has nothing
// before it and yields null.
TypeTreeCursor TypeTreeCursor::Parent() const
{
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->GetNodes();
    const uint8_t level = nodes[size_t(m_Index)].m_Level;
    for (int32_t index = m_Index - 1; index >= 0; --index)
    {
        if (nodes[size_t(index)].m_Level + 1 == level)
            return TypeTreeCursor(m_Tree, index);
    }
    return TypeTreeCursor();
}

TypeTreeCursor TypeTreeCursor::LastChild() const
{
    TypeTreeCursor child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeCursor next = child.NextSibling(); !next.IsNull(); next = next.NextSibling())
        child = next;
    return child;
}

int32_t TypeTreeCursor::GetByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    return size_t(m_Index) < offsets.size() ? offsets[size_t(m_Index)] : -1;
}

TypeTreeCursor TypeTreeCursor::FindChildByPath(const char* path) const
{
    const char* dot = std::strchr(path, '.');
    const size_t length = dot ? size_t(dot - path) : std::strlen(path);
    for (TypeTreeCursor child = FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* name = child.Name();
        // The terminator test rejects mere prefixes: "pos" does not match a child called
        // "position". The first child that matches decides the result, even if the rest of the
        // path is not found below it.
        if (std::strncmp(name, path, length) == 0 && name[length] == '\0')
            return dot ? child.FindChildByPath(dot + 1) : child;
    }
    return TypeTreeCursor();
}

// Both cursors must be non-null. The array flag and the stored index are not compared, and of the
// meta flags only align-after counts.
bool EqualTypeTrees(const TypeTreeCursor& a, const TypeTreeCursor& b)
{
    const TypeTreeNode& nodeA = a.GetNode();
    const TypeTreeNode& nodeB = b.GetNode();
    if (nodeA.m_ByteSize != nodeB.m_ByteSize || nodeA.m_Version != nodeB.m_Version ||
        ((nodeA.m_MetaFlag ^ nodeB.m_MetaFlag) & kMetaAlignAfter) != 0 || !SerializeStringsEqual(a.Name(), b.Name()) ||
        !SerializeStringsEqual(a.Type(), b.Type()))
        return false;
    TypeTreeCursor childA = a.FirstChild();
    TypeTreeCursor childB = b.FirstChild();
    for (; !childA.IsNull() && !childB.IsNull(); childA = childA.NextSibling(), childB = childB.NextSibling())
    {
        if (!EqualTypeTrees(childA, childB))
            return false;
    }
    return childA.IsNull() && childB.IsNull();
}

namespace
{
// Position is the first byte not yet consumed and never exceeds the size of the bytes; the
// subtraction in take relies on that.
bool SwapStoredNode(const TypeTreeCursor& node, std::vector<uint8_t>& bytes, size_t& position)
{
    const TypeTreeNode& stored = node.GetNode();
    const TypeTreeCursor first = node.FirstChild();
    const auto take = [&](size_t size) {
        if (size > bytes.size() - position)
            return false;
        position += size;
        return true;
    };
    const bool packedColor = SerializeStringsEqual(node.Type(), CommonString::ColorRGBA) && !first.IsNull() &&
                             SerializeStringsEqual(first.Name(), "rgba");
    if (packedColor)
    {
        if (!take(4))
            return false;
    }
    else if (stored.m_IsArray)
    {
        int32_t count = 0;
        if (!take(sizeof(count)))
            return false;
        // The count has to be copied out before its bytes are reversed, as afterwards it is no
        // longer in this machine's order.
        std::memcpy(&count, &bytes[position - sizeof(count)], sizeof(count));
        std::reverse(bytes.begin() + std::ptrdiff_t(position - sizeof(count)), bytes.begin() + std::ptrdiff_t(position));
        // An array's first child describes the count just taken; the second is the layout of each
        // element. A count of 2 with two-byte elements moves position from 4 to 8.
        const TypeTreeCursor element = first.IsNull() ? first : first.NextSibling();
        // Every element takes at least a byte: a larger count cannot be laid out in what is left.
        if (count < 0 || (count > 0 && (element.IsNull() || size_t(count) > bytes.size() - position)))
            return count == 0;
        for (int32_t i = 0; i < count; ++i)
            if (!SwapStoredNode(element, bytes, position))
                return false;
    }
    else if (first.IsNull())
    {
        // A leaf with a negative size, such as an unset -1, consumes nothing.
        const size_t size = stored.m_ByteSize > 0 ? size_t(stored.m_ByteSize) : 0;
        if (!take(size))
            return false;
        std::reverse(bytes.begin() + std::ptrdiff_t(position - size), bytes.begin() + std::ptrdiff_t(position));
    }
    else
    {
        for (TypeTreeCursor child = first; !child.IsNull(); child = child.NextSibling())
            if (!SwapStoredNode(child, bytes, position))
                return false;
    }
    // Padding counts from the start of the object: position 5 moves to 8. If only 6 bytes exist it
    // stops at 6, so missing padding at the end is accepted.
    if (stored.m_MetaFlag & kMetaAlignAfter)
        position = std::min((position + 3) & ~size_t(3), bytes.size());
    return true;
}
} // namespace

// Bytes left over after the tree's last field stay unswapped and do not make this fail.
bool SwapStoredByteOrder(const TypeTree& tree, std::vector<uint8_t>& bytes)
{
    size_t position = 0;
    return SwapStoredNode(tree.Root(), bytes, position);
}
