#pragma once
// What native rendering plugins reach the engine through: a registry of interfaces keyed by
// 128-bit identifiers, and the graphics interface published in it (the renderer in use and
// registration of device-event callbacks). Main thread only; no locks.
#include <cstdint>
#include <map>
#include <utility>

struct GraphicsInterfaceId
{
    uint64_t high;
    uint64_t low;
    auto operator<=>(const GraphicsInterfaceId&) const = default;
};

// The graphics interface's identifier.
constexpr GraphicsInterfaceId kGraphicsInterfaceId{0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

using GraphicsDeviceEventCallback = void (*)(int32_t event);

// The graphics interface: three functions.
struct GraphicsInterface
{
    // The renderer kind of the last device initialisation event.
    int32_t (*getRenderer)();
    void (*registerDeviceEventCallback)(GraphicsDeviceEventCallback callback);
    void (*unregisterDeviceEventCallback)(GraphicsDeviceEventCallback callback);
};

class GraphicsInterfaceRegistry
{
public:
    // Null when nothing is registered under the identifier.
    void* GetInterface(GraphicsInterfaceId id) const;
    // An identifier already registered keeps its first pointer.
    void RegisterInterface(GraphicsInterfaceId id, void* pointer);

private:
    std::map<GraphicsInterfaceId, void*> m_Interfaces;
};

GraphicsInterfaceRegistry& GetGraphicsInterfaceRegistry();
// Publishes the graphics interface in the registry.
void RegisterGraphicsInterface();
// Remembers the renderer kind of a device event for the graphics interface's getRenderer.
void SetGraphicsInterfaceRenderer(int32_t renderer);
