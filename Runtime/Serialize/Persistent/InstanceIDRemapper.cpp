/*
 * Hands out instance identifiers for stored objects and translates them both ways. Two maps mirror
 * each other and change together, while one reserved range answers by arithmetic and is asked
 * before the maps. Both sources draw on the same counter, which only rises, so their identifiers
 * do not collide.
 */
#include "Runtime/Serialize/Persistent/InstanceIDRemapper.h"

#include <limits>

int32_t InstanceIDRemapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    // 0 can stand for "not found" because the counter starts at 0 and is raised before use: the
    // first new identifier is 2.
    if (const int32_t known = FindInstanceID(identifier))
        return known;
    m_HighestInstanceID += 2;
    m_ToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_ToSerialized.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

int32_t InstanceIDRemapper::FindInstanceID(const SerializedObjectIdentifier& identifier) const
{
    if (m_Range.Holds(identifier.serializedFileIndex, identifier.localIdentifierInFile))
        return m_Range.InstanceIDOf(identifier.localIdentifierInFile);
    const auto found = m_ToInstanceID.find(identifier);
    return found != m_ToInstanceID.end() ? found->second : 0;
}

bool InstanceIDRemapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID,
                                                                SerializedObjectIdentifier& identifier) const
{
    if (m_Range.HoldsInstanceID(instanceID))
    {
        identifier = {m_Range.file, m_Range.LocalIdentifierOf(instanceID)};
        return true;
    }
    const auto found = m_ToSerialized.find(instanceID);
    if (found == m_ToSerialized.end())
    {
        identifier = {};
        return false;
    }
    identifier = found->second;
    return true;
}

void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    const auto found = m_ToSerialized.find(instanceID);
    if (found == m_ToSerialized.end())
        return;
    m_ToInstanceID.erase(found->second);
    m_ToSerialized.erase(found);
}

std::vector<int32_t> InstanceIDRemapper::RemoveFile(int32_t fileIndex)
{
    std::vector<int32_t> removed;
    // Keys sort by file index and then local identifier, so the smallest possible local lands on
    // the file's first pair and its pairs follow in one run.
    auto first = m_ToInstanceID.lower_bound({fileIndex, std::numeric_limits<int64_t>::min()});
    auto last = first;
    while (last != m_ToInstanceID.end() && last->first.serializedFileIndex == fileIndex)
    {
        removed.push_back(last->second);
        // Only the reverse map shrinks inside the loop; the forward entries go afterwards, which
        // keeps the iterators valid.
        m_ToSerialized.erase(last->second);
        ++last;
    }
    m_ToInstanceID.erase(first, last);
    return removed;
}

void InstanceIDRemapper::RaiseHighestInstanceID(int32_t minimum)
{
    if (m_HighestInstanceID < minimum)
        m_HighestInstanceID = minimum;
}

bool InstanceIDRemapper::ReserveRange(int32_t fileIndex, int64_t highestLocal)
{
    // Computed in 64 bits, and the check divides the remaining room instead of doubling
    // highestLocal, so neither can overflow. With the counter at 10 and highestLocal 3, the range
    // is 12 to 18 and local 2 maps to 16.
    const int64_t start = int64_t(m_HighestInstanceID) + 2;
    if (highestLocal < 0 || highestLocal > (int64_t(std::numeric_limits<int32_t>::max()) - start) / 2)
        return false;
    m_Range = {fileIndex, int32_t(start), int32_t(start + 2 * highestLocal)};
    m_HighestInstanceID = m_Range.end;
    return true;
}

void InstanceIDRemapper::ClearRange()
{
    // The counter stays at the old range's end, so later identifiers start beyond it.
    m_Range = {};
}
