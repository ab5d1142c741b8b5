/*
 * Records the state callers set and keeps buffer contents in vectors, without drawing. A raster
 * state is kept as requested and the current one is derived from it, so a changed cull override
 * can be applied again. World and view changes only mark their product stale; the getter
 * multiplies when asked. A buffer is registered on creation, gets its storage from UpdateBuffer,
 * and must have it before BeginBufferWrite can return a pointer into it.
 */
#include "Runtime/GfxDevice/Null/GfxDeviceNull.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Nothing is drawn, so a size limit is only a bound on what callers allocate around it.
constexpr int32_t kNullMaxTextureSize = 8192;

// A buffer in plain memory.
template <class Base>
struct NullBuffer final : Base
{
    // Its length matches the base's size field once UpdateBuffer has run; BeginBufferWrite checks
    // its range against that field.
    std::vector<uint8_t> bytes;
};

// The casts are unchecked: the buffer must come from a null device's create methods, and its kind
// must match the type it was made as.
std::vector<uint8_t>& BufferBytes(GfxBuffer& buffer)
{
    if (buffer.kind == kGfxBufferIndex)
        return static_cast<NullBuffer<IndexBuffer>&>(buffer).bytes;
    return static_cast<NullBuffer<VertexBuffer>&>(buffer).bytes;
}
}  // namespace

GfxDeviceNull::GfxDeviceNull(GfxDeviceRenderer renderer) : GfxThreadableDevice(renderer) {}

GfxDeviceNull::~GfxDeviceNull()
{
    // Released here and not left to the base destructor, because virtual calls still reach this
    // class and its members still exist while this body runs.
    ReleaseDynamicVBO();
    ReleaseBaseResources();
}

bool GfxDeviceNull::Initialize()
{
    // Every format is accepted since nothing is stored; nothing the device cannot do is claimed.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global, so they are reset first; otherwise values set earlier would
    // remain in the fields not filled below.
    caps = GraphicsCaps();
    caps.rendererName = "Null device";
    caps.vendorName = "Kolvi";
    caps.versionString = "Null 1.0";
    caps.maxTextureSize = kNullMaxTextureSize;
    caps.maxCubemapSize = kNullMaxTextureSize;
    caps.maxRenderTextureSize = kNullMaxTextureSize;
    caps.hasRenderToTexture = true;
    std::fill(std::begin(caps.textureFormatSupported), std::end(caps.textureFormatSupported), true);
    std::fill(std::begin(caps.renderTextureFormatSupported), std::end(caps.renderTextureFormatSupported), true);
    return true;
}

void GfxDeviceNull::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    // Before any raster state has been requested there is nothing to redo; the first
    // SetRasterState picks up the stored mode.
    if (m_RequestedRasterState)
        SetRasterState(m_RequestedRasterState);
}

void GfxDeviceNull::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
}

void GfxDeviceNull::SetRasterState(const DeviceRasterState* state)
{
    // Null keeps the earlier request and derives it again with the present biases and cull mode.
    // Starting from the requested state, not the current one, keeps overrides from piling up.
    if (state)
        m_RequestedRasterState = state;
    if (m_RequestedRasterState)
        m_CurrentRasterState = m_RasterStates.Find(ApplyRasterOverrides(
            m_RequestedRasterState->sourceState, GetGlobalDepthBias(), GetGlobalSlopeDepthBias(), m_ForceCullMode));
}

void GfxDeviceNull::SetScissorRect(const GfxRect& rect)
{
    m_ScissorEnabled = true;
    m_ScissorRect = rect;
}

void GfxDeviceNull::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_WorldViewStale = true;
}

void GfxDeviceNull::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldViewStale = true;
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
}

void GfxDeviceNull::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    // The adjustment works in place on the copy, so GetProjectionMatrix still returns exactly what
    // the caller set.
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, GetGraphicsCaps().usesOpenGLDepthRange,
                                    GetInvertProjectionMatrix());
    WriteViewProjectionBuiltins(m_ViewMatrix, m_DeviceProjectionMatrix);
}

const Matrix4x4f& GfxDeviceNull::GetWorldViewMatrix() const
{
    // The flag starts false because the initial identity matrices already have the identity as
    // their product.
    if (m_WorldViewStale)
    {
        MultiplyMatrices4x4(m_ViewMatrix, m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewStale = false;
    }
    return m_WorldViewMatrix;
}

void GfxDeviceNull::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    // The arrays need an entry for each of the six stages; a stage lacking its program or
    // parameters is skipped.
    for (int32_t stage = 0; stage < 6; ++stage)
        if (programs[stage] && parameters[stage])
            programs[stage]->ApplyGpuProgram(*parameters[stage], values[stage]);
}

VertexBuffer* GfxDeviceNull::CreateVertexBuffer()
{
    auto* buffer = new NullBuffer<VertexBuffer>();
    RegisterBuffer(*buffer);
    return buffer;
}

IndexBuffer* GfxDeviceNull::CreateIndexBuffer()
{
    auto* buffer = new NullBuffer<IndexBuffer>();
    RegisterBuffer(*buffer);
    return buffer;
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, GfxBufferUsage, int32_t, uint32_t size, const void* data)
{
    if (!buffer)
        return;
    std::vector<uint8_t>& bytes = BufferBytes(*buffer);
    // The old contents are replaced whole, and null data leaves size zero bytes. This may move the
    // storage, so pointers from an earlier BeginBufferWrite must not be used afterwards.
    bytes.assign(size, 0);
    if (data)
        std::copy_n(static_cast<const uint8_t*>(data), size, bytes.begin());
    buffer->size = size;
}

const std::vector<uint8_t>& GfxDeviceNull::GetBufferBytes(const GfxBuffer& buffer)
{
    return BufferBytes(const_cast<GfxBuffer&>(buffer));
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    // The sum is made in 64 bits, since offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
    // bits and pass. A range ending exactly at the buffer's size is allowed.
    if (!buffer || uint64_t(offset) + size > buffer->size)
        return nullptr;
    return BufferBytes(*buffer).data() + offset;
}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    // Unregistering takes the buffer by reference, so it has to come before the delete.
    UnregisterBuffer(*buffer);
    delete buffer;
}

VertexDeclaration* GfxDeviceNull::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int32_t index) const
{
    // The last test bounds the index by the array itself, whatever count the caller stored in the
    // target set.
    if (index < 0 || index >= m_ActiveTargets.colorCount || index >= kMaxRenderTargetColorSurfaces)
        return nullptr;
    return m_ActiveTargets.color[index];
}

std::unique_ptr<DynamicVBO> GfxDeviceNull::CreateDynamicVBO()
{
    const DynamicVBOFactory factory = GetDynamicVBOFactory();
    // The dynamic buffer is built over this device, which is why the destructor releases it first.
    return factory ? factory(*this, 2, 1048576, 65536) : nullptr;
}
