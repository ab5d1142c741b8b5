#pragma once
// The only writer of a command buffer's stream: each call appends one command in the layout of
// RenderCommandRecords.h. Objects are named by instance identifier (0 for none), property names
// by their identifiers. Main thread only.
#include <cstdint>

#include "Runtime/Camera/CommandBuffers/RenderCommandRecords.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class RenderingCommandBuffer;
class ShaderPropertySheet;

// A reference to a texture object, to a built-in texture of the camera's frame, or to a
// temporary the buffer holds under a name.
RenderTargetRef RenderTargetByInstanceID(int32_t instanceID);
RenderTargetRef RenderTargetByBuiltinType(BuiltinTextureType type);
RenderTargetRef RenderTargetByTemporaryName(int32_t name);

class CommandBufferRecorder
{
public:
    explicit CommandBufferRecorder(RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

    void DrawRenderer(int32_t renderer, int32_t material, int32_t subMeshIndex, int32_t pass);
    // The properties, when given, travel in the stream in their flat form.
    void DrawMesh(int32_t mesh, const Matrix4x4f& matrix, int32_t material, int32_t subMeshIndex, int32_t pass,
                  const ShaderPropertySheet* properties);
    void DrawProcedural(const Matrix4x4f& matrix, int32_t material, int32_t pass, int32_t topology,
                        int32_t vertexCount, int32_t instanceCount, const ShaderPropertySheet* properties);
    void DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t material, int32_t pass, int32_t topology,
                                int32_t computeBuffer, int32_t argumentOffset, const ShaderPropertySheet* properties);
    void SetRenderTarget(const RenderTargetRef& target, int32_t mipLevel = 0, int32_t cubeFace = -1);
    // Up to eight colour targets; more are not recorded.
    void SetRenderTargetMulti(const RenderTargetRef* colors, int32_t colorCount, const RenderTargetRef& depth,
                              int32_t mipLevel = 0, int32_t cubeFace = -1);
    // Without a material the copy blit.
    void Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t material = 0,
              int32_t pass = kCommandBufferAllPasses);
    void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    void GetTemporaryTexture(int32_t name, int32_t width, int32_t height, int32_t depthFormat, int32_t filterMode,
                             int32_t format, int32_t readWrite, int32_t antiAliasing);
    void ReleaseTemporaryTexture(int32_t name);
    void SetGlobalFloat(int32_t name, float value);
    void SetGlobalVector(int32_t name, const float value[4]);
    void SetGlobalMatrix(int32_t name, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t name, const RenderTargetRef& texture);
    void SetShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode);
    void IssuePluginEvent(PluginEventCallback callback, int32_t eventID);

private:
    template <class Record>
    void Append(RenderCommandType kind, const Record& record, const ShaderPropertySheet* properties = nullptr);

    RenderingCommandBuffer& m_Buffer;
};
