#pragma once
// The command buffers attached to an owner's events: a camera has 23 camera events, a light's
// shared data 4 light events. Each list holds one reference on each buffer in it; the render loops
// execute one event's list at a time. Main thread only.
//
// N lists holding one reference per buffer (create, copy with new buffers, add, remove, remove all,
// destroy, execute an event, release all temporaries); a Camera owns 23 (GetCommandBuffers),
// dropped when it goes.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

class RenderingCommandBuffer;
struct PassApplyContext;

enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture,
    kCameraEventBeforeDepthNormalsTexture,
    kCameraEventAfterDepthNormalsTexture,
    kCameraEventBeforeGBuffer,
    kCameraEventAfterGBuffer,
    kCameraEventBeforeLighting,
    kCameraEventAfterLighting,
    kCameraEventBeforeFinalPass,
    kCameraEventAfterFinalPass,
    kCameraEventBeforeForwardOpaque,
    kCameraEventAfterForwardOpaque,
    kCameraEventBeforeImageEffectsOpaque,
    kCameraEventAfterImageEffectsOpaque,
    kCameraEventBeforeSkybox,
    kCameraEventAfterSkybox,
    kCameraEventBeforeForwardAlpha,
    kCameraEventAfterForwardAlpha,
    kCameraEventBeforeImageEffects,
    kCameraEventAfterImageEffects,
    kCameraEventAfterEverything,
    kCameraEventBeforeReflections,
    kCameraEventAfterReflections,
    kCameraEventCount,
};

enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap,
    kLightEventBeforeScreenspaceMask,
    kLightEventAfterScreenspaceMask,
    kLightEventCount,
};

class CommandBufferEventLists
{
public:
    using BufferList = dynamic_array<RenderingCommandBuffer*>;

    // N empty lists.
    void Create(int32_t eventCount);
    // The source's lists with a new copy of each of its buffers.
    void Copy(const CommandBufferEventLists& source);
    // Every list drops its references and is left empty.
    void RemoveAll();
    // Frees the lists without touching the buffers (RemoveAll has run first).
    void Destroy();

    // Appends the buffer to the event's list with a reference; ignored for an event out of range.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer& buffer);
    // Every entry of the buffer in the event's list, with its reference.
    void RemoveCommandBuffer(int32_t event, const RenderingCommandBuffer& buffer);
    // The event's whole list.
    void RemoveCommandBuffers(int32_t event);

    // Every buffer of the event's list, first to last.
    void ExecuteEvent(int32_t event, PassApplyContext& context);
    // Returns every buffer's temporaries to the pool.
    void ReleaseAllTemporaries();

    int32_t GetEventCount() const { return int32_t(m_Lists.size()); }
    // Empty for an event out of range.
    const BufferList& GetCommandBuffers(int32_t event) const;

private:
    BufferList* ListFor(int32_t event);

    dynamic_array<BufferList> m_Lists{kMemDynamicArray};
};
