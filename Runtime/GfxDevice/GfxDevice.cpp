/*
 * Supplies the shared half of a rendering device: default bodies that a derived device overrides,
 * and bookkeeping that calls back into the device through virtual functions. Setters mostly store
 * into members or the built-in value block, which draws use later. Surfaces, default vertex
 * buffers and the dynamic vertex buffer are obtained from device hooks, while their records and
 * pointers stay here. Teardown is split in two: a device calls ReleaseBaseResources while its
 * overrides still work, and the base destructor frees what needs no override. Identifiers and
 * creation serials come from process-wide atomics, the other state belongs to one device.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"

namespace
{
// Steady clock, so a change of the system time cannot distort a measured span. The start point is
// arbitrary; only differences between two calls mean anything.
double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Surface records are allocated with this alignment, so each matching operator delete has to pass
// it too; the plain form would be undefined behaviour.
constexpr std::align_val_t kRenderSurfaceAlignment{16};

std::atomic<ComputeBufferID> g_ComputeBufferIDs{0};

// False, with the message, for an index outside 0 to 7.
bool IsRandomWriteTargetIndexValid(int32_t index)
{
    // The cast turns a negative index into a huge value (-1 becomes 4294967295), so one comparison
    // rejects both ends of the range.
    if (uint32_t(index) < uint32_t(kMaxRandomWriteTargets))
        return true;
    KV_LOG_WARNING("Random write target index out of bounds");
    return false;
}
}  // namespace

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t colorBytesPerPixel,
                                     int32_t depthBytesPerPixel, int32_t stencilBytesPerPixel, int32_t sampleCount)
{
    screenWidth = width;
    screenHeight = height;
    if (colorBytesPerPixel >= 0)
        colorBytes = colorBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        depthBytes = depthBytesPerPixel;
    if (stencilBytesPerPixel >= 0)
        stencilBytes = stencilBytesPerPixel;
    if (sampleCount >= 0)
        samples = sampleCount;
    // Colour is counted once per pixel, depth and stencil once per sample, and a sample count of 0
    // counts as 1. With 4 bytes each and 4 samples a pixel takes 4 + 4 * (4 + 4) = 36 bytes; the
    // defaults give 12, so 64 x 64 pixels take 49152.
    const int64_t perPixel = colorBytes + int64_t(samples > 1 ? samples : 1) * (depthBytes + stencilBytes);
    screenBytes = int32_t(int64_t(screenWidth) * screenHeight * perPixel);
}

void GfxDeviceStats::ResetCounters()
{
    // Starts from a default record and carries over the fields to keep, so a counter added to the
    // struct is zeroed without a change here. A new screen or timing field must be added to this
    // list, or it is lost at each reset.
    GfxDeviceStats fresh;
    fresh.screenWidth = screenWidth;
    fresh.screenHeight = screenHeight;
    fresh.colorBytes = colorBytes;
    fresh.depthBytes = depthBytes;
    fresh.stencilBytes = stencilBytes;
    fresh.samples = samples;
    fresh.screenBytes = screenBytes;
    fresh.frameStartTime = frameStartTime;
    fresh.frameTime = frameTime;
    fresh.insideFrame = insideFrame;
    *this = fresh;
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    // The reverse of ResetCounters: everything comes from the other record except the screen
    // fields, which are put back from this one. SaveStats and RestoreStats both go through here,
    // so a screen size set between them survives the restore.
    GfxDeviceStats copy = other;
    copy.screenWidth = screenWidth;
    copy.screenHeight = screenHeight;
    copy.colorBytes = colorBytes;
    copy.depthBytes = depthBytes;
    copy.stencilBytes = stencilBytes;
    copy.samples = samples;
    copy.screenBytes = screenBytes;
    *this = copy;
}

GfxDevice::GfxDevice(GfxDeviceRenderer renderer)
    : m_Renderer(renderer), m_Immediate(std::make_unique<ImmediateModeRecord>(GetGraphicsCaps().usesGenericVertexSlots))
{
    static std::atomic<uint64_t> s_LastSerial{0};
    // The increment is atomic and yields the new value, so devices made on different threads still
    // get distinct serials, starting at 1.
    m_CreationSerial = ++s_LastSerial;
}

// The order matters: jobs may still use chunks of the dynamic vertex buffer, so they are ended
// before it is destroyed. Virtual calls made here reach the base versions, because the derived
// part is already gone.
GfxDevice::~GfxDevice()
{
    EndGeometryJobFrame();
    m_DynamicVBO.reset();
    // Buffers can outlive the device. Unlinking them all leaves none pointing at list heads that
    // are about to disappear.
    for (GfxListElement& list : m_BufferLists)
        while (list.IsLinked())
            list.next->Unlink();
    // Freed directly, because DeallocRenderSurface refuses records marked as back buffer.
    for (RenderSurfaceBase* record : {m_BackBufferColor, m_BackBufferDepth})
        if (record)
            ::operator delete(record, kRenderSurfaceAlignment);
}

// Must run from the derived destructor: by the time the base destructor runs, DeleteBuffer would
// resolve to the empty base version and the buffers would leak. Clearing the pointers makes a
// second call harmless and lets GetDefaultVertexBuffer create them anew.
void GfxDevice::ReleaseBaseResources()
{
    for (VertexBuffer*& buffer : m_DefaultVertexBuffers)
    {
        DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

void GfxDevice::InvalidateState()
{
    m_InvertCulling = false;
    m_ForceCullMode = -1;
    m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeforePluginCallback()
{
    InvalidateState();
}

void GfxDevice::AfterPluginCallback()
{
    InvalidateState();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // Negating is its own inverse, so without this early return a repeated call with the same
    // value would undo the flip.
    if (invert == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = invert;
    m_BuiltinValues.vectors[kBuiltinVectorProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

GfxRasterState ApplyRasterOverrides(GfxRasterState requested, float globalDepthBias, float globalSlopeDepthBias,
                                    int32_t forcedCullMode)
{
    if (globalDepthBias != 0.0f || globalSlopeDepthBias != 0.0f)
    {
        // The sum is truncated towards zero: a requested bias of 1 with a global bias of 0.5 gives
        // 1. The enclosing test also spares the integer a trip through float, which is exact only
        // up to 2^24, when there is no bias to add.
        requested.depthBias = int32_t(float(requested.depthBias) + globalDepthBias);
        requested.slopeScaledDepthBias += globalSlopeDepthBias;
    }
    if (forcedCullMode != kCullUnknown)
        requested.cullMode = forcedCullMode;
    return requested;
}

// The winding flag is combined with the global invert-culling flag in IsFrontFaceFlipped, so a
// mirrored object drawn under inverted culling ends up with the normal front face.
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // Bit 2 marks an odd number of negative scale axes.
    SetNegativeScaleWinding((transformType & 4u) != 0);
}

void GfxDevice::WriteViewProjectionBuiltins(const Matrix4x4f& view, const Matrix4x4f& deviceProjection)
{
    m_BuiltinValues.matrices[kBuiltinMatrixView] = view;
    m_BuiltinValues.matrices[kBuiltinMatrixProjection] = deviceProjection;
    // The product applies the view first and the projection second. All three matrices are written
    // together so that the combined one always matches its two factors here.
    MultiplyMatrices4x4(deviceProjection, view, m_BuiltinValues.matrices[kBuiltinMatrixViewProjection]);
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLDepthRange, bool invertY)
{
    // Returns before the Y step as well, so invertY has no effect with the OpenGL depth range.
    if (usesOpenGLDepthRange)
        return;
    if (invertY)
        for (int column = 0; column < 4; ++column)
            matrix[column * 4 + 1] = -matrix[column * 4 + 1];
    // Elements are stored by column, so column * 4 + 2 is row 2 (clip z) and + 3 is row 3 (clip
    // w). The new z is (z + w) / 2: a point at z = -w lands on 0 and one at z = w stays at w,
    // giving 0..1 after the divide.
    for (int column = 0; column < 4; ++column)
        matrix[column * 4 + 2] = 0.5f * matrix[column * 4 + 2] + 0.5f * matrix[column * 4 + 3];
}

void GfxDevice::SetLODFadeParams(float fade)
{
    // Quantizes the fade to sixteenths: 0.3 gives floor(4.8) / 16 = 0.25. The cap at 15 keeps a
    // full fade of 1 at 0.9375 instead of reaching a seventeenth step.
    const float quantized = std::fmin(std::floor(16.0f * fade), 15.0f) / 16.0f;
    m_BuiltinValues.vectors[kBuiltinVectorLODFade] = {fade, quantized, 0.0f, 0.0f};
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const char* source, GpuProgramOutput& output)
{
    return ::CreateGpuProgram(programType, source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::UpdateBuffer(GfxBuffer*, GfxBufferUsage, int32_t, uint32_t, const void*) {}

void* GfxDevice::BeginBufferWrite(GfxBuffer*, uint32_t, uint32_t)
{
    return nullptr;
}

void GfxDevice::EndBufferWrite(GfxBuffer*, uint32_t) {}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStream*, int32_t, const DrawBuffersRange*, int32_t,
                            const VertexDeclaration*, const ChannelAssignments&)
{
}

// The stride is set even when null is returned. Growing refills the same buffer object, so
// pointers from earlier calls stay valid until ReleaseBaseResources.
VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount, uint32_t& stride)
{
    stride = 8;
    VertexBuffer*& buffer = m_DefaultVertexBuffers[kind == 0 ? 0 : 1];
    if (!buffer)
        buffer = CreateVertexBuffer();
    if (!buffer)
        return nullptr;
    uint32_t count = std::max(vertexCount, 1u);
    if (buffer->size >= 8 * count)
        return buffer;
    // Rounding up limits how often the buffer is refilled: a request for 100 vertices makes 128
    // (1024 bytes), later requests up to 128 reuse them, and 129 grows it to 256.
    count = std::bit_ceil(count);
    const uint32_t words[2] = {kind == 0 ? 0xFFFFFFFFu : 0x00FF0000u, kind == 0 ? 0u : 0x000000FFu};
    std::vector<uint32_t> vertices(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        vertices[i * 2] = words[0];
        vertices[i * 2 + 1] = words[1];
    }
    UpdateBuffer(buffer, kGfxBufferStatic, 1, 8 * count, vertices.data());
    return buffer;
}

void GfxDevice::RegisterBuffer(GfxBuffer& buffer)
{
    // Every kind other than index shares the second list, so CountRegisteredBuffers gives the same
    // total for all of those kinds.
    GfxListElement& list = m_BufferLists[buffer.kind == kGfxBufferIndex ? 0 : 1];
    if (&buffer != &list)
        buffer.InsertAfter(list);
}

void GfxDevice::UnregisterBuffer(GfxBuffer& buffer)
{
    buffer.Unlink();
}

size_t GfxDevice::CountRegisteredBuffers(GfxBufferKind kind) const
{
    const GfxListElement& list = m_BufferLists[kind == kGfxBufferIndex ? 0 : 1];
    size_t count = 0;
    // The list is circular through its head, so the walk ends on coming back to it, and an empty
    // list counts 0. The cost grows with the number of buffers.
    for (const GfxListElement* element = list.next; element != &list; element = element->next)
        ++count;
    return count;
}

namespace
{
std::atomic<DynamicVBOFactory> g_DynamicVBOFactory{nullptr};
}  // namespace

void SetDynamicVBOFactory(DynamicVBOFactory factory)
{
    g_DynamicVBOFactory.store(factory);
}

DynamicVBOFactory GetDynamicVBOFactory()
{
    return g_DynamicVBOFactory.load();
}

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    // A device whose CreateDynamicVBO gives null is asked again on each call, so callers have to
    // test the result, as EndDynamicVBOFrame does.
    if (!m_DynamicVBO)
        m_DynamicVBO = CreateDynamicVBO();
    return m_DynamicVBO.get();
}

void GfxDevice::ReleaseDynamicVBO()
{
    m_DynamicVBO.reset();
}

void GfxDevice::AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Stats.staticBatches.calls += 1;
    m_Stats.staticBatches.objects += objects;
    m_Stats.staticBatches.primitives += primitives;
    m_Stats.staticBatches.vertices += vertices;
}

void GfxDevice::AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects)
{
    m_Stats.drawCalls.calls += 1;
    m_Stats.drawCalls.objects += objects;
    m_Stats.drawCalls.primitives += primitives;
    m_Stats.drawCalls.vertices += vertices;
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.insideFrame = true;
    m_Stats.frameStartTime = NowSeconds();
}

void GfxDevice::EndFrameStats()
{
    // An end without a begin would otherwise add the time since a stale start. The flag also makes
    // a second end do nothing.
    if (!m_Stats.insideFrame)
        return;
    m_Stats.insideFrame = false;
    // Adds to the total instead of replacing it, and ResetCounters keeps the total, so it goes on
    // growing over several begin/end pairs.
    m_Stats.frameTime += float(NowSeconds() - m_Stats.frameStartTime);
}

// The size comes from the device because its record type may extend the base one. No constructor
// runs: the record is raw zeroed memory, so fields added to a surface type must be valid when all
// their bytes are zero.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool isColor)
{
    const size_t size = GetRenderSurfaceStructSize();
    void* memory = ::operator new(size, kRenderSurfaceAlignment);
    std::memset(memory, 0, size);
    auto* surface = static_cast<RenderSurfaceBase*>(memory);
    surface->samples = 1;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface && !surface->backBuffer)
        ::operator delete(surface, kRenderSurfaceAlignment);
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t depth, int32_t dimension,
                                                       int32_t colorFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    // A platform failure still returns a record, marked with the flag, so callers must check the
    // flag and not just for null. Such a record is released through DestroyRenderSurface like any
    // other.
    if (!CreateColorRenderSurfacePlatform(*surface, colorFormat))
        surface->flags |= kRenderSurfaceNoStorage;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t dimension, int32_t depthFormat,
                                                       uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = 1;
    surface->samples = samples;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    if (!CreateDepthRenderSurfacePlatform(*surface, depthFormat))
        surface->flags |= kRenderSurfaceNoStorage;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (!surface || surface->backBuffer)
        return;
    // The platform part goes first, since it needs the record that the next call frees.
    DestroyRenderSurfacePlatform(*surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

// The device keeps its own copies, so the caller still owns the records passed in. An existing
// copy is overwritten in place, which keeps pointers from GetBackBufferColorSurface and its depth
// counterpart valid; a null argument leaves that copy as it was.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const std::pair<RenderSurfaceBase*, RenderSurfaceBase**> copies[] = {{color, &m_BackBufferColor},
                                                                        {depth, &m_BackBufferDepth}};
    for (const auto& [source, record] : copies)
    {
        if (!source)
            continue;
        if (!*record)
            *record = AllocRenderSurface(source->colorSurface != 0);
        CopyRenderSurfaceDesc(**record, *source);
        (*record)->backBuffer = 1;
    }
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase& destination, const RenderSurfaceBase& source)
{
    // Copies the device's full record size, so both records must come from the same kind of
    // device. The back-buffer mark is copied too, which is why SetBackBufferColorDepthSurface sets
    // it only afterwards.
    std::memcpy(&destination, &source, GetRenderSurfaceStructSize());
}

bool GfxDevice::IsRenderTargetConfigValid(int32_t width, int32_t height) const
{
    const int32_t limit = GetGraphicsCaps().maxRenderTextureSize;
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    return ::CreateTextureID();
}

void GfxDevice::PresentFrame(RenderSurfaceBase*)
{
    PresentBackBuffer();
}

void GfxDevice::EndDynamicVBOFrame(uint64_t frameNumber)
{
    if (DynamicVBO* vbo = GetDynamicVBO())
        vbo->EndFrame(int32_t(frameNumber));
}

void GfxDevice::IssuePluginEvent(void (*callback)(int32_t eventId), int32_t eventId)
{
    if (!callback)
        return;
    // Invalidating on both sides matters: the callback cannot rely on cached state, and the
    // device's cache no longer describes the API once foreign code has changed it. A null callback
    // skips both.
    BeforePluginCallback();
    callback(eventId);
    AfterPluginCallback();
}

int32_t GfxDevice::SetActiveDisplay(int32_t)
{
    return 0;
}

void GfxDevice::SetStereoTarget(int32_t) {}

void GfxDevice::SetAsyncUploadParams(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    GetAsyncUploadManager().ScheduleAsyncCommands(*this, timeSliceMs, bufferSizeMB);
}

bool GfxDevice::AsyncResourceUpload(AsyncUploadCommand& command, uint32_t rememberedCount, int32_t bufferSizeMB)
{
    constexpr int32_t kWaitTimeSliceMs = 2;
    AsyncUploadManager& manager = GetAsyncUploadManager();
    // Blocks the caller, and completion is the only way out, so the command has to be queued
    // before this is called.
    while (!manager.IsCommandDone(command, rememberedCount))
        manager.ScheduleAsyncCommands(*this, kWaitTimeSliceMs, bufferSizeMB);
    return true;
}

void GfxDevice::PresentThroughPlatform()
{
    if (const auto present = GetGfxDevicePlatform().presentFrame)
        present(*this);
}

void GfxDevice::ReleaseShared(GfxSharedData* data)
{
    // The destructor of GfxSharedData is protected with this class as a friend, so holders outside
    // drop their reference through the device instead of deleting the data.
    if (data && data->Release())
        delete data;
}

int32_t GfxDevice::GetCurrentTargetWidth() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface ? surface->width : 0;
}

int32_t GfxDevice::GetCurrentTargetHeight() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface ? surface->height : 0;
}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t)
{
    m_NativeTextures[texture] = nativeTexture;
}

void* GfxDevice::FindRegisteredNativeTexture(TextureID texture) const
{
    // Uses find because operator[] would insert a null entry for every unknown identifier.
    const auto found = m_NativeTextures.find(texture);
    return found == m_NativeTextures.end() ? nullptr : found->second;
}

void GfxDevice::ExecuteAsync(void (*function)(void* argument), void* argument, JobFence* fence)
{
    // The wait comes first so that the function sees the finished results of the job behind the
    // fence. Despite the name, the work is complete when this returns.
    if (fence)
        SyncFence(*fence);
    function(argument);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    // Adding 1 to the old value makes the first identifier 1, keeping 0 free for "no buffer" as
    // the random write targets use it. Relaxed order is enough because only uniqueness matters.
    return g_ComputeBufferIDs.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::DestroyComputeProgram(ComputeProgram*& program)
{
    delete program;
    program = nullptr;
}

void GfxDevice::CreateComputeConstantBuffers(int32_t count, const uint32_t*, ComputeBufferID* buffers)
{
    std::fill_n(buffers, std::max(count, 0), ComputeBufferID(0));
}

void GfxDevice::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* buffers)
{
    std::fill_n(buffers, std::max(count, 0), ComputeBufferID(0));
}

void GfxDevice::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (!IsRandomWriteTargetIndexValid(index))
        return;
    // The highest index only rises until ClearRandomWriteTargets. Setting identifier 0 empties the
    // slot but does not lower it, so HasActiveRandomWriteTarget stays true.
    m_RandomWriteTargets.highestIndex = std::max(m_RandomWriteTargets.highestIndex, index);
    m_RandomWriteTargets.textures[index] = texture;
    m_RandomWriteTargets.buffers[index] = 0;
}

void GfxDevice::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    if (!IsRandomWriteTargetIndexValid(index))
        return;
    m_RandomWriteTargets.highestIndex = std::max(m_RandomWriteTargets.highestIndex, index);
    m_RandomWriteTargets.buffers[index] = buffer;
    m_RandomWriteTargets.textures[index] = 0;
}

void GfxDevice::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = RandomWriteTargets{};
}

// In a target 100 high, y = 10 with height 20 becomes y = 70 with height 20, and flipping again
// gives the original. Taking the minimum and maximum of both edges also turns a negative height
// into a positive one.
GfxRect FlipRectY(const GfxRect& rect, int32_t targetHeight)
{
    const int32_t top = targetHeight - rect.y - rect.height;
    const int32_t bottom = targetHeight - rect.y;
    GfxRect flipped = rect;
    flipped.y = std::max(0, std::min(top, bottom));
    // Measured from the clamped y, so the part below 0 is cut off and not shifted: y = 90 with
    // height 20 in a target of 100 has edges -10 and 10, giving y = 0 and height 10.
    flipped.height = std::max(0, std::max(top, bottom) - flipped.y);
    return flipped;
}
