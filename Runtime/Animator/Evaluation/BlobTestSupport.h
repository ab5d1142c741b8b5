/*
 * Builds byte streams by hand and moves a record through the write, read, type tree and checked
 * read kinds in memory. Bytes from StreamBytes or WriteBlob go to ReadBlob, or to ReadBlobChecked
 * together with a tree such as BlobTypeTree makes. The helpers wrap the record in a BlobRoot, so
 * trees and streams agree on the root and its field name. The caller owns the BlobTransferContext
 * and can look at its fault afterwards.
 */
#pragma once
// Test support of the blob records: a little-endian byte builder for hand-assembled streams and
// helpers that stream a record through each transfer kind with a blob context.
#include <bit>
#include <cstdint>
#include <vector>

#include "Runtime/Animator/Evaluation/BlobTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"

namespace pelvaro::blobtesting
{
struct StreamBytes
{
    std::vector<uint8_t> bytes;
    // Numbers in the swapped kinds' order.
    bool bigEndian = false;

    // 0x01020304 is stored as 04 03 02 01, or as 01 02 03 04 with bigEndian. The flag affects only
    // numbers added after it is set.
    StreamBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * (bigEndian ? 3 - i : i))));
        return *this;
    }
    StreamBytes& I32(int32_t value) { return U32(uint32_t(value)); }
    StreamBytes& F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }
    StreamBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Twelve floats, 48 bytes: translation 0, 0, 0, 0, rotation 0, 0, 0, 1 and scale 1, 1, 1, 1.
    StreamBytes& Identity()
    {
        for (float value : {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f})
            F32(value);
        return *this;
    }
    // Alignment counts from the start of the whole stream: 49 bytes grow to 52.
    StreamBytes& Align4()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
};

// Names a record as a transfer root.
template <class T>
struct BlobRoot
{
    static constexpr const char* kClassName = "BlobRoot";
    T* record;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*record, "m_Record");
    }
};

template <class T>
std::vector<uint8_t> WriteBlob(T& record, BlobTransferContext& context)
{
    BlobRoot<T> root{&record};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer;
    // Blob fields find their allocator through the user data, so it must be set before the walk.
    // Writing gives null pointers in the record a default target from it, so the record itself can
    // change.
    transfer.SetUserData(&context);
    transfer.GetCachedWriter().InitWrite(provider);
    transfer.TransferRoot(root);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads with the given binary kind; answers the end position.
template <class Kind, class T>
uint64_t ReadBlob(T& record, const std::vector<uint8_t>& source, BlobTransferContext& context)
{
    BlobRoot<T> root{&record};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(source.begin(), source.end());
    MemoryCacheReader provider(bytes);
    Kind transfer(0, kMemTempAlloc);
    transfer.SetUserData(&context);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
    return transfer.GetCachedReader().End();
}

template <class T>
TypeTree BlobTypeTree(T& record)
{
    BlobRoot<T> root{&record};
    TypeTree tree;
    // No context is needed: this kind describes a null target through a scratch value instead of
    // allocating one.
    TypeTreeTransfer transfer(tree, 0, &root, sizeof(root));
    transfer.TransferRoot(root);
    return tree;
}

template <class T>
void ReadBlobChecked(T& record, const TypeTree& tree, const std::vector<uint8_t>& source, BlobTransferContext& context)
{
    BlobRoot<T> root{&record};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(source.begin(), source.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    transfer.SetUserData(&context);
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
    transfer.GetCachedReader().End();
}
} // namespace pelvaro::blobtesting
