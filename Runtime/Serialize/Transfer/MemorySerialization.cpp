/*
 * Streams objects through a byte array in memory and builds copying on top of that: the source is
 * written, and the bytes are read into the destination. Writing and reading must use the same
 * flags, since the bytes do not describe their own layout. Collecting references uses no bytes; it
 * walks from object to object through a remapping transfer.
 */
#include "Runtime/Serialize/Transfer/MemorySerialization.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kCollectedReference = 0x40;
}

void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& data, uint32_t flags, LocalIdentifierMapper* mapper)
{
    data.clear();
    MemoryCacheWriter provider(data);
    WriteTransfer transfer(flags);
    transfer.SetLocalIdentifierMapper(mapper);
    transfer.GetCachedWriter().InitWrite(provider);
    object.TransferWriteVirtual(transfer);
    // Taken before CompleteWriting, after which the array must have exactly this length.
    const uint64_t written = transfer.GetCachedWriter().GetPosition();
    if (!transfer.GetCachedWriter().CompleteWriting() || written != data.size())
        KV_LOG_ERROR_OBJECT("Error while writing serialized data.", object.GetInstanceID());
}

void ReadObjectFromMemory(Object& object, const dynamic_array<uint8_t>& data, uint32_t flags)
{
    MemoryCacheReader provider(data);
    ReadTransfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(provider, 0, data.size());
    object.TransferReadVirtual(transfer);
    if (transfer.GetCachedReader().End() > data.size() || transfer.GetCachedReader().IsOutOfBounds())
        KV_LOG_ERROR_OBJECT("Error while reading serialized data.", object.GetInstanceID());
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const ClassRecord* record = FindClassRecord(object.GetClassID());
    // Without a class record the instance size is passed as 0.
    TypeTreeTransfer transfer(tree, flags, &object, record ? size_t(record->instanceSize) : 0);
    object.TransferTypeTreeVirtual(transfer);
}

void CopySerializedObject(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        KV_LOG_ERROR_OBJECT("Source and Destination Types do not match", source.GetInstanceID());
        return;
    }
    // For these classes an equal class ID does not prove an equal layout, so the trees are
    // compared before the destination is touched.
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTree(source, sourceTree, kTransferSkipHierarchy);
        GenerateTypeTree(destination, destinationTree, kTransferSkipHierarchy);
        if (!EqualTypeTrees(sourceTree.Root(), destinationTree.Root()))
        {
            KV_LOG_ERROR_OBJECT("Source and Destination Types do not match", source.GetInstanceID());
            return;
        }
    }
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(source, data, kTransferSkipHierarchy);
    ReadObjectFromMemory(destination, data, kTransferSkipHierarchy);
    // Runs last, once all fields hold their copied values.
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kCollectedReference) == 0)
        return instanceID;
    Object* object = DereferenceInstanceID(instanceID);
    // insert reports whether the identifier is new, which ends cycles: with A to B to A, the
    // second visit to A stops here. Identifiers without an object are not collected.
    if (object && m_Collected.insert(instanceID).second)
    {
        // The transfer calls back into this functor for the object's references, so the walk
        // recurses.
        RemapTransfer transfer(0, this, false);
        object->TransferRemapVirtual(transfer);
    }
    return instanceID;
}

// Passes the flag for the starting object too, so it is collected and followed like a reference.
void CollectReferencedIDs(Object& object, std::set<int32_t>& collected)
{
    IDCollectorFunctor functor(collected);
    functor.GenerateInstanceID(object.GetInstanceID(), kCollectedReference);
}
