#pragma once
// The common head of every transfer kind (options, user data) and the helpers the kinds share.
// Each kind is a concrete class whose member templates a class's one Transfer body is
// instantiated with, so no field costs a virtual call.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

// Every byte in reverse order (an 8-byte value: both halves swapped and exchanged).
template <class T>
inline void SwapEndianBytes(T& value)
{
    if constexpr (sizeof(T) > 1)
    {
        std::array<uint8_t, sizeof(T)> bytes;
        std::memcpy(bytes.data(), &value, sizeof(T));
        std::reverse(bytes.begin(), bytes.end());
        std::memcpy(&value, bytes.data(), sizeof(T));
    }
}

// Converts references between instance identifiers and the file-local identifiers of the file
// being written or read (installed by whoever owns that file).
class LocalIdentifierMapper
{
public:
    virtual ~LocalIdentifierMapper() = default;
    virtual void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
    virtual int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) = 0;
};

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags) : m_Flags(flags) {}
    TransferBase(const TransferBase&) = delete;
    TransferBase& operator=(const TransferBase&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    bool NeedsInstanceIDRemapping() const { return HasFlag(kTransferFileIdentifiers); }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    void SetLocalIdentifierMapper(LocalIdentifierMapper* mapper) { m_Mapper = mapper; }
    LocalIdentifierMapper* GetLocalIdentifierMapper() const { return m_Mapper; }

    // Every kind but the checked read accepts any version.
    void SetVersion(int32_t) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int32_t) const { return true; }
    bool IsVersionAtMost(int32_t) const { return true; }

protected:
    // The file form of one reference: "m_FileID" and "m_PathID", through the mapper when
    // the walk uses file identifiers, else the instance identifier in "m_FileID".
    template <class TransferFunction>
    void TransferFileReference(int32_t& instanceID, TransferFunction& transfer, bool reading)
    {
        const bool mapped = m_Mapper && NeedsInstanceIDRemapping();
        int32_t fileID = instanceID;
        int64_t pathID = 0;
        if (!reading && mapped)
            m_Mapper->InstanceIDToLocalIdentifier(instanceID, fileID, pathID);
        if (reading)
            fileID = 0;
        transfer.Transfer(fileID, "m_FileID", 1);
        transfer.Transfer(pathID, "m_PathID", 1);
        if (reading)
            instanceID = mapped ? m_Mapper->LocalIdentifierToInstanceID(fileID, pathID) : fileID;
    }

    uint32_t m_Flags;
    void* m_UserData = nullptr;
    LocalIdentifierMapper* m_Mapper = nullptr;
};

// The head of the three reading kinds: the label under which strings and arrays are allocated.
class ReadingTransferBase : public TransferBase
{
public:
    ReadingTransferBase(uint32_t flags, MemoryLabel label) : TransferBase(flags), m_MemoryLabel(label) {}
    MemoryLabel GetMemoryLabel() const { return m_MemoryLabel; }

protected:
    MemoryLabel m_MemoryLabel;
};
