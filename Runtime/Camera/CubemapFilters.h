#pragma once
// GPU filters over cube render textures for the realtime reflection probes. CubemapBlend mixes two
// cubes into a third, mip by mip and face by face; CubemapConvolve builds a blurred mip chain with
// two cubes it ping-pongs, in steps a caller can spread over frames by face mask and mip range.
// Each face of each mip is drawn as a full-target quad whose texture coordinates are the cube
// directions of the face's corners. Main thread only.
//
// CubemapBlend ("Hidden/CubeBlend": "_TexA" and "_TexB" mixed by "_value" at "_Level", every face
// of every mip at depth 1 - 2^-16) and CubemapConvolve (the blur chain ping-ponged between two
// cubes with "Hidden/CubeBlur", copies with "Hidden/CubeCopy", each face of a call 2^-16 nearer,
// the finishing copies at GetConvolutionSampleLevel); each face is a full-target quad whose texture
// coordinates are the face's corner directions (DrawCubeFace), drawn with pass 0 of a material made
// once per shader. Missing shaders: 0 or -1 without a message. The three shaders are GLSL ES 3.00
// (explicit mip levels), so an OpenGL ES 2 device draws them with the error shader.
#include <cstdint>

#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
struct ChannelAssignments;

// One filter run's draw state: the material whose pass 0 is applied, the channels applying it
// gave, and the per-draw properties handed to the device with each face.
struct CubeFaceDrawState
{
    CubeFaceDrawState() : properties(kMemTempAlloc) {}
    // Applies pass 0 of a material other than the current one.
    void SetMaterial(Material& material);

    Material* material = nullptr;
    const ChannelAssignments* channels = nullptr;
    ShaderPropertySheet properties;
};

// The first face drawn in a call is at this depth; each further face of a convolution 2^-16 nearer.
inline constexpr float kCubeFaceFirstDepth = 1.0f - 1.0f / 65536.0f;
inline constexpr float kCubeFaceDepthStep = 1.0f / 65536.0f;

// Draws the state's properties as a quad into the face (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of
// the target's mip at depth z.
void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture& target, int32_t mip, int32_t face,
                  float z);

// "_TexA" and "_TexB" mixed by t (clamped to 0..1) into every face of every mip of the
// destination: 1, or 0 without the blend shader.
int32_t CubemapBlend(RenderTexture* a, RenderTexture* b, RenderTexture* destination, float t);

// One step of the blurred mip chain of a (b the ping-pong partner) over the faces of the mask
// (bit n: face n) and the mips first..last; with finish the chain is completed. -1 when a cube or
// a shader is missing; 1 when this call completed the last step for face 5; else 0.
int32_t CubemapConvolve(RenderTexture* a, RenderTexture* b, bool skipCopy, uint32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool finish);

// The mip level of b the finishing copy into a's mip reads, for a cube as wide as given.
float GetConvolutionSampleLevel(int32_t width, int32_t mip);
