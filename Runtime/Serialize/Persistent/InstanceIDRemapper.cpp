#include "Runtime/Serialize/Persistent/InstanceIDRemapper.h"

#include <limits>

bool InstanceIDRemapper::IsInRange(int32_t fileIndex, int64_t localIdentifier) const
{
    // A reference to a local identifier beyond the range must not land on identifiers that
    // the counter hands out later, so only slots inside it count.
    return m_RangeFile != -1 && fileIndex == m_RangeFile && localIdentifier >= 0 &&
           localIdentifier <= (int64_t(m_RangeEnd) - m_RangeStart) / 2;
}

int32_t InstanceIDRemapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (const int32_t known = FindInstanceID(identifier))
        return known;
    m_HighestInstanceID += 2;
    m_ToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_ToSerialized.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

int32_t InstanceIDRemapper::FindInstanceID(const SerializedObjectIdentifier& identifier) const
{
    if (IsInRange(identifier.serializedFileIndex, identifier.localIdentifierInFile))
        return int32_t(m_RangeStart + 2 * identifier.localIdentifierInFile);
    const auto found = m_ToInstanceID.find(identifier);
    return found != m_ToInstanceID.end() ? found->second : 0;
}

bool InstanceIDRemapper::InstanceIDToSerializedObjectIdentifier(int32_t instanceID,
                                                                SerializedObjectIdentifier& identifier) const
{
    if (m_RangeFile != -1 && instanceID >= m_RangeStart && instanceID <= m_RangeEnd)
    {
        identifier = {m_RangeFile, (int64_t(instanceID) - m_RangeStart) / 2};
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
    auto first = m_ToInstanceID.lower_bound({fileIndex, std::numeric_limits<int64_t>::min()});
    auto last = first;
    while (last != m_ToInstanceID.end() && last->first.serializedFileIndex == fileIndex)
    {
        removed.push_back(last->second);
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
    const int64_t start = int64_t(m_HighestInstanceID) + 2;
    if (highestLocal < 0 || highestLocal > (int64_t(std::numeric_limits<int32_t>::max()) - start) / 2)
        return false;
    m_RangeStart = int32_t(start);
    m_RangeEnd = int32_t(start + 2 * highestLocal);
    m_RangeFile = fileIndex;
    m_HighestInstanceID = m_RangeEnd;
    return true;
}

void InstanceIDRemapper::ClearRange()
{
    m_RangeStart = 0;
    m_RangeEnd = 0;
    m_RangeFile = -1;
}
