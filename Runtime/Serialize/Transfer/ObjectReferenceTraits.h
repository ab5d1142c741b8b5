#pragma once
// The file form of the object model's references in every transfer kind: "PPtr<" + the target
// class's name + ">" with "m_FileID" and "m_PathID". PPtr keeps the identifier read; a
// ResolvedPPtr keeps the object it names (loaded if needed), or null when there is none or it
// is of another class.
#include <string>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

template <class T>
const char* ObjectReferenceTypeName()
{
    static const std::string name = std::string("PPtr<") + T::kClassName + ">";
    return name.c_str();
}

template <class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString() { return ObjectReferenceTypeName<T>(); }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(PPtr<T>& reference, TransferFunction& transfer)
    {
        int32_t instanceID = reference.GetInstanceID();
        transfer.TransferPPtr(instanceID);
        reference.SetInstanceID(instanceID);
    }
};

template <class T>
struct SerializeTraits<ResolvedPPtr<T>>
{
    static const char* GetTypeString() { return ObjectReferenceTypeName<T>(); }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(ResolvedPPtr<T>& reference, TransferFunction& transfer)
    {
        int32_t instanceID = reference.GetInstanceID();
        const int32_t before = instanceID;
        transfer.TransferPPtr(instanceID);
        // References read from a file resolve through the preallocation path: the target may
        // be in the same file and not read yet.
        if (instanceID != before)
            reference = ResolvedPPtr<T>(dynamic_cast<T*>(ResolveInstanceID(
                instanceID, transfer.HasFlag(kTransferFileIdentifiers) && transfer.HasFlag(kTransferLoadingThread))));
    }
};
