/*
 * Checks the render states of a recording device: creating them, setting them, and the overrides
 * applied on the way. A description goes to a Create call, the object it returns goes to a Set
 * call, and the tests then compare the current state, the requested state and the recorded calls.
 * Objects are compared by address, since equal descriptions must give the same object. Googletest
 * builds a new fixture for each test, so cached states, overrides and recorded calls do not carry
 * over.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GfxDeviceStatesTests : public testing::Test
{
protected:
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};

    // Returns a copy of the newest record. At least one call must have been recorded, since back()
    // on an empty list is undefined.
    RecordedGfxDeviceCall LastCall() const { return device.GetCalls().back(); }
};

GfxRasterState Raster(int32_t cullMode, int32_t bias, float slope = 0.0f)
{
    GfxRasterState state;
    state.cullMode = cullMode;
    state.depthBias = bias;
    state.slopeScaledDepthBias = slope;
    return state;
}
}  // namespace

TEST_F(GfxDeviceStatesTests, EqualDescriptionsShareOneObjectThatOutlivesLaterCreations)
{
    GfxBlendState alphaBlend;
    alphaBlend.srcBlend = kBlendSrcAlpha;
    alphaBlend.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device.CreateBlendState(alphaBlend);
    // The second request must find the first object, while the default description on the next
    // line must get one of its own.
    EXPECT_EQ(device.CreateBlendState(alphaBlend), blend);
    EXPECT_NE(device.CreateBlendState(GfxBlendState{}), blend);
    EXPECT_EQ(blend->sourceState.dstBlend, kBlendOneMinusSrcAlpha);

    GfxDepthState noWrite;
    noWrite.depthWrite = 0;
    const DeviceDepthState* depth = device.CreateDepthState(noWrite);
    EXPECT_EQ(device.CreateDepthState(noWrite), depth);
    EXPECT_NE(device.CreateDepthState(GfxDepthState{}), depth);

    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.back.pass = kStencilIncrementWrap;
    const DeviceStencilState* stencilObject = device.CreateStencilState(stencil);
    // The two descriptions differ only in the back face's pass operation, so a comparison that
    // left out the back face would wrongly merge them.
    GfxStencilState frontOnly = stencil;
    frontOnly.back.pass = kStencilKeep;
    EXPECT_NE(device.CreateStencilState(frontOnly), stencilObject);
    EXPECT_EQ(device.CreateStencilState(stencil), stencilObject);

    const DeviceRasterState* raster = device.CreateRasterState(Raster(kCullOff, 3));
    // Adds 200 more descriptions, biases 0 to 199. All of them cull back faces, so none equals the
    // first one, and the pointer taken before the loop must survive the cache growing.
    for (int32_t bias = 0; bias < 200; ++bias)
        device.CreateRasterState(Raster(kCullBack, bias));
    EXPECT_EQ(device.CreateRasterState(Raster(kCullOff, 3)), raster);
    EXPECT_EQ(raster->sourceState.depthBias, 3);
    // 1 + 200 + 1 = 202: a create call is recorded even when it returns an existing object.
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::CreateRasterState), 202u);
}

TEST_F(GfxDeviceStatesTests, ForcedCullModeOverridesTheRequestedStateAndAppliesAtOnce)
{
    const DeviceRasterState* cullBack = device.CreateRasterState(Raster(kCullBack, 0));
    device.SetForceCullMode(kCullFront);
    device.SetRasterState(cullBack);
    // The override shows in the current state only. The requested state stays the caller's own
    // object, which is what lets the override be lifted later.
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.cullMode, kCullFront);
    EXPECT_EQ(device.GetRequestedRasterState(), cullBack);
    EXPECT_EQ(LastCall(), (RecordedGfxDeviceCall{GfxDeviceCall::SetRasterState, kCullFront, 0}));

    // Lifting the override sets the requested state again.
    device.SetForceCullMode(kCullUnknown);
    EXPECT_EQ(device.GetCurrentRasterState(), cullBack);
    EXPECT_EQ(LastCall(), (RecordedGfxDeviceCall{GfxDeviceCall::SetRasterState, kCullBack, 0}));

    // An unchanged mode sets no raster state.
    const size_t rasterSets = device.CountCalls(GfxDeviceCall::SetRasterState);
    device.SetForceCullMode(kCullUnknown);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetRasterState), rasterSets);
}

TEST_F(GfxDeviceStatesTests, GlobalDepthBiasIsAddedOnceToTheRequestedState)
{
    // These values and their sums are exact in binary floating point, so 2.0 + 0.25 can be
    // compared with 2.25 without a tolerance.
    device.SetGlobalDepthBias(1.5f, 0.25f);
    const DeviceRasterState* biased = device.CreateRasterState(Raster(kCullBack, 1, 2.0f));
    device.SetRasterState(biased);
    // 1 + 1.5 = 2.5, truncated toward zero.
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.depthBias, 2);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.slopeScaledDepthBias, 2.25f);

    // Changing the override starts again from the requested state: the bias stays 2, not 3.
    device.SetForceCullMode(kCullOff);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.depthBias, 2);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.cullMode, kCullOff);
    device.SetForceCullMode(kCullUnknown);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.depthBias, 2);
    EXPECT_EQ(device.GetCurrentRasterState()->sourceState.slopeScaledDepthBias, 2.25f);

    // The biased state is a cached object like any other.
    EXPECT_EQ(device.GetCurrentRasterState(), device.CreateRasterState(Raster(kCullBack, 2, 2.25f)));

    // Null sets the requested state again under the new bias.
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetRasterState(nullptr);
    // With no bias and no forced cull mode the result equals the requested description, so the
    // cache returns the requested object itself.
    EXPECT_EQ(device.GetCurrentRasterState(), biased);
}

TEST_F(GfxDeviceStatesTests, SettingStatesRecordsTheirValues)
{
    GfxBlendState opaque;
    GfxDepthState depth;
    depth.depthFunc = kFuncGreater;
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    // Empties the record so that the expected list starts at the first create call.
    device.ClearCalls();
    // The argument is evaluated before the call, so each create is recorded ahead of its set.
    device.SetBlendState(device.CreateBlendState(opaque));
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetStencilState(device.CreateStencilState(stencil), 7);
    // Blend records the write mask and source factor, depth the write flag and comparison, stencil
    // the enable flag and reference value.
    const std::vector<RecordedGfxDeviceCall> expected = {
        {GfxDeviceCall::CreateBlendState},       {GfxDeviceCall::SetBlendState, kColorWriteAll, kBlendOne},
        {GfxDeviceCall::CreateDepthState},       {GfxDeviceCall::SetDepthState, 1, kFuncGreater},
        {GfxDeviceCall::CreateStencilState},     {GfxDeviceCall::SetStencilState, 1, 7},
    };
    EXPECT_EQ(device.GetCalls(), expected);
    EXPECT_EQ(device.GetCurrentStencilRef(), 7);
    EXPECT_EQ(device.GetCurrentDepthState()->sourceState.depthFunc, kFuncGreater);
}

TEST_F(GfxDeviceStatesTests, FrontFaceFlipsWhenTheGlobalAndPerObjectFlagsDiffer)
{
    // Each row holds the global flag, the per-object flag and the expected result. The rows cover
    // all four combinations; two flips cancel out, so true with true gives false.
    const bool cases[][3] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& [invert, negativeScale, flipped] : cases)
    {
        device.SetInvertCulling(invert);
        device.SetNegativeScaleWinding(negativeScale);
        EXPECT_EQ(device.IsFrontFaceFlipped(), flipped) << invert << negativeScale;
    }
}
