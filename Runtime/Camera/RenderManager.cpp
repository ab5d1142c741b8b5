#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

void RenderManager::AddCamera(Camera& camera, bool rendersToTexture)
{
    (rendersToTexture ? m_OffscreenCameras : m_OnscreenCameras).push_back(&camera);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    for (CameraList* list : {&m_OnscreenCameras, &m_OffscreenCameras})
    {
        auto found = std::find(list->begin(), list->end(), &camera);
        if (found != list->end())
            list->erase(found);
    }
    // A camera that leaves is never left behind as the current one.
    if (m_CurrentCamera == &camera)
        m_CurrentCamera = nullptr;
}

const DisplayInfo* RenderManager::GetDisplayInfo(int display) const
{
    return display >= 0 && display < kMaxDisplays ? &m_Displays[display] : nullptr;
}

void RenderManager::SetDisplayInfo(int display, const DisplayInfo& info)
{
    if (display >= 0 && display < kMaxDisplays)
        m_Displays[display] = info;
}

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}
