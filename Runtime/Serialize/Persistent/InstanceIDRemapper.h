#pragma once
// The two-way mapping between instance identifiers and (file index, local identifier) of the
// objects stored in serialized files. Identifiers are positive even numbers handed out from one
// counter and never reused; a file loaded as a block may instead get a reserved range in which
// identifier = range start + 2 x local identifier, with no map entries.
#include <cstdint>
#include <map>
#include <vector>

struct SerializedObjectIdentifier
{
    // -1 = none.
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    friend auto operator<=>(const SerializedObjectIdentifier&, const SerializedObjectIdentifier&) = default;
};

// A file's reserved identifiers: identifier = start + 2 x local identifier for locals 0 .. the
// highest reserved. File -1 = none.
struct ReservedInstanceIDRange
{
    int32_t file = -1;
    int32_t start = 0;
    int32_t end = 0;

    // Only slots inside the range count: a local identifier beyond it must not land on
    // identifiers the counter hands out later.
    bool Holds(int32_t fileIndex, int64_t localIdentifier) const
    {
        return file != -1 && fileIndex == file && localIdentifier >= 0 &&
               localIdentifier <= (int64_t(end) - start) / 2;
    }
    bool HoldsInstanceID(int32_t instanceID) const { return file != -1 && instanceID >= start && instanceID <= end; }
    int32_t InstanceIDOf(int64_t localIdentifier) const { return int32_t(start + 2 * localIdentifier); }
    int64_t LocalIdentifierOf(int32_t instanceID) const { return (int64_t(instanceID) - start) / 2; }
};

class InstanceIDRemapper
{
public:
    // 0 for file index -1; inside the reserved range of the file, its slot; else the mapped
    // identifier, a new one when the pair is new.
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // As GetOrCreateInstanceID, but 0 for a pair not mapped yet.
    int32_t FindInstanceID(const SerializedObjectIdentifier& identifier) const;
    // False (and file -1, local 0) when the identifier belongs to no file.
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;

    void RemoveInstanceID(int32_t instanceID);
    // Forgets every pair of the file; answers their identifiers.
    std::vector<int32_t> RemoveFile(int32_t fileIndex);

    // Lifts the counter to at least the value.
    void RaiseHighestInstanceID(int32_t minimum);
    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }

    // Reserves highest + 2 .. highest + 2 + 2 x highestLocal for the file and moves the counter
    // to its end. False, reserving nothing, when the range would not fit the identifier type.
    bool ReserveRange(int32_t fileIndex, int64_t highestLocal);
    void ClearRange();
    // The range reserved now; its identifiers are never handed out again once it is cleared.
    const ReservedInstanceIDRange& GetReservedRange() const { return m_Range; }

private:
    std::map<SerializedObjectIdentifier, int32_t> m_ToInstanceID;
    std::map<int32_t, SerializedObjectIdentifier> m_ToSerialized;
    int32_t m_HighestInstanceID = 0;
    ReservedInstanceIDRange m_Range;
};
