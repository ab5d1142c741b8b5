#pragma once
// Test support of the transfer kinds: a reference with the file form of an object reference, a
// two-float point, a structure with the fields every body has (a bool, an int, a string, a vector of references)
// and helpers that stream any transfer root through a byte array.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

struct TestReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return CommonString::PPtrObject; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
    friend bool operator==(const TestReference&, const TestReference&) = default;
};

// Two floats stored under the engine's two-component vector type.
struct TestPoint
{
    float x = 0;
    float y = 0;
    static const char* GetTypeString() { return CommonString::Vector2f; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
    friend bool operator==(const TestPoint&, const TestPoint&) = default;
};

struct SampleFields
{
    static constexpr const char* kClassName = "SampleFields";
    bool m_Flag = false;
    int32_t m_Count = 0;
    std::string m_Label;
    std::vector<TestReference> m_Targets;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Targets, "m_Targets", 0x40);
    }
    friend bool operator==(const SampleFields&, const SampleFields&) = default;
};

template <class T>
std::vector<uint8_t> WriteRootToBytes(T& root, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(provider);
    transfer.TransferRoot(root);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads the root with the given reading kind; answers the end position.
template <class Kind, class T>
uint64_t ReadRootFromBytes(T& root, const std::vector<uint8_t>& source, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(source.begin(), source.end());
    MemoryCacheReader provider(bytes);
    Kind transfer(flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
    return transfer.GetCachedReader().End();
}

// The type tree of a root, as a file would store it beside the root's bytes.
template <class Stored>
TypeTree StoredTypeTree(Stored& stored)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &stored, sizeof(stored));
    transfer.TransferRoot(stored);
    return tree;
}

// Reads the root with a checked read of the stream against the tree it was written with.
template <class T>
void ReadRootCheckedFromBytes(T& root, const TypeTree& tree, const std::vector<uint8_t>& stream, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(flags, kMemTempAlloc);
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
    transfer.GetCachedReader().End();
}

// Runs `read` with a checked read over the bytes of `stored`, against its stored type tree.
template <class Stored, class Read>
void ReadCheckedFromStored(Stored& stored, Read&& read)
{
    const TypeTree tree = StoredTypeTree(stored);
    const std::vector<uint8_t> stream = WriteRootToBytes(stored);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    read(transfer);
    transfer.GetCachedReader().End();
}
