#pragma once
// What the deferred reflections pass decides per probe before drawing it into "Deferred
// Reflections": the drawing order, the probe's box and shader values, and whether it is drawn as
// a full-screen quad, as a box marked in stencil bit 4 first, or as a box seen from inside. Only
// object pixels (stencil bit 7) receive reflections. Main thread.
//
// The deferred reflections' per-probe decisions over DeferredReflectionProbe records (bounds,
// importance, blend distance, box projection, texture, decode values) that the loop fills from the
// probe manager's list: CompareReflectionProbesForDeferred (lower importance first, then the larger
// box; a missing probe importance 1, size 0), GetDeferredReflectionsFormat (2 for HDR when
// renderable, else 8 when renderable, else 0), MakeDeferredReflectionView and
// PlanDeferredReflectionProbe: the box matrix (centre, scale 2 (extent + blend)), the four probe
// values ("kolvi_SpecCube1_ProbePosition".w at least 0.001), and from the bounding sphere's
// view-depth range a full-screen quad (the box holds the whole range), a stencil-marked box (wholly
// inside), or a box seen from inside (reaching the near plane: front culling, depth greater), each
// restricted to object pixels; GetReflectionsCompositeBlend (HDR One, One; LDR DstColor, Zero).
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

struct GraphicsCaps;

// A probe as the pass reads it from the reflection probe manager's current list.
struct DeferredReflectionProbe
{
    // Centre: the probe's position plus its offset; extent: half its size.
    AABB bounds = AABB::zero;
    int32_t importance = 1;
    float blendDistance = 0.0f;
    bool boxProjection = false;
    Vector3f position = Vector3f::zero;
    // 0 binds no texture; the probe is still drawn.
    int32_t texture = 0;
    Vector4f decodeValues{1.0f, 1.0f, 0.0f, 0.0f};
};

// Lower importance first; at equal importance the larger box first, so smaller ones blend over
// it. A missing probe has importance 1 and size 0.
bool CompareReflectionProbesForDeferred(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);

// Four 16-bit floats for an HDR camera when renderable, else 10:10:10:2 when renderable, else
// four 8-bit channels.
int32_t GetDeferredReflectionsFormat(bool hdr, const GraphicsCaps& caps);

// The camera as the probes are placed against it; backward is the camera-to-world matrix's third
// column normalised (zero when it has no length).
struct DeferredReflectionView
{
    Vector3f cameraPosition = Vector3f::zero;
    Vector3f backward = Vector3f::zero;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
};
DeferredReflectionView MakeDeferredReflectionView(const Matrix4x4f& cameraToWorld, float nearPlane, float farPlane);

struct DeferredProbePlan
{
    // "_LightAsQuad": the box holds the whole visible depth range.
    bool asQuad = false;
    // The box lies wholly inside the depth range: its pixels are marked in stencil bit 4 first.
    bool marked = false;
    // The box reaches the near plane: front faces culled, depth test greater.
    bool cameraInside = false;
    Matrix4x4f boxMatrix = Matrix4x4f::identity;
    // "kolvi_SpecCube0_BoxMin", "_BoxMax", "_ProbePosition" and "kolvi_SpecCube1_ProbePosition".
    Vector4f boxMin;
    Vector4f boxMax;
    Vector4f probePosition;
    Vector4f blendPosition;
    GfxStencilState stencil;
    int32_t stencilReference = 0;
};
DeferredProbePlan PlanDeferredReflectionProbe(const DeferredReflectionProbe& probe, const DeferredReflectionView& view);

// "_SrcBlend" and "_DstBlend" of the composite into the light buffer: additive for HDR, a
// multiplication by the LDR buffer's encoded light otherwise.
struct DeferredBlendFactors
{
    float source;
    float destination;
};
DeferredBlendFactors GetReflectionsCompositeBlend(bool hdr);
