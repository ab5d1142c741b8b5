#pragma once
// The engine's full-screen draws and a camera's image filters. Graphics::Blit copies a texture
// into a render target (or the current screen into a render texture); BlitWithMaterial draws a
// material's passes as a full-screen quad with the source as "_MainTex". ImageFilters runs the
// camera's filters, after the opaque geometry and at the end, through a ping-pong of pooled
// "ImageEffects Temp" textures. Main thread only: the running filter's source and target are
// module state that the blit reads.
//
// Graphics::Blit with a source (or without a destination) draws "Hidden/BlitCopy"
// (GetBlitCopyMaterial, made on first use, held by identifier); without a source it grabs the
// current camera's pixel viewport (the whole active texture when the camera renders elsewhere), cut
// to the destination's size. Graphics::BlitWithMaterial binds the destination when asked (or the
// active target is multisampled or a random-write target is bound), sets "_MainTex", draws every
// pass (-1) or one as the full-screen quad under the full-screen projection and puts the matrices
// back; a pass outside the count logs "Invalid pass number ...". ImageFilters keeps the
// after-opaque and final groups in component order (Camera::AddImageFilter / RemoveImageFilter
// forward to them: a script behaviour with OnRenderImage joins its camera's filters while it is in
// the update lists); Prepare takes the two "ImageEffects Temp" textures (GetImageEffectsTemp),
// once-per-run error without render textures of any size; DoRender ping-pongs each group between
// its source and one scratch texture (LDR from a to-LDR filter on), blits an empty final group with
// an intermediate, keeps depth testing against the filtered image's depth, and gives the
// temporaries back after the final group. A destination that cannot be made is not drawn into.
// MaterialPasses.h: the pass selection (-1 all, else one) the blits and command buffers share.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

namespace Kolvi
{
class Component;
}
class Material;
struct RenderSurfaceBase;
class RenderTexture;
class Texture;

using ImageFilterCallback = void (*)(Kolvi::Component* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Kolvi::Component* component = nullptr;
    ImageFilterCallback callback = nullptr;
    // The filter turns an HDR image into an LDR one.
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

// A pooled texture named "ImageEffects Temp": the camera's size (halved where asked), depth
// format 2 with depth, the device's default HDR or default format, its texel height made positive.
RenderTexture* GetImageEffectsTemp(bool withDepth, bool hdr, int32_t antiAliasing, bool halfWidth = false,
                                   bool halfHeight = false);

class ImageFilters
{
public:
    // Inserted after the last filter of its group whose component does not come later on its
    // game object.
    void AddImageFilter(const ImageFilter& filter);
    // Every filter of either group with the filter's component and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaqueFilters.empty(); }
    bool HasFinalFilters() const { return !m_FinalFilters.empty(); }

    // Before the camera renders: the two temporaries when there are filters (or when forced).
    void Prepare(bool force, bool hdr, int32_t antiAliasing);
    // An LDR temporary in place of the texture, which goes back to the pool; none for none.
    RenderTexture* ReplaceTempWithLDR(RenderTexture* texture);
    // The texture back to the pool, forgotten here and in the caller's variable.
    void ReleaseTemp(RenderTexture*& texture);
    // The texture the first filter of a group reads.
    RenderTexture* GetGroupSource(bool afterOpaque, bool usesIntermediate, bool keep) const;
    // Runs one group into the target (none: the back buffer).
    void DoRender(RenderTexture* target, bool usesIntermediate, bool afterOpaque, bool keep, bool hdr);

    // The texture the camera renders into when filters are present.
    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetSecondTemporary() const { return m_SecondTemporary; }
    // What holds the camera's image after the filters (none: the back buffer).
    RenderTexture* GetLastTarget() const { return m_LastTarget; }

private:
    dynamic_array<ImageFilter> m_AfterOpaqueFilters{kMemRenderer};
    dynamic_array<ImageFilter> m_FinalFilters{kMemRenderer};
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// The surfaces a filter or blit draws into: the texture's own (its colour with the running
// filter source's depth when it is the group's target of the same size), the back buffer's for
// none; false when the texture cannot be created.
bool GetTargetSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);

// The material of "Hidden/BlitCopy", made on first use; none (with an error) without the shader.
Material* GetBlitCopyMaterial();

namespace Graphics
{
// With a source (or without a destination) the copy material's passes into the destination;
// without a source the current camera's viewport of the screen grabbed into the destination.
void Blit(Texture* source, RenderTexture* destination);
// Pass -1 draws every pass of the active sub-shader; another pass outside the count logs and
// draws nothing.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass,
                      bool setTarget, int32_t cubeFace = -1, const Vector2f& scale = Vector2f(1.0f, 1.0f),
                      const Vector2f& offset = Vector2f(0.0f, 0.0f));
} // namespace Graphics
