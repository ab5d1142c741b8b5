#pragma once
// A fixed GLSL program that copies a texture onto the current render target: one oversized
// triangle over the viewport (its texture coordinates run to 2 outside it, so the viewport sees
// 0 to 1), sampling "tex" at the coordinates offset and scaled by "uvOffsetAndScale". The output
// keeps the texture's alpha or writes 1, and may convert linear colour to sRGB. Each framebuffer
// manager keeps one (output with alpha); the platform layer keeps its own for the screen (opaque).
// Built from source text on the context that uses it, through the wrapper's shader objects.
//
// Blit programs: one oversized triangle per copy, written per dialect.
#include <array>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDeviceGLES;
class GLWrapperGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// The output of the copy: opaque (alpha 1) or with the texture's alpha.
enum BlitOutputGLES : int32_t
{
    kBlitOutputOpaque = 0,
    kBlitOutputWithAlpha = 1,
};

class BlitProgramGLES
{
public:
    // The shader texts at an API level; exposed so the level's dialect can be checked.
    static std::string VertexSource(int32_t level);
    static std::string FragmentSource(int32_t level, int32_t output, bool linearToSRGB);

    // Builds the program and its buffers once (nothing when it exists); true when a program
    // exists. A failed compile or link leaves a program that draws nothing useful.
    bool Create(GLWrapperGLES& api, int32_t output, bool linearToSRGB);
    // Deletes the program and both buffers (each when made) and empties the record.
    void Destroy(GLWrapperGLES& api);
    // Empties the record without GL calls (the context that held the objects is gone).
    void Forget() { *this = BlitProgramGLES(); }
    bool IsCreated() const { return m_Program != 0; }
    uint32_t GetProgram() const { return m_Program; }

    // Draws the texture over the device's current viewport, its pending target applied first;
    // the copy's states (no blending, depth, stencil or culling) stay current afterwards. False
    // (nothing drawn) without a program or when the texture is not in the device's map.
    bool Blit(GfxDeviceGLES& device, TextureID texture, const std::array<float, 4>& uvOffsetAndScale);
    bool BlitFull(GfxDeviceGLES& device, TextureID texture);
    // Copies the source rectangle of a texture of the given size into the destination rectangle
    // of the current target; the viewport and the scissor test are put back afterwards.
    bool BlitRect(GfxDeviceGLES& device, int32_t sourceWidth, int32_t sourceHeight, TextureID texture,
                  const std::array<int32_t, 4>& source, const std::array<int32_t, 4>& destination);

private:
    void TakeStates(GfxDeviceGLES& device);

    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVOffsetAndScaleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};
