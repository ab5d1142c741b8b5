#pragma once
// Options of one transfer walk, fixed for the whole walk, and the meta flags of one field.
#include <cstdint>

enum TransferFlags : uint32_t
{
    kTransferNoFlags = 0,
    // References are file-local identifiers converted through the persistent manager.
    kTransferFileIdentifiers = 0x00000001,
    kTransferFromSerializedFile = 0x00000100,
    // Checked reads and converters reverse the byte order of every value.
    kTransferSwapEndian = 0x00000200,
    kTransferCompareWithFile = 0x00002000,
    // Bodies leave out hierarchy links (a component's game object, a game object's components,
    // a transform's parent and children).
    kTransferSkipHierarchy = 0x00004000,
    // References read from a file resolve through the persistent manager's locking lookup.
    kTransferLoadingThread = 0x00800000,
    kTransferBuiltinResources = 0x01000000,
    kTransferCollectForUnload = 0x02000000,
    kTransferCloneRead = 0x10000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // The stream is aligned to 4 directly after this field.
    kMetaAlignAfter = 0x4000,
    // Some descendant aligns, so the node's encoded size depends on its position.
    kMetaChildAligns = 0x8000,
};
