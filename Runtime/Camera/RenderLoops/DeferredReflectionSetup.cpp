/*
 * Works out how each probe is drawn without touching the device: every result depends only on the
 * arguments. One view is made per camera, and the planner sets each probe's bounding sphere
 * against that view's clip planes to choose the drawing case, from which the stencil state
 * follows.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflectionSetup.h"

#include <algorithm>

#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr float kMinBlendDistance = 0.001f;
// How far inside the clip planes a box must stay to count as between them.
constexpr float kNearMargin = 1.001f;
// With planes at 0.3 and 100 the limits become 0.3003 and 99.9.
constexpr float kFarMargin = 0.999f;
} // namespace

// Equal probes compare false both ways, as std::sort requires. Squared lengths order like lengths
// and save the root: extents of 5 give 75 and go before extents of 1, which give 3.
bool CompareReflectionProbesForDeferred(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t importanceA = a ? a->importance : 1;
    const int32_t importanceB = b ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const float sizeA = a ? SqrMagnitude(a->bounds.m_Extent) : 0.0f;
    const float sizeB = b ? SqrMagnitude(b->bounds.m_Extent) : 0.0f;
    return sizeA > sizeB;
}

int32_t GetDeferredReflectionsFormat(bool hdr, const GraphicsCaps& caps)
{
    if (hdr && caps.renderTextureFormatSupported[kDeferredFormatARGBHalf])
        return kDeferredFormatARGBHalf;
    if (caps.renderTextureFormatSupported[kDeferredFormatARGB2101010])
        return kDeferredFormatARGB2101010;
    return kDeferredFormatARGB32;
}

DeferredReflectionView MakeDeferredReflectionView(const Matrix4x4f& cameraToWorld, float nearPlane, float farPlane)
{
    DeferredReflectionView view;
    view.cameraPosition = cameraToWorld.GetPosition();
    view.backward = NormalizeSafe(cameraToWorld.GetAxisZ());
    view.nearPlane = nearPlane;
    view.farPlane = farPlane;
    return view;
}

DeferredProbePlan PlanDeferredReflectionProbe(const DeferredReflectionProbe& probe, const DeferredReflectionView& view)
{
    const Vector3f& centre = probe.bounds.m_Center;
    const Vector3f& extent = probe.bounds.m_Extent;
    const float blend = probe.blendDistance;
    const Vector3f reach = extent + Vector3f(blend, blend, blend);

    DeferredProbePlan plan;
    Matrix4x4f scale;
    // The cube spans -0.5 to 0.5, hence the doubling: extent 3 and blend 2 reach 5, a scale of 10.
    scale.SetScale(reach * 2.0f);
    plan.boxMatrix.SetTranslate(centre);
    plan.boxMatrix = plan.boxMatrix * scale;
    const Vector3f boxMin = centre - extent, boxMax = centre + extent;
    plan.boxMin = Vector4f(boxMin.x, boxMin.y, boxMin.z, 1.0f);
    plan.boxMax = Vector4f(boxMax.x, boxMax.y, boxMax.z, 1.0f);
    plan.probePosition = Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f);
    plan.blendPosition = Vector4f(0.0f, 0.0f, 0.0f, std::max(blend, kMinBlendDistance));

    // The box's view-depth range, from its bounding sphere.
    const float depth = Dot(centre - view.cameraPosition, -view.backward);
    const float radius = Magnitude(reach);
    const float nearest = depth - radius, farthest = depth + radius;
    const float nearLimit = view.nearPlane * kNearMargin, farLimit = view.farPlane * kFarMargin;
    plan.asQuad = nearest <= nearLimit && farthest >= farLimit;
    plan.marked = nearest > nearLimit && farthest < farLimit;
    // Also true for a box wholly behind the camera. When only the far limit is crossed, all three
    // flags stay false.
    plan.cameraInside = !plan.asQuad && nearest <= nearLimit;

    const uint8_t mark = plan.marked ? kDeferredStencilVolumeMark : 0;
    // Zeroing on every stencil outcome removes the mark during the draw, and the write mask below
    // protects the object bit.
    const uint8_t operation = plan.marked ? kStencilZero : kStencilKeep;
    plan.stencil.stencilEnable = 1;
    plan.stencil.readMask = kDeferredStencilObject | mark;
    plan.stencil.writeMask = plan.marked ? kDeferredStencilVolumeMark : 0xFF;
    plan.stencil.front = GfxStencilFaceState{kFuncEqual, operation, operation, operation};
    plan.stencil.back = plan.stencil.front;
    plan.stencilReference = kDeferredStencilObject | mark;
    return plan;
}

DeferredBlendFactors GetReflectionsCompositeBlend(bool hdr)
{
    return hdr ? DeferredBlendFactors{float(kBlendOne), float(kBlendOne)}
               : DeferredBlendFactors{float(kBlendDstColor), float(kBlendZero)};
}
