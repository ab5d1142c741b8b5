#include "Runtime/Navigation/NavMeshAreas.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

void NavMeshAreas::Reset()
{
    Super::Reset();
    for (NavMeshAreaData& area : m_Areas)
        area.cost = 1.0f;
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
}

float NavMeshAreas::GetAreaCost(uint32_t index) const
{
    if (index >= kAreaCount)
    {
        LogMessage("Index out of bounds", 0, nullptr, 0, kLogModeError, GetInstanceID());
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshAreas::SetArea(uint32_t index, const char* name, float cost)
{
    if (index >= kAreaCount)
        return;
    m_Areas[index].name = name;
    m_Areas[index].cost = cost;
}

namespace
{
// False when a checked or JSON read found no stored list: then the areas keep their values.
template <class TransferFunction>
bool ReadTheAreas(TransferFunction& transfer, std::vector<NavMeshAreaData>& list)
{
    transfer.Transfer(list, "areas", 0x800);
    if constexpr (requires { transfer.DidReadLastField(); })
        return transfer.DidReadLastField();
    else
        return true;
}
} // namespace

template <class TransferFunction>
void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Every kind goes through one list, so a stored list of any length reads and only its
    // first 32 entries land.
    std::vector<NavMeshAreaData> list(std::begin(m_Areas), std::end(m_Areas));
    if constexpr (TransferFunction::kIsReading)
    {
        if (ReadTheAreas(transfer, list))
            std::copy_n(list.begin(), std::min<size_t>(list.size(), kAreaCount), m_Areas);
    }
    else
        transfer.Transfer(list, "areas", 0x800);
    // Older files call area 0 "Default".
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}
KV_IMPLEMENT_OBJECT_TRANSFER(NavMeshAreas)

NavMeshAreas* GetNavMeshAreas()
{
    return dynamic_cast<NavMeshAreas*>(GetManagerAt(kNavMeshAreasSlot));
}
