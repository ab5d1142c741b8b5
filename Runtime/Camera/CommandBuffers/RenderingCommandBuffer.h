#pragma once
// A recorded list of rendering commands that the render loops replay at fixed camera and light
// events. The stream is written only by CommandBufferRecorder; Execute checks every record against
// the stream's used size, and a record that would run past it stops the walk like an unknown kind.
// Reference counted across threads; executed on the main thread.
//
// RenderingCommandBuffer (reference counted, label Renderer) holds a stream that only
// CommandBufferRecorder writes (RenderCommandRecords.h: kinds 0-15, their records, alignment and
// sizes). Execute saves the matrices, the active targets and the stencil permission, walks the
// stream checking every record and property block against its used size (an overrun logs "Unknown
// RenderingCommandBuffer command" like a kind of 16 or more and stops), and puts everything back
// but the global properties; messages go through the log-once service. Targets resolve by built-in
// type through the camera manager's current camera (its own target texture stands for the target it
// renders into until the render set-up keeps one; no loop table yet, so types 3-14 warn), by held
// temporary (first of a name) or by instance identifier. A touched shadow map's sampling and filter
// modes are put back, the earlier one when a second map replaces it. The device keeps no cube face
// apart from its targets, so targets come back with face -1.
#include <cstdint>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class RenderTexture;
struct PassApplyContext;

// A temporary render texture the buffer took from the pool and has not released.
struct CommandBufferTemporary
{
    int32_t name = -1;
    RenderTexture* texture = nullptr;
};

class RenderingCommandBuffer final : public ThreadSharedObject
{
public:
    // Buffers are made with KV_NEW under this label and released under it.
    static constexpr MemoryLabel kLabel = kMemRenderer;

    explicit RenderingCommandBuffer(std::string name);
    // The stream (same capacity, the used bytes), the held temporaries and the name; count 1.
    explicit RenderingCommandBuffer(const RenderingCommandBuffer& source);

    void ReleaseReference() { Release(kLabel); }

    // Replays the stream against the pass context. Matrices, render targets, the stencil
    // permission and a touched shadow map are put back afterwards; global properties stay.
    void Execute(PassApplyContext& context);
    // Every held temporary back to the pool, in table order; the table is left empty.
    void ReleaseTemporaries();

    const std::string& GetName() const { return m_Name; }
    // The recorded bytes, for reading only.
    const uint8_t* GetStreamData() const { return m_Stream.data(); }
    size_t GetStreamSize() const { return m_Stream.size(); }
    size_t GetStreamCapacity() const { return m_Stream.capacity(); }
    const dynamic_array<CommandBufferTemporary>& GetTemporaries() const { return m_Temporaries; }

private:
    friend class CommandBufferRecorder;
    friend class CommandBufferExecution;
    // Tests reach the stream only to damage it.
    friend class RenderingCommandBufferStreamAccess;

    ~RenderingCommandBuffer() override = default;

    dynamic_array<uint8_t, 64> m_Stream = dynamic_array<uint8_t, 64>(kMemUtility);
    dynamic_array<CommandBufferTemporary> m_Temporaries{kMemRenderer};
    std::string m_Name;
};
