/*
 * Stores interface pointers by identifier and publishes the graphics interface, whose functions
 * forward to the global device-event list and to a renderer number kept here. That number is 0
 * until SetGraphicsInterfaceRenderer is called.
 */
#include "Runtime/GfxDevice/GraphicsInterfaceRegistry.h"

#include "Runtime/Core/Utilities/GlobalCallbacks.h"

namespace
{
int32_t s_InterfaceRenderer = 0;

// The device-event list of the global callbacks: at most 64 entries, a full list refuses with
// "Callback registration failed. Increase kMaxCallback.".
const GraphicsInterface kGraphicsInterface = {
    [] { return s_InterfaceRenderer; },
    [](GraphicsDeviceEventCallback callback) { GlobalCallbacks::Get().pluginDeviceEvent.Register(callback); },
    [](GraphicsDeviceEventCallback callback) { GlobalCallbacks::Get().pluginDeviceEvent.Unregister(callback); },
};
}  // namespace

void* GraphicsInterfaceRegistry::GetInterface(GraphicsInterfaceId id) const
{
    const auto found = m_Interfaces.find(id);
    return found == m_Interfaces.end() ? nullptr : found->second;
}

void GraphicsInterfaceRegistry::RegisterInterface(GraphicsInterfaceId id, void* pointer)
{
    // emplace leaves an existing entry alone, so registering the graphics interface again has no
    // effect.
    m_Interfaces.emplace(id, pointer);
}

GraphicsInterfaceRegistry& GetGraphicsInterfaceRegistry()
{
    static GraphicsInterfaceRegistry registry;
    return registry;
}

void RegisterGraphicsInterface()
{
    // The registry stores plain void pointers, hence the cast. The object itself is const, so
    // nobody may write through the pointer.
    GetGraphicsInterfaceRegistry().RegisterInterface(kGraphicsInterfaceId, const_cast<GraphicsInterface*>(&kGraphicsInterface));
}

void SetGraphicsInterfaceRenderer(int32_t renderer)
{
    s_InterfaceRenderer = renderer;
}
