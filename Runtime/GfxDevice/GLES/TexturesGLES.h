#pragma once
// The OpenGL ES device's textures and render surfaces apart from the device class itself: the
// queue of render textures whose mip maps are generated after the next target switch, the GL
// target of a texture dimension and back, and the format handling of uploads and read-backs.
//
// Textures: every level of the format table's formats uploaded; a compressed format the caps lack
// is decoded into RGBA32 through the texture module's services; immutable storage whose shape
// changes is made again (the header says why); an Alpha8 texture stored in red samples as alpha
// through its format row's swizzle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/TextureFormat.h"

class GLWrapperGLES;
class NativeTextureMap;

// Flag bit 7 of a render surface: its mip maps are generated automatically. With bit 1 (mip
// maps) both set, a colour surface is queued when it is bound as a target.
constexpr uint32_t kRenderSurfaceAutoGenerateMips = kRenderSurfaceGenerateMips;
constexpr uint32_t kRenderSurfaceAutoMipMaps = kRenderSurfaceMipMaps | kRenderSurfaceAutoGenerateMips;

// Render textures rendered into whose mip maps are due: queued when their set is bound, made
// when the next set is bound (rendering into them has ended then) or the context is activated.
class PendingMipmapsGLES
{
public:
    void Queue(RenderSurfaceGLES* surface) { m_Surfaces.push_back(surface); }
    // Every occurrence leaves the queue; the others keep their order.
    void Forget(const RenderSurfaceGLES* surface);
    // Generates the mip maps of every queued surface in order (one whose texture is not in the
    // map is skipped) and empties the queue.
    void Generate(GLWrapperGLES& api, const NativeTextureMap& textures);
    size_t Size() const { return m_Surfaces.size(); }

private:
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};

// The GL target of a texture dimension (2, 3 or 4) and the dimension of a GL target (0 for an
// unknown one).
uint32_t TextureTargetOfDimension(int32_t dimension);
int32_t DimensionOfTextureTarget(uint32_t target);

// Bytes of one pixel of an uncompressed format the device converts (Alpha8, ARGB4444, RGB24,
// RGBA32, ARGB32, RGBA4444, and the read-back's RGBAHalf, RGBAFloat and ARGBFloat); 0 for others.
int32_t PixelBytesOfFormat(int32_t format);
// The format an uncompressed upload goes to GL in: ARGB32 goes as RGBA32, ARGB 4:4:4:4 as
// RGBA 4:4:4:4; the others as they are.
int32_t UploadFormatOf(int32_t format);
// Converts `count` pixels of ARGB32 into RGBA32 or of ARGB 4:4:4:4 into RGBA 4:4:4:4.
void ConvertForUpload(int32_t format, const uint8_t* source, uint8_t* destination, size_t count);
// Converts `count` RGBA32 pixels into the format (Alpha8, RGB24, RGBA32, ARGB32, or channels of
// 0 to 1 in RGBAHalf, RGBAFloat and ARGBFloat); false for any other.
bool ConvertFromRGBA32(int32_t format, const uint8_t* source, uint8_t* destination, size_t count);
