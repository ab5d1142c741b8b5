/*
 * Covers the planner, the sort order, the composite blend and the buffer format as plain
 * computations, with no device or camera object. Most cases share one view from the origin and
 * cubic probes, so the expected depth ranges and corners can be worked out by hand.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflectionSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Places the probe's own position at the box centre; a test that must tell the two apart moves it
// afterwards.
DeferredReflectionProbe ProbeAt(const Vector3f& centre, float halfSize, float blendDistance = 0.0f, int32_t importance = 1)
{
    DeferredReflectionProbe probe;
    probe.bounds = AABB{centre, Vector3f(halfSize, halfSize, halfSize)};
    probe.blendDistance = blendDistance;
    probe.importance = importance;
    probe.position = centre;
    return probe;
}

// A camera at the origin looking down -z, near 0.3, far 100.
DeferredReflectionView View()
{
    // The identity's third column is +z, which becomes backward. The planner's limits for these
    // planes are 0.3003 and 99.9.
    return MakeDeferredReflectionView(Matrix4x4f::identity, 0.3f, 100.0f);
}
} // namespace

TEST(DeferredReflectionSetup, TheBoxsDepthRangeAgainstTheClipPlanesPicksQuadMarkOrInsideDrawing)
{
    struct Case
    {
        const char* name;
        Vector3f centre;
        float halfSize;
        bool asQuad, marked, cameraInside;
    };
    // The depth range is the centre's depth plus or minus the half size times the root of 3. In
    // order the ranges are about -346 to 346, 8.3 to 11.7, -3.2 to 7.2, 95.5 to 102.5 and -11.7 to
    // -8.3, set against 0.3003 and 99.9.
    const Case cases[] = {
        {"around the camera past the far plane", Vector3f(0, 0, 0), 200.0f, true, false, false},
        {"inside the depth range", Vector3f(0, 0, -10), 1.0f, false, true, false},
        {"crossing only the near plane", Vector3f(0, 0, -2), 3.0f, false, false, true},
        {"crossing only the far plane", Vector3f(0, 0, -99), 2.0f, false, false, false},
        {"behind the camera beyond its reach", Vector3f(0, 0, 10), 1.0f, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DeferredProbePlan plan = PlanDeferredReflectionProbe(ProbeAt(c.centre, c.halfSize), View());
        EXPECT_EQ(plan.asQuad, c.asQuad);
        EXPECT_EQ(plan.marked, c.marked);
        EXPECT_EQ(plan.cameraInside, c.cameraInside);
        // The mark bit has to appear in both the read mask and the reference, or the equal test
        // would not require it.
        const uint8_t mark = c.marked ? kDeferredStencilVolumeMark : 0;
        EXPECT_EQ(plan.stencil.stencilEnable, 1);
        EXPECT_EQ(plan.stencil.readMask, kDeferredStencilObject | mark);
        EXPECT_EQ(plan.stencilReference, kDeferredStencilObject | mark);
        EXPECT_EQ(plan.stencil.writeMask, c.marked ? kDeferredStencilVolumeMark : 0xFF);
        EXPECT_EQ(plan.stencil.front.func, kFuncEqual);
        EXPECT_EQ(plan.stencil.back.zFail, c.marked ? kStencilZero : kStencilKeep);
    }
}

TEST(DeferredReflectionSetup, TheCameraDirectionComesFromTheCameraToWorldMatrix)
{
    // Turned to look down +x: a probe ahead on +x is inside the range, one on -z is behind.
    Matrix4x4f cameraToWorld;
    // The third axis has length 2, so the expected backward of (-1, 0, 0) also shows that it is
    // normalised.
    cameraToWorld.SetAxesAndPosition(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-2, 0, 0), Vector3f(5, 0, 0));
    const DeferredReflectionView view = MakeDeferredReflectionView(cameraToWorld, 0.3f, 100.0f);
    EXPECT_EQ(view.backward, Vector3f(-1, 0, 0));
    EXPECT_EQ(view.cameraPosition, Vector3f(5, 0, 0));
    // From x = 5 this probe has depth 10 and lies within the planes. The next one has depth -10,
    // which counts as reaching the near plane.
    EXPECT_TRUE(PlanDeferredReflectionProbe(ProbeAt(Vector3f(15, 0, 0), 1.0f), view).marked);
    EXPECT_TRUE(PlanDeferredReflectionProbe(ProbeAt(Vector3f(-5, 0, 0), 1.0f), view).cameraInside);

    Matrix4x4f flat = Matrix4x4f::identity;
    // Removes the third column's only non-zero element, leaving no length to divide by.
    flat.Get(2, 2) = 0.0f;
    EXPECT_EQ(MakeDeferredReflectionView(flat, 0.3f, 100.0f).backward, Vector3f::zero);
}

TEST(DeferredReflectionSetup, ShaderValuesAndTheBoxCoverTheBlendDistance)
{
    DeferredReflectionProbe probe = ProbeAt(Vector3f(1, 2, -20), 3.0f, 0.0f);
    // Moved off the box centre to show that the shader receives the probe's position and not the
    // centre.
    probe.position = Vector3f(1, 2, -21);
    probe.boxProjection = true;
    DeferredProbePlan plan = PlanDeferredReflectionProbe(probe, View());
    EXPECT_EQ(plan.boxMin, Vector4f(-2, -1, -23, 1));
    EXPECT_EQ(plan.boxMax, Vector4f(4, 5, -17, 1));
    EXPECT_EQ(plan.probePosition, Vector4f(1, 2, -21, 1));
    // Never below 0.001, even without a blend distance.
    EXPECT_GE(plan.blendPosition.w, 0.001f);
    EXPECT_EQ(plan.blendPosition, Vector4f(0, 0, 0, 0.001f));
    // With no blend distance the cube's corner meets boxMax: 0.5 * 6 = 3 is added to each part of
    // the centre (1, 2, -20).
    EXPECT_EQ(plan.boxMatrix.MultiplyPoint3(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(4, 5, -17));

    // The half size drawn becomes 3 + 2 = 5, so the lower corner moves to (1 - 5, 2 - 5, -20 - 5).
    probe.blendDistance = 2.0f;
    probe.boxProjection = false;
    plan = PlanDeferredReflectionProbe(probe, View());
    EXPECT_EQ(plan.blendPosition.w, 2.0f);
    EXPECT_EQ(plan.probePosition.w, 0.0f);
    // The unit cube grows by the blend distance on every side; the box values do not.
    EXPECT_EQ(plan.boxMatrix.MultiplyPoint3(Vector3f(-0.5f, -0.5f, -0.5f)), Vector3f(-4, -3, -25));
    EXPECT_EQ(plan.boxMin, Vector4f(-2, -1, -23, 1));
}

TEST(DeferredReflectionSetup, ProbesDrawByRisingImportanceAndLargestFirstWithinOne)
{
    const DeferredReflectionProbe small = ProbeAt(Vector3f::zero, 1.0f, 0.0f, 1);
    const DeferredReflectionProbe large = ProbeAt(Vector3f::zero, 5.0f, 0.0f, 1);
    const DeferredReflectionProbe importantSmall = ProbeAt(Vector3f::zero, 0.5f, 0.0f, 2);
    const DeferredReflectionProbe unimportantLarge = ProbeAt(Vector3f::zero, 50.0f, 0.0f, 0);
    // The null entry counts as importance 1 with size 0, so it sorts after the small probe of the
    // same importance but before the one of importance 2, whatever that one's size.
    std::vector<const DeferredReflectionProbe*> probes = {&importantSmall, &small, nullptr, &large, &unimportantLarge};
    std::sort(probes.begin(), probes.end(), CompareReflectionProbesForDeferred);
    const std::vector<const DeferredReflectionProbe*> expected = {&unimportantLarge, &large, &small, nullptr,
                                                                  &importantSmall};
    // Compares pointers, so it checks which probe stands where and not merely equal contents.
    EXPECT_EQ(probes, expected);
}

TEST(DeferredReflectionSetup, HDRCompositesAdditivelyAndLDRMultipliesTheEncodedLight)
{
    const DeferredBlendFactors hdr = GetReflectionsCompositeBlend(true);
    const DeferredBlendFactors ldr = GetReflectionsCompositeBlend(false);
    // Plain numbers pin the values that reach the material as floats: 1 for kBlendOne, 2 for
    // kBlendDstColor and 0 for kBlendZero.
    EXPECT_EQ(hdr.source, 1.0f);
    EXPECT_EQ(hdr.destination, 1.0f);
    EXPECT_EQ(ldr.source, 2.0f);
    EXPECT_EQ(ldr.destination, 0.0f);
}

TEST(DeferredReflectionSetup, TheBufferFormatFallsBackFromHalfFloatsTo2101010ToEightBits)
{
    struct Case
    {
        bool hdr, half, packed;
        int32_t format;
    };
    // The third case shows that LDR passes over half floats even when they are supported, and the
    // last that it then falls to format 0 rather than back to them.
    for (const Case& c : {Case{true, true, true, 2}, Case{true, false, true, 8}, Case{false, true, true, 8},
                          Case{true, false, false, 0}, Case{false, true, false, 0}})
    {
        GraphicsCaps caps;
        // Only entries 2 and 8 are set because the choice reads no others; format 0 is returned
        // without a check.
        caps.renderTextureFormatSupported[2] = c.half;
        caps.renderTextureFormatSupported[8] = c.packed;
        EXPECT_EQ(GetDeferredReflectionsFormat(c.hdr, caps), c.format) << c.hdr << c.half << c.packed;
    }
}
