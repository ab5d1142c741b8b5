/*
 * Converts type trees to and from file metadata, choosing the layout by format version. The flat
 * reader checks the whole size first, copies the records and hands them to the tree in one go; the
 * recursive reader rebuilds the tree node by node while moving the caller's cursor. After a
 * failure the flat path leaves the cursor where it was and the tree freshly reset, whereas the
 * recursive path can leave both part-way. The writers mirror the readers field by field, so a
 * change to one side needs the same change on the other.
 */
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"

#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace
{
constexpr int32_t kMaxLegacyChildren = 5000;
// Depth counts from 0 at the root, so levels 0 to 49 pass. This bounds the recursion whatever the
// data says.
constexpr int32_t kMaxLegacyDepth = 50;
constexpr const char* kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Copies through memcpy because values follow texts of any length and may be unaligned. On failure
// neither the value nor the cursor changes.
template <class T>
bool ReadValue(T& value, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    if (size_t(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        SwapEndianBytes(value);
    return true;
}

// A terminated text inside [cursor, end); false when no zero byte comes before the end.
bool ReadTerminated(const char*& text, const uint8_t*& cursor, const uint8_t* end)
{
    const void* zero = std::memchr(cursor, 0, size_t(end - cursor));
    if (!zero)
        return false;
    // The text points into the input rather than being copied, so it lives only as long as those
    // bytes; the tree makes its own copy when interning.
    text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(zero) + 1;
    return true;
}

// Maps two integer spellings to the common-string ones, so these types compare equal to trees that
// use those names. Only the recursive layout passes through here.
const char* NormalizeLegacyTypeName(const char* type)
{
    if (std::strcmp(type, "SInt32") == 0)
        return CommonString::int_;
    if (std::strcmp(type, "UInt32") == 0)
        return CommonString::unsigned_int;
    return type;
}

bool ReadTypeTreeFlat(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    const uint8_t* at = cursor;
    if (!ReadValue(nodeCount, at, end, swap) || !ReadValue(stringSize, at, end, swap))
        return false;
    // Computed in 64 bits, since a count near the 32-bit limit times 24 would wrap and pass the
    // check. It comes before the vector is allocated, so a corrupt count cannot request a huge
    // block.
    const uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    // A tree without nodes is refused because Root() refers to node 0.
    if (nodeCount == 0 || needed > uint64_t(end - at))
        return false;
    std::vector<TypeTreeNode> nodes(nodeCount);
    std::memcpy(nodes.data(), at, size_t(nodeCount) * sizeof(TypeTreeNode));
    if (swap)
    {
        // Level and array flag are single bytes and need no swap.
        for (TypeTreeNode& node : nodes)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_Type);
            SwapEndianBytes(node.m_Name);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
    }
    at += size_t(nodeCount) * sizeof(TypeTreeNode);
    tree.AssignStored(nodes.data(), nodes.size(), reinterpret_cast<const char*>(at), stringSize);
    // The caller's cursor moves only here, after everything has succeeded.
    cursor = at + stringSize;
    return true;
}

// Holds the cursor by reference, so all levels of the recursion advance the caller's one position.
struct LegacyReader
{
    const uint8_t*& cursor;
    const uint8_t* end;
    int32_t version;
    bool swap;

    // Reads a node's two texts and its numbers, then its children in order. The node must already
    // exist in the tree.
    bool ReadNode(TypeTree& tree, const TypeTreeCursor& node, int32_t depth)
    {
        if (depth >= kMaxLegacyDepth)
        {
            KV_LOG_ERROR(kHeaderInvalid);
            return false;
        }
        const char* type = nullptr;
        const char* name = nullptr;
        if (!ReadTerminated(type, cursor, end) || !ReadTerminated(name, cursor, end))
            return false;
        tree.SetType(node, NormalizeLegacyTypeName(type));
        tree.SetName(node, name);
        int32_t byteSize = 0, index = -1, isArray = 0, nodeVersion = 0, children = 0, skipped = 0;
        uint32_t metaFlags = 0;
        bool read = ReadValue(byteSize, cursor, end, swap);
        // Version 3 stores neither index nor meta flags, which keep -1 and 0; version 2 has one
        // extra number after the size, read and dropped.
        if (version == 3)
            read = read && ReadValue(isArray, cursor, end, swap) && ReadValue(nodeVersion, cursor, end, swap);
        else
            read = read && (version != 2 || ReadValue(skipped, cursor, end, swap)) && ReadValue(index, cursor, end, swap) &&
                   ReadValue(isArray, cursor, end, swap) && ReadValue(nodeVersion, cursor, end, swap) &&
                   ReadValue(metaFlags, cursor, end, swap);
        if (!read || !ReadValue(children, cursor, end, swap))
            return false;
        // This reference must not be used after the loop below starts, because AddChild can move
        // the nodes.
        TypeTreeNode& stored = tree.GetNode(node);
        stored.m_ByteSize = byteSize;
        stored.m_Index = index;
        stored.m_IsArray = uint8_t(isArray);
        stored.m_Version = int16_t(nodeVersion);
        stored.m_MetaFlag = metaFlags;
        // A negative count in the native order is as bad as too many; swapped it reads as none.
        if (children < 0 && swap)
            children = 0;
        if (children < 0 || children > kMaxLegacyChildren)
        {
            KV_LOG_ERROR(kHeaderInvalid);
            return false;
        }
        // Each child's whole subtree is read before the next child is added, which keeps the
        // appended nodes in depth-first order.
        for (int32_t child = 0; child < children; ++child)
        {
            if (!ReadNode(tree, tree.AddChild(node), depth + 1))
                return false;
        }
        return true;
    }
};
} // namespace

bool ReadMetadataString(std::string& text, const uint8_t*& cursor, const uint8_t* end)
{
    // An empty range may have no address at all.
    const void* zero = cursor < end ? std::memchr(cursor, 0, size_t(end - cursor)) : nullptr;
    // Without a terminator the rest of the range becomes the text and the cursor stops at the end.
    const uint8_t* stop = zero ? static_cast<const uint8_t*>(zero) : end;
    text.assign(reinterpret_cast<const char*>(cursor), size_t(stop - cursor));
    cursor = zero ? stop + 1 : end;
    return true;
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap)
{
    // The recursive reader fills in an existing root and appends to it, so it needs a tree of
    // exactly one node.
    tree.Reset();
    // Version 11 falls back to the recursive layout although 10 is already flat.
    if (fileVersion == 10 || fileVersion >= 12)
        return ReadTypeTreeFlat(tree, cursor, end, swap);
    LegacyReader reader{cursor, end, fileVersion, swap};
    return reader.ReadNode(tree, tree.Root(), 0);
}

namespace
{
// The value is taken by copy, so swapping it leaves the tree's own node untouched.
template <class T>
void AppendValue(std::vector<uint8_t>& out, T value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

void AppendText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// Writes the field order that ReadNode expects for versions other than 2 and 3. Array flag and
// version are widened to four bytes because they are read back that way.
void AppendLegacyNode(const TypeTreeCursor& node, std::vector<uint8_t>& out, bool swap)
{
    const TypeTreeNode& stored = node.GetNode();
    AppendText(out, node.Type());
    AppendText(out, node.Name());
    AppendValue(out, stored.m_ByteSize, swap);
    AppendValue(out, stored.m_Index, swap);
    AppendValue(out, int32_t(stored.m_IsArray), swap);
    AppendValue(out, int32_t(stored.m_Version), swap);
    AppendValue(out, stored.m_MetaFlag, swap);
    // The count is stored ahead of the children, hence one walk to count and another to write.
    int32_t children = 0;
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        ++children;
    AppendValue(out, children, swap);
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        AppendLegacyNode(child, out, swap);
}
} // namespace

void AppendTypeTree(const TypeTree& tree, std::vector<uint8_t>& out, int32_t fileVersion, bool swap)
{
    if (fileVersion != 10 && fileVersion < 12)
    {
        AppendLegacyNode(tree.Root(), out, swap);
        return;
    }
    AppendValue(out, uint32_t(tree.GetNodes().size()), swap);
    AppendValue(out, uint32_t(tree.GetStringBuffer().size()), swap);
    // Fields go out singly so each can be swapped, and must add up to the 24-byte record the
    // reader copies whole: 2 + 1 + 1 + 5 * 4.
    for (const TypeTreeNode& node : tree.GetNodes())
    {
        AppendValue(out, node.m_Version, swap);
        out.push_back(node.m_Level);
        out.push_back(node.m_IsArray);
        AppendValue(out, node.m_Type, swap);
        AppendValue(out, node.m_Name, swap);
        AppendValue(out, node.m_ByteSize, swap);
        AppendValue(out, node.m_Index, swap);
        AppendValue(out, node.m_MetaFlag, swap);
    }
    out.insert(out.end(), tree.GetStringBuffer().begin(), tree.GetStringBuffer().end());
}
