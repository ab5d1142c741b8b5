#pragma once
// Test support of the manager transfers: an object read from the bytes and the type tree of a
// plain structure that stands for a stored layout (current, older or partial).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

// Reads the object with the checked read against the stored layout's tree.
template <class Stored>
void ReadCheckedFromStoredLayout(Object& object, Stored& stored)
{
    ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { object.TransferCheckedReadVirtual(transfer); });
}

// Reads the object with the plain binary read from the stored layout's bytes.
template <class Stored>
void ReadFromStoredLayout(Object& object, Stored& stored)
{
    const std::vector<uint8_t> stream = WriteRootToBytes(stored);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    ReadObjectFromMemory(object, bytes, 0);
}
