// The OpenGL ES device's render surfaces: their GL storage, the render targets they make up,
// multisample resolves, and reading the current target back.
//
// Render surfaces and transfers: textures or renderbuffers per surface, resolves, grabs and
// read-backs (through a single-sample copy when multisampled).
#include <algorithm>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Requests that a depth texture be sampled by comparison; it has an effect only where the GPU has
// native shadow maps.
constexpr uint32_t kRenderSurfaceShadowCompare = 1u << 3;
// A target set whose flag bit 4 is set is activated even when it is the active one.
constexpr uint32_t kRenderTargetsForceActivate = 1u << 4;
// Passed last to every framebuffer copy here: resolve, grab and read-back.
constexpr int32_t kColorBufferBits = 0;
// The draw-buffer table index of colour attachment 0.
constexpr int32_t kFirstColorReadBuffer = 3;

// Counts the halvings of the larger side down to 1, plus the base level: 256 x 64 gives 9 levels,
// and 5 x 3 gives 3 (5, 2, 1). Sides of 1 or less give one level.
int32_t FullMipChain(int32_t width, int32_t height)
{
    int32_t levels = 1;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// The cast is unchecked. It holds because the device hands out its surfaces as RenderSurfaceGLES
// records in AllocRenderSurface.
RenderSurfaceGLES& AsGLES(RenderSurfaceBase& surface)
{
    return static_cast<RenderSurfaceGLES&>(surface);
}

// The file and line logged are those of this helper, so the text alone tells which check refused.
void LogSurfaceWarning(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeWarning);
}
} // namespace

// Only obtains a record and marks its kind. Storage follows in the two platform creation methods,
// and colorSurface decides there which texture parameters are set.
RenderSurfaceBase* GfxDeviceGLES::AllocRenderSurface(bool isColor)
{
    RenderSurfaceGLES& surface = ReuseOrCreateSurface(nullptr);
    surface.colorSurface = isColor ? 1 : 0;
    return &surface;
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t renderTextureFormat)
{
    const int32_t row =
        m_Api.GetTables().RenderTextureFormatRow(renderTextureFormat, (surface.flags & kRenderSurfaceSRGB) != 0);
    // The format is remembered per texture, so a surface without a texture identifier has no
    // entry, and formats outside the table's range are not recorded.
    if (surface.textureID != 0 && renderTextureFormat >= 0 && renderTextureFormat < kRenderTextureFormatCount)
        m_RenderTextureFormats[surface.textureID] = renderTextureFormat;
    // Only a negative row, meaning no match, falls back to RGBA8. Row 0 passes through and marks
    // the surface as having no storage.
    CreateSurfaceStorage(AsGLES(surface), row < 0 ? kGLFormatRGBA8 : row);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase& surface, int32_t depthFormat)
{
    // Unlike colour, depth has no fallback format: an unmatched row leaves the surface without
    // storage, and the result is still true.
    CreateSurfaceStorage(AsGLES(surface), m_Api.GetTables().DepthFormatRow(depthFormat));
    return true;
}

// Chooses between a renderbuffer and a texture. Format and clamped sample count are written before
// the early return on size and state, so they are valid even when no GL object is made.
void GfxDeviceGLES::CreateSurfaceStorage(RenderSurfaceGLES& surface, int32_t row)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    // Format row 0 is "none": a depth format of none has no storage to render into.
    if (row <= 0)
    {
        surface.flags |= kRenderSurfaceNoStorage;
        return;
    }
    surface.format = tables.Row(row).internalFormat;
    // The inner max keeps the upper bound at 1 or more, as clamp requires. A request for 8 samples
    // on a GPU with 4 becomes 4, and 0 becomes 1.
    surface.samples = std::clamp(surface.samples, 1, std::max(caps.gles.maxSamples, 1));
    if (!m_State || (surface.flags & kRenderSurfaceNoStorage) || surface.width <= 0 || surface.height <= 0)
        return;
    if (surface.textureID == 0 || surface.samples > 1)
    {
        // Multisampled surfaces render into a renderbuffer; a resolve copies them into a texture.
        surface.renderbuffer = m_Api.CreateRenderbuffer(surface.samples, row, surface.width, surface.height);
        // Ownership is recorded here; destruction deletes only renderbuffers found in this set.
        m_OwnedRenderbuffers.insert(surface.renderbuffer);
        // A packed depth-stencil format serves both attachments from one object, so the same name
        // is stored twice and must be deleted once.
        surface.stencilRenderbuffer = tables.IsDepthStencilRow(row) ? surface.renderbuffer : 0;
        return;
    }
    const int32_t dimension = surface.dimension;
    // Its parameters are set here, past the sampling the device keeps.
    ForgetTextureSampling(surface.textureID);
    const uint32_t name = FindOrCreateTexture(surface.textureID, dimension).name;
    // The chain is sized up front, because all its levels are allocated together below.
    const int32_t mips = (surface.flags & kRenderSurfaceMipMaps) ? FullMipChain(surface.width, surface.height) : 1;
    m_Api.AllocateTextureStorage(name, dimension, row, mips, surface.width, surface.height,
                                 dimension == kTexDim3D ? surface.depth : 1);
    // The parameter calls that follow act on the texture bound to the target, so this has to come
    // first.
    m_State->BindTexture(name, dimension, 0, kSamplerTextureOwn);
    // Depth textures and colour textures of other dimensions do not get these parameters.
    if (surface.colorSurface && dimension == kTexDim2D)
    {
        TextureParamsGLES params;
        params.filter = 1;
        params.wrap = 1;
        params.hasMipmaps = mips > 1;
        m_Api.SetTextureParams(dimension, params);
    }
    // With this mode a lookup returns the result of "reference <= stored depth" instead of the
    // depth: against a stored 0.5, a reference of 0.4 passes and 0.6 fails.
    if (!surface.colorSurface && (surface.flags & kRenderSurfaceShadowCompare) && caps.hasNativeShadowMap)
    {
        const uint32_t target = TextureTargetOfDimension(dimension);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

// References go before objects: the pending mipmap entry and the framebuffers that use the surface
// are dropped first, then its texture and renderbuffer are deleted.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase& surface)
{
    RenderSurfaceGLES& record = AsGLES(surface);
    m_PendingMipmaps.Forget(&record);
    if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
    {
        framebuffers->DestroySurface(record, m_Contexts.get());
        // The device's own copy of the target must not keep pointing at the destroyed record, so
        // it is read again from the manager after the surface has left it.
        if (m_Target.color == &record || m_Target.depth == &record)
            TakeTargetFromManager();
    }
    // A texture that the device did not create stays alive.
    if (record.textureID != 0 && m_OwnedTextures.contains(record.textureID))
        DeleteTexture(record.textureID);
    // The erase tests and ends ownership in one step, so the same renderbuffer cannot be deleted
    // twice.
    if (m_OwnedRenderbuffers.erase(record.renderbuffer) != 0)
    {
        m_Api.DeleteRenderbuffer(record.renderbuffer);
        record.renderbuffer = 0;
        record.stencilRenderbuffer = 0;
    }
}

// Needs a current framebuffer manager, which both callers have checked. Only the first colour
// attachment is mirrored, and the last member tells whether there is any target at all.
void GfxDeviceGLES::TakeTargetFromManager()
{
    const RenderTargetSetGLES& active = GetCurrentFramebufferManager()->GetActiveSet();
    RenderSurfaceGLES* color = active.colorCount > 0 ? active.colors[0] : nullptr;
    m_Target = {color, active.depth, 0, color != nullptr || active.depth != nullptr};
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSet& targets)
{
    // Stored before the manager is looked up, so GetActiveRenderColorSurface answers with the
    // requested targets even when nothing could be activated.
    m_ActiveTargets = targets;
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    if (!framebuffers)
        return;
    RenderTargetSetGLES set;
    set.colorCount = uint32_t(std::clamp(targets.colorCount, 0, kMaxRenderTargetColors));
    for (uint32_t i = 0; i < set.colorCount; ++i)
    {
        set.colors[i] = static_cast<RenderSurfaceGLES*>(targets.color[i]);
        // Only "don't care" is passed on to the record; any other load action leaves the record's
        // value alone. This happens before the comparison below, so it also reaches surfaces of a
        // set that is already active.
        if (set.colors[i] && targets.colorLoadAction[i] == kRenderSurfaceDontCare)
            set.colors[i]->loadAction = kRenderSurfaceDontCare;
    }
    set.depth = static_cast<RenderSurfaceGLES*>(targets.depth);
    if (set.depth && targets.depthLoadAction == kRenderSurfaceDontCare)
        set.depth->loadAction = kRenderSurfaceDontCare;
    set.mipLevel = targets.mipLevel;
    set.face = targets.cubeFace;
    // An equal key means the same set is active already. It then returns without counting a
    // change, unless the force flag asks for the activation anyway.
    if (FramebufferKeyGLES::Of(set) == FramebufferKeyGLES::Of(framebuffers->GetActiveSet()) &&
        (targets.flags & kRenderTargetsForceActivate) == 0)
        return;
    ++m_Stats.renderTargetChanges;
    framebuffers->ActivateSet(set);
    // Reads the manager's active set, so it must follow the activation.
    TakeTargetFromManager();
}

// The caller's pointer is left unchanged; a null surface or a missing manager makes this a no-op.
void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface)
        if (FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager())
            framebuffers->MarkDiscard(AsGLES(*surface));
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!source || !destination || !source->colorSurface || !destination->colorSurface)
    {
        LogSurfaceWarning("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    RenderSurfaceGLES& from = AsGLES(*source);
    RenderSurfaceGLES& to = AsGLES(*destination);
    const NativeTextureRecord* record = m_NativeTextures.Find(to.textureID);
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    // The source must own a renderbuffer, which is where multisampled surfaces render, and the
    // destination must have a GL texture to receive the result.
    if (!record || record->name == 0 || from.renderbuffer == 0 || !framebuffers)
    {
        LogSurfaceWarning("RenderTexture: Resolving NULL buffers.");
        return;
    }
    framebuffers->ApplyPending();
    const uint32_t sourceFramebuffer = framebuffers->GetColorFramebuffer(&from);
    const uint32_t destinationFramebuffer = framebuffers->GetColorFramebuffer(&to);
    // The copied area is the overlap of both sizes, since a multisample resolve cannot scale: 256
    // x 256 into 128 x 256 copies 128 x 256.
    m_Api.CopyFramebuffer(sourceFramebuffer, kFirstColorReadBuffer, destinationFramebuffer,
                          std::min(from.width, to.width), std::min(from.height, to.height), kColorBufferBits);
}

// Copies a rectangle of the current target to the origin of the colour surface at its original
// size. The second surface is not used, so depth is not grabbed.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    if (!color || color->backBuffer || !framebuffers || width <= 0 || height <= 0)
        return;
    const NativeTextureRecord* record = m_NativeTextures.Find(color->textureID);
    if (!record || record->name == 0)
        return;
    framebuffers->ApplyPending();
    // A framebuffer copy also resolves a multisampled target on the way.
    const uint32_t destination = framebuffers->GetColorFramebuffer(&AsGLES(*color));
    m_Api.BlitFramebuffer(framebuffers->GetCurrentFramebuffer(), kFirstColorReadBuffer, destination, 0,
                          {x, y, width, height}, {0, 0, width, height}, kColorBufferBits);
}

// Describes the caller's memory as a tightly packed RGBA32 image, which takes the direct path of
// ReadbackImage. The destination must hold width * height * 4 bytes, 512 for 16 x 8, with the
// bottom row first as GL delivers it.
bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination)
{
    return ReadbackImage({kTexFormatRGBA32, width, height, width * 4, destination}, x, y, width, height, 0, 0);
}

bool GfxDeviceGLES::ReadbackImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t destinationX, int32_t destinationY)
{
    FramebufferManagerGLES* framebuffers = GetCurrentFramebufferManager();
    const int32_t pixelBytes = PixelBytesOfFormat(image.format);
    // The rows are read as RGBA32 and converted into any of these.
    const bool readable = image.format == kTexFormatAlpha8 || image.format == kTexFormatRGB24 ||
                          image.format == kTexFormatRGBA32 || image.format == kTexFormatARGB32 ||
                          image.format == kTexFormatRGBAHalf || image.format == kTexFormatRGBAFloat ||
                          image.format == kTexFormatARGBFloat;
    // Everything about the destination is checked before GL is touched: the rectangle must fit
    // inside the image and a row must hold all its pixels. A refusal leaves the image and the
    // bindings as they were.
    if (!framebuffers || image.IsEmpty() || !readable || width <= 0 || height <= 0 || destinationX < 0 ||
        destinationY < 0 || destinationX + width > image.width || destinationY + height > image.height ||
        image.rowBytes < image.width * pixelBytes)
        return false;
    framebuffers->ApplyPending();
    // Kept so that the read binding can be restored at the end; both paths below change it.
    const uint32_t savedRead = m_Api.GetFramebufferBinding(kFramebufferBindingRead);
    uint32_t readFrom = framebuffers->GetCurrentFramebuffer();

    // A multisampled target is read through a single-sample copy of itself.
    RenderTargetSetGLES current = framebuffers->GetCurrentSet();
    // A temporary record on the stack that lets the manager build a framebuffer for the copy. Its
    // renderbuffer stays 0 when the target is not multisampled, which the cleanup tests.
    RenderSurfaceGLES resolved;
    RenderSurfaceGLES* color = current.colorCount > 0 ? current.colors[0] : nullptr;
    if (color && color->samples > 1)
    {
        resolved.width = color->width;
        resolved.height = color->height;
        resolved.format = GL_RGBA8;
        resolved.renderbuffer = m_Api.CreateRenderbuffer(1, kGLFormatRGBA8, color->width, color->height);
        const uint32_t copy = framebuffers->GetColorFramebuffer(&resolved);
        m_Api.CopyFramebuffer(readFrom, kFirstColorReadBuffer, copy, color->width, color->height, kColorBufferBits);
        readFrom = copy;
    }
    m_Api.BindFramebuffer(kFramebufferBindingRead, readFrom);
    // Start of the rectangle in the image: with RGB24, rows of 48 bytes and a destination of (3,
    // 2), this is 2 * 48 + 3 * 3 = 105 bytes in.
    uint8_t* target = image.data + size_t(image.rowBytes) * size_t(destinationY) + size_t(destinationX * pixelBytes);
    // Reading straight into the image works only when GL's packed rows match its rows exactly:
    // same format, full width and no padding.
    if (image.format == kTexFormatRGBA32 && width == image.width && image.rowBytes == width * 4)
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, target);
    else
    {
        // Rows of another length or another format go through RGBA rows of the rectangle's width.
        std::vector<uint8_t> scratch(size_t(width) * size_t(height) * 4);
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        // Each row is converted separately because the source advances by width * 4 bytes and the
        // destination by the image's own row size.
        for (int32_t row = 0; row < height; ++row)
            ConvertFromRGBA32(image.format, scratch.data() + size_t(row) * size_t(width) * 4,
                              target + size_t(row) * size_t(image.rowBytes), size_t(width));
    }
    // The saved value may be the "no name" marker, which is no framebuffer to bind, so 0 is bound
    // instead.
    m_Api.BindFramebuffer(kFramebufferBindingRead, savedRead == kGLNoName ? 0 : savedRead);
    if (resolved.renderbuffer != 0)
    {
        // The manager must let go of the record before its renderbuffer is deleted and before the
        // local variable goes out of scope.
        framebuffers->DestroySurface(resolved, nullptr);
        m_Api.DeleteRenderbuffer(resolved.renderbuffer);
    }
    return true;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    // The stored count is the caller's, not the clamped one, so the array's size is checked as
    // well.
    if (index < 0 || index >= m_ActiveTargets.colorCount || index >= kMaxRenderTargetColorSurfaces)
        return nullptr;
    return m_ActiveTargets.color[index];
}
