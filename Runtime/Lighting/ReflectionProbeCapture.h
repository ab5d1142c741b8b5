#pragma once
// One capture record of the reflection probes manager's pool and the rendering of a probe into
// it with the manager's hidden camera: a cube probe's faces through the camera's cube render, a
// card probe's texture through an orthographic render along the card, and the convolution of the
// capture texture's mip chain. Main thread only.
#include <cstdint>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Objects/PPtr.h"

class ReflectionProbe;
class RenderTexture;

struct ReflectionProbeRenderData
{
    // The capture settings the manager finds a free record of the same kind by.
    Hash128 key{};
    bool free = true;
    // By reference: the object registry may destroy the textures first (at shut-down).
    PPtr<RenderTexture> captureTexture;
    // The convolution's ping-pong partner.
    PPtr<RenderTexture> convolvedTexture;
    bool ownsTextures = false;

    // Faces of the mask (bit i: cube face i) for a cube probe, the card for a card probe, nothing
    // for any other type.
    void RenderProbe(ReflectionProbe& probe, uint32_t faceMask, bool occlusionCulling);
    void RenderCube(ReflectionProbe& probe, uint32_t faceMask, bool occlusionCulling);
    void RenderCard(ReflectionProbe& probe, bool occlusionCulling);
    // One step of the capture texture's blurred mip chain into the convolved texture (the values
    // as CubemapConvolve takes them); nothing for a capture texture without mip levels.
    void Convolve(bool skipCopy, uint32_t faceMask, int32_t firstMip, int32_t lastMip, bool finish);
};
