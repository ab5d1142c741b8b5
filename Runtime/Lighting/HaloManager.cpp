#include "Runtime/Lighting/HaloManager.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
HaloManager* s_HaloManager = nullptr;
}

int32_t HaloManager::AddHalo()
{
    HaloRecord record;
    record.identifier = m_Halos.empty() ? 1 : m_Halos.back().identifier + 1;
    m_Halos.push_back(record);
    return record.identifier;
}

HaloRecord* HaloManager::Find(int32_t identifier)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(),
                              [identifier](const HaloRecord& record) { return record.identifier == identifier; });
    return found == m_Halos.end() ? nullptr : &*found;
}

void HaloManager::UpdateHalo(int32_t identifier, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                             float size)
{
    HaloRecord* record = Find(identifier);
    if (!record)
        return;
    record->position = position;
    record->color = color;
    record->layerMask = layerMask;
    record->size = size;
}

void HaloManager::DeleteHalo(int32_t identifier)
{
    if (HaloRecord* record = Find(identifier))
        m_Halos.erase(m_Halos.begin() + (record - m_Halos.data()));
}

void InitializeHaloManager()
{
    if (!s_HaloManager)
        s_HaloManager = KV_NEW(HaloManager, kMemDefault);
}

void CleanupHaloManager()
{
    KV_DELETE(s_HaloManager, kMemDefault);
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}
