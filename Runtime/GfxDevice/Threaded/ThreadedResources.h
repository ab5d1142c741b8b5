#pragma once
// What the threaded client hands out before the render thread has made the real object: each
// proxy holds a slot for the real device's object, which the worker fills when it executes the
// creating command and reads in every later command that names the proxy. The main thread reads
// a slot only while it owns the real device (or on an unthreaded client), and frees a proxy only
// by recording the command that deletes it.
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

// Both buffer kinds: the client's own record of the size the last update gave it, and the real
// buffer.
template <class Base>
struct ThreadedBufferOf final : Base
{
    GfxBuffer* real = nullptr;
};
using ThreadedVertexBuffer = ThreadedBufferOf<VertexBuffer>;
using ThreadedIndexBuffer = ThreadedBufferOf<IndexBuffer>;

// The real buffer behind a client buffer; null for null.
inline GfxBuffer* RealBuffer(const GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    return buffer->kind == kGfxBufferVertex ? static_cast<const ThreadedVertexBuffer*>(buffer)->real
                                            : static_cast<const ThreadedIndexBuffer*>(buffer)->real;
}

class ThreadedVertexDeclaration final : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelsLayout& channelLayout) : layout(channelLayout) {}
    VertexChannelsLayout layout;
    VertexDeclaration* real = nullptr;
};

inline const VertexDeclaration* RealDeclaration(const VertexDeclaration* declaration)
{
    return declaration ? static_cast<const ThreadedVertexDeclaration*>(declaration)->real : nullptr;
}

// Client state objects: made once per description by the client's caches, like a device's own.
template <class Head, class Description>
struct ClientDeviceState final : Head
{
    explicit ClientDeviceState(const Description& description) : Head(description) {}
    const Head* real = nullptr;
};
using ClientDeviceBlendState = ClientDeviceState<DeviceBlendState, GfxBlendState>;
using ClientDeviceDepthState = ClientDeviceState<DeviceDepthState, GfxDepthState>;
using ClientDeviceStencilState = ClientDeviceState<DeviceStencilState, GfxStencilState>;
using ClientDeviceRasterState = ClientDeviceState<DeviceRasterState, GfxRasterState>;

template <class Head>
const Head* RealState(const Head* state)
{
    return state ? static_cast<const ClientDeviceState<Head, decltype(Head::sourceState)>*>(state)->real : nullptr;
}

// The client's surface record: the description callers read, and the real device's record.
struct ClientRenderSurface final : RenderSurfaceBase
{
    RenderSurfaceBase* real = nullptr;
};

inline RenderSurfaceBase* RealSurface(const RenderSurfaceBase* surface)
{
    return surface ? static_cast<const ClientRenderSurface*>(surface)->real : nullptr;
}
