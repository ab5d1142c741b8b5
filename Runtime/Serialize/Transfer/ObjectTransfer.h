#pragma once
// What a class's transfer file includes: every kind, and the macro that fills the class's
// transfer slots with its one body. The type-tree and checked-read kinds open the "Base" root
// named after the class; the others run the body directly.
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Serialize/Json/JsonReadTransfer.h"
#include "Runtime/Serialize/Json/JsonWriteTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

// Each slot also instantiates the class's body for its kind out of line: an optimiser that inlines
// the body into the slot leaves no copy of its own, and code that calls the body directly (a
// parent's body from a subclass, a test) must still link against the one file that defines it.
#define KV_IMPLEMENT_TRANSFER_SLOT(Kind, Slot, ClassName)                                                         \
    void ClassName::Slot(Kind& transfer)                                                                          \
    {                                                                                                             \
        transfer.TransferRoot(*this);                                                                             \
    }                                                                                                             \
    template void ClassName::Transfer<Kind>(Kind & transfer);
#define KV_IMPLEMENT_OBJECT_TRANSFER(ClassName) KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_IMPLEMENT_TRANSFER_SLOT, ClassName)
