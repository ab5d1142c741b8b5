#include "Runtime/Lighting/FlareManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
FlareManager* s_FlareManager = nullptr;
}

int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (m_Slots[i].used)
            continue;
        m_Slots[i].used = true;
        for (auto& [camera, fades] : m_CameraFades)
            fades[i] = 0.0f;
        return int32_t(i);
    }
    m_Slots.push_back(FlareSlot());
    for (auto& [camera, fades] : m_CameraFades)
        fades.push_back(0.0f);
    return int32_t(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int32_t slot, int32_t flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (slot < 0 || size_t(slot) >= m_Slots.size())
        return;
    FlareSlot& target = m_Slots[size_t(slot)];
    target.flare = flare;
    target.position = position;
    target.directional = directional;
    target.color = color;
    target.layerMask = layerMask;
    target.ignoreLayers = ignoreLayers;
    target.brightness = brightness;
    target.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t slot)
{
    if (slot >= 0 && size_t(slot) < m_Slots.size())
        m_Slots[size_t(slot)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
    m_CameraFades[&camera].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    m_CameraFades.erase(&camera);
}

const std::vector<float>* FlareManager::GetCameraFades(const Camera& camera) const
{
    const auto found = m_CameraFades.find(&camera);
    return found == m_CameraFades.end() ? nullptr : &found->second;
}

FlareManager& GetFlareManager()
{
    if (!s_FlareManager)
        s_FlareManager = KV_NEW(FlareManager, kMemRenderer);
    return *s_FlareManager;
}

void CleanupFlareManager()
{
    KV_DELETE(s_FlareManager, kMemRenderer);
    s_FlareManager = nullptr;
}
