#pragma once
// How one parameter of a pass-through operation crosses the ring (GfxCommands.h): the client
// writes each argument as one piece, the worker reads them back in the same order, and either
// side puts the real device's objects in place of the client's proxies before calling it.
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

template <class T>
void WriteGfxArgument(GfxCommandWriter& writer, const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        writer.Pointer(value);
    else if constexpr (std::is_same_v<T, bool>)
        writer.Value(uint32_t(value));
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        writer.AlignedValue(uint64_t(value));
    else
        writer.Value(value);
}

// A structure is read in place (matrices cross with most draws), valid until the reads are
// published: the device keeps its own copy.
template <class T>
using GfxReadArgument = std::conditional_t<std::is_class_v<T>, const T&, T>;

template <class T>
GfxReadArgument<T> ReadGfxArgument(GfxCommandReader& reader)
{
    if constexpr (std::is_pointer_v<T>)
        return reader.Pointer<std::remove_pointer_t<T>>();
    else if constexpr (std::is_same_v<T, bool>)
        return reader.Value<uint32_t>() != 0;
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        return T(reader.AlignedValue<uint64_t>());
    else if constexpr (std::is_class_v<T>)
    {
        static_assert(alignof(T) <= 4, "pieces are 4-aligned");
        static const T kNone{};
        const void* piece = reader.Take(sizeof(T));
        return piece ? *static_cast<const T*>(piece) : kNone;
    }
    else
        return reader.Value<T>();
}

// The value the real device takes for an argument the client was given.
template <class T>
const T& GfxRealArgument(const T& value)
{
    return value;
}
inline RenderSurfaceBase* GfxRealArgument(RenderSurfaceBase* surface)
{
    return RealSurface(surface);
}
inline const DeviceBlendState* GfxRealArgument(const DeviceBlendState* state)
{
    return RealState(state);
}
inline const DeviceDepthState* GfxRealArgument(const DeviceDepthState* state)
{
    return RealState(state);
}
inline const DeviceStencilState* GfxRealArgument(const DeviceStencilState* state)
{
    return RealState(state);
}

// Reads the operation's arguments off the ring and calls it on the real device.
template <bool Published, class Device, class... Parameters>
void ReplayGfxOperation(GfxCommandReader& reader, Device& device, void (GfxDevice::*operation)(Parameters...))
{
    // Braced, so the pieces are read in their order.
    const std::tuple<GfxReadArgument<std::decay_t<Parameters>>...> arguments{
        ReadGfxArgument<std::decay_t<Parameters>>(reader)...};
    std::apply([&](const auto&... values) { (device.*operation)(GfxRealArgument(values)...); }, arguments);
    if constexpr (Published)
        reader.Publish();
}
