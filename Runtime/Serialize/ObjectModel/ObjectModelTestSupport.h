#pragma once
// Test support of the object-model transfers: streaming an object through a byte array with any
// kind, a stand-in for a file's identifier mapping, and the conversion of a little-endian stream
// into the other byte order driven by the object's type tree (what a big-endian build stores).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

// Local identifiers of one file: objects written get the path identifiers given to them; a read
// maps path identifiers to the instance identifiers of the objects produced for them, and an
// identifier nobody was given to 0.
class TestFileMapper : public LocalIdentifierMapper
{
public:
    void Add(int32_t instanceID, int64_t pathID) { m_PathIDs[instanceID] = pathID; }
    void Map(int64_t pathID, int32_t instanceID) { m_InstanceIDs[pathID] = instanceID; }

    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        const auto found = m_PathIDs.find(instanceID);
        fileID = 0;
        pathID = found == m_PathIDs.end() ? 0 : found->second;
    }
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) override
    {
        const auto found = m_InstanceIDs.find(pathID);
        return fileID != 0 || found == m_InstanceIDs.end() ? 0 : found->second;
    }

private:
    std::map<int32_t, int64_t> m_PathIDs;
    std::map<int64_t, int32_t> m_InstanceIDs;
};

inline std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t flags = 0, LocalIdentifierMapper* mapper = nullptr)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer(flags);
    transfer.SetLocalIdentifierMapper(mapper);
    transfer.GetCachedWriter().InitWrite(provider);
    object.TransferWriteVirtual(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads through the kind's slot; answers the reader's end position. A checked read needs the
// stored tree.
template <class Kind>
uint64_t ReadObjectBytes(Object& object, const std::vector<uint8_t>& source, uint32_t flags = 0,
                         LocalIdentifierMapper* mapper = nullptr, const TypeTree* storedTree = nullptr)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(source.begin(), source.end());
    MemoryCacheReader provider(bytes);
    Kind transfer(flags, object.GetMemoryLabel());
    transfer.SetLocalIdentifierMapper(mapper);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
    {
        transfer.SetStoredType(storedTree->Root(), 0);
        object.TransferCheckedReadVirtual(transfer);
    }
    else if constexpr (std::is_same_v<Kind, SwappedReadTransfer>)
    {
        object.TransferSwappedReadVirtual(transfer);
    }
    else
    {
        object.TransferReadVirtual(transfer);
    }
    return transfer.GetCachedReader().End();
}

inline TypeTree TreeOf(Object& object, uint32_t flags = 0)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, tree, flags);
    return tree;
}

inline std::vector<uint8_t> OtherByteOrder(const TypeTree& tree, std::vector<uint8_t> bytes)
{
    SwapStoredByteOrder(tree, bytes);
    return bytes;
}
