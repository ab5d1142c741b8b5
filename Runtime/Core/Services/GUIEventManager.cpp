#include "Runtime/Core/Services/GUIEventManager.h"

#include "Runtime/Core/Utilities/RuntimeStatic.h"

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == kInputEventEmpty || event.type == kInputEventNotQueued)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

InputEvent* GUIEventManager::FindLatestForDisplay(int32_t displayIndex)
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == displayIndex)
            return &*it;
    }
    return nullptr;
}

namespace
{
constinit RuntimeStatic<GUIEventManager> g_GUIEventManager(kMemInput);
[[maybe_unused]] const bool g_GUIEventManagerListed =
    (g_GUIEventManager.Initialize("GUIEventManager", "", kRuntimeStaticConstructAtInitialize, 0), true);
} // namespace

GUIEventManager& GetGUIEventManager()
{
    return *g_GUIEventManager.Get();
}
