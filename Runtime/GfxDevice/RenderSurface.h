#pragma once
// Render surfaces: what the device renders into. Every device allocates a record of its own type
// whose head is RenderSurfaceBase; callers above the device (the shell's surfaces, the render
// loop) only hold the head. The OpenGL ES device's record adds the renderbuffer names and the
// storage format. The device creates, updates and deallocates the records; back-buffer records
// belong to the device and are never destroyed through DeallocRenderSurface.
#include <cstdint>

// Engine texture identifiers: 0 is no texture; -1 and -2 are reserved by the texture map.
using TextureID = int32_t;

enum RenderSurfaceFlags : uint32_t
{
    kRenderSurfaceMipMaps = 1u << 1,
    kRenderSurfaceSRGB = 1u << 2,
    // On a back-buffer colour surface: the projection is inverted while it is the target.
    kRenderSurfaceInvertProjection = 1u << 3,
    // On a depth surface: the shadow-map format.
    kRenderSurfaceShadowMap = 1u << 3,
    // Render texture options A to C: A and B on the colour surface, C on the depth surface.
    kRenderSurfaceOptionB = 1u << 4,
    kRenderSurfaceOptionC = 1u << 5,
    // The surface has no API storage (placeholders, and the platform part failed to create).
    kRenderSurfaceNoStorage = 1u << 6,
    kRenderSurfaceGenerateMips = 1u << 7,
    // The single-sample copy an anti-aliased colour surface resolves into.
    kRenderSurfaceResolve = 1u << 9,
    kRenderSurfaceOptionA = 1u << 10,
};

enum RenderSurfaceDimension : int32_t
{
    kRenderSurfaceDimension2D = 2,
    kRenderSurfaceDimension3D = 3,
    kRenderSurfaceDimensionCube = 4,
};

// Load actions the render-target code records.
enum RenderSurfaceLoadAction : uint8_t
{
    kRenderSurfaceLoad = 0,
    kRenderSurfaceDontCare = 2,
};

struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Volume slices; 1 for two-dimensional and depth surfaces.
    int32_t depth = 1;
    int32_t samples = 1;
    uint32_t flags = 0;
    int32_t dimension = kRenderSurfaceDimension2D;
    uint8_t loadAction = kRenderSurfaceLoad;
    uint8_t invalidateRequested = 0;
    // 1 colour, 0 depth.
    uint8_t colorSurface = 1;
    // 1 for the device's own back-buffer records.
    uint8_t backBuffer = 0;
    // The store action of the next activation (render textures reset it after handing it on).
    uint8_t storeAction = 0;
};

// The OpenGL ES device's surface record.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    // The colour or depth renderbuffer; 0 when the surface is a texture (or has no storage).
    uint32_t renderbuffer = 0;
    // The GL internal format of the storage (for example GL_RGBA8, GL_DEPTH24_STENCIL8).
    uint32_t format = 0;
    // The stencil renderbuffer; the depth renderbuffer itself for a packed depth-stencil format.
    uint32_t stencilRenderbuffer = 0;
};

// Whether a surface is there and has storage to render into.
inline bool HasStorage(const RenderSurfaceGLES* surface)
{
    return surface && (surface->flags & kRenderSurfaceNoStorage) == 0;
}

// The size and sample count the shell gives a surface.
struct RenderSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t samples;
};

constexpr int kMaxRenderTargetColorSurfaces = 8;

// The surfaces SetRenderTargets makes active: up to eight colour surfaces and a depth surface,
// the mip level and cube face rendered into, and the load and store actions.
struct RenderTargetSet
{
    RenderSurfaceBase* color[kMaxRenderTargetColorSurfaces] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    // -1 for a surface that is not a cube.
    int32_t cubeFace = -1;
    uint8_t colorLoadAction[kMaxRenderTargetColorSurfaces] = {};
    uint8_t colorStoreAction[kMaxRenderTargetColorSurfaces] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
    uint32_t flags = 0;
};
