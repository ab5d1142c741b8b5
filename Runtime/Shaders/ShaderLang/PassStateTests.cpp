/*
 * Checks how a PassState turns constant and property-bound values into blend, depth, raster and
 * stencil objects, and which of them reach the device. The tests set values on the state or in the
 * sheets, call CreateStateObjects or ApplyState, then read back the stored entries or what the
 * recording device noted. Property names turn into ids through a global table and the graphics
 * capabilities are global too, so the fixture sets up the first and resets both around each test.
 * The rest covers value hashing, property lookup order and the blend capability check.
 */
#include "Runtime/Shaders/ShaderLang/PassState.h"

#include <array>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace ShaderLang
{
namespace
{
class PassStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the first ID call, since the tests bind and look up properties by these
        // ids.
        InitializeFastPropertyNames();
        // Constant blend One Zero, depth on, cull back: what a plain pass writes.
        state.srcColor = {1.0f, -1};
        state.srcAlpha = {1.0f, -1};
        state.colorWriteMask = {15.0f, -1};
        state.depthWrite = {1.0f, -1};
        state.depthComparison = {4.0f, -1};
        state.cullMode = {2.0f, -1};
    }
    void TearDown() override
    {
        // The capabilities outlive the fixture, and the blending test changes them, so defaults
        // are put back for the next test.
        GetGraphicsCaps() = GraphicsCaps{};
        CleanupFastPropertyNames();
    }
    static int32_t ID(const char* name) { return PropertyNameToId(name); }
    // Needs at least one entry: for an unknown key it records a test failure and then returns the
    // first entry's description, which would be undefined on an empty list.
    const GfxBlendState& BlendOf(int32_t key) const
    {
        for (const PassStateObjects& entry : state.GetStateObjects())
            if (entry.key == key)
                return entry.blend->sourceState;
        ADD_FAILURE() << "no entry for key " << key;
        return state.GetStateObjects().front().blend->sourceState;
    }

    // Packs a face in the order comparison, pass, fail, depth fail, so that one EXPECT_EQ covers
    // the whole face.
    static std::array<int, 4> FaceValues(const GfxStencilFaceState& face)
    {
        return {face.func, face.pass, face.fail, face.zFail};
    }
    // Sums all four kinds of creation, so zero proves that no state object of any kind was made.
    size_t CountCreations() const
    {
        return device.CountCalls(GfxDeviceCall::CreateBlendState) + device.CountCalls(GfxDeviceCall::CreateDepthState) +
               device.CountCalls(GfxDeviceCall::CreateRasterState) +
               device.CountCalls(GfxDeviceCall::CreateStencilState);
    }

    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    PassState state;
    ShaderPropertySheet material{kMemShader};
    PassApplyContext context;
};

TEST_F(PassStateTest, BoundValuesAreTruncatedAndClampedIntoTheDescriptions)
{
    state.srcColor = {0.0f, ID("_SrcMode")};
    state.colorWriteMask = {0.0f, ID("_Missing")};
    state.stencilReadMask = {0.0f, ID("_ReadMask")};
    struct Case
    {
        float srcMode;
        uint8_t factor;
    };
    // Each case takes a new key, because an existing entry would be kept and the changed sheet
    // values never converted.
    int32_t key = 1;
    // 5.7 loses its fraction and gives 5, 12 is held at the upper limit 10, and -3 is raised to 0.
    for (const Case& c : {Case{5.7f, 5}, Case{12.0f, 10}, Case{-3.0f, 0}})
    {
        material.SetFloat(ID("_SrcMode"), c.srcMode);
        material.SetFloat(ID("_ReadMask"), 511.0f);
        state.CreateStateObjects(device, key, &material, &context.globalSheet);
        EXPECT_EQ(BlendOf(key).srcBlend, c.factor) << c.srcMode;
        // A write mask bound to a property nobody set writes nothing.
        EXPECT_EQ(BlendOf(key).renderTargetWriteMask, 0u);
        EXPECT_EQ(state.GetStateObjects().back().stencil->sourceState.readMask, 255);
        ++key;
    }
}

TEST_F(PassStateTest, AGenericStencilSetWithCullFrontServesOnlyTheBackFaces)
{
    // Cull mode 1 hides the front faces, so the generic values 3 and 2 must land on the back face
    // while the front keeps comparison 8 and zeros.
    state.cullMode = {1.0f, -1};
    state.stencilGeneric.comparison = {3.0f, -1};
    state.stencilGeneric.pass = {2.0f, -1};
    state.CreateStateObjects(device, 0, nullptr, &context.globalSheet);
    const GfxStencilState& stencil = state.GetStateObjects().front().stencil->sourceState;
    EXPECT_EQ(stencil.stencilEnable, 1);
    EXPECT_EQ(FaceValues(stencil.back), (std::array<int, 4>{3, 2, 0, 0}));
    EXPECT_EQ(FaceValues(stencil.front), (std::array<int, 4>{8, 0, 0, 0}));
    EXPECT_EQ(state.GetStateObjects().front().raster->sourceState.cullMode, 1);
}

TEST_F(PassStateTest, ApplyingAnExistingKeyCreatesNothingAndSetsTheFourStates)
{
    state.stencilReference = {0.0f, ID("_Ref")};
    material.SetFloat(ID("_Ref"), 3.0f);
    // Created without the material: the reference is not part of the stencil object, so the 3 in
    // the material is only read when the state is applied.
    state.CreateStateObjects(device, 0, nullptr, &context.globalSheet);
    // Drops the creations just made, so the counts below cover the two applies alone.
    device.ClearCalls();
    state.ApplyState(device, 0, &material, context);
    state.ApplyState(device, 0, &material, context);
    EXPECT_EQ(CountCreations(), 0u);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetStencilState), 2u);
    EXPECT_EQ(device.GetCurrentStencilRef(), 3);
    EXPECT_EQ(device.GetCurrentBlendState(), state.GetStateObjects().front().blend);
    // A key without an entry falls back to the first entry.
    state.ApplyState(device, 77, &material, context);
    EXPECT_EQ(device.GetCurrentDepthState(), state.GetStateObjects().front().depth);

    // Without the context's stencil flag only the reference reaches the device, as stencil bits.
    context.applyStencil = false;
    device.ClearCalls();
    state.ApplyState(device, 0, &material, context);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetStencilState), 0u);
    EXPECT_EQ(device.GetStencilRefBits(), 3);
}

TEST_F(PassStateTest, AStateBoundToAGlobalOnlyPropertyGetsAnEntryPerValueAndReusesIt)
{
    state.dstColor = {0.0f, ID("_GlobalDst")};
    ShaderPropertySheet defaults(kMemShader);
    std::vector<int32_t> shaderProperties;
    // The default sheet is empty, so _GlobalDst counts as undeclared. That makes ApplyState
    // compute the key from the sheets instead of using the 0 passed in.
    state.CollectStateProperties(defaults, shaderProperties);
    EXPECT_TRUE(state.HasUndeclaredReferences());
    EXPECT_EQ(shaderProperties, std::vector<int32_t>{ID("_GlobalDst")});
    // This entry is stored under key 0, with the property still unset.
    state.CreateStateObjects(device, 0, nullptr, &context.globalSheet);

    context.globalSheet.SetFloat(ID("_GlobalDst"), 10.0f);
    state.ApplyState(device, 0, nullptr, context);
    EXPECT_EQ(state.GetStateObjects().size(), 2u);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.dstBlend, 10);
    context.globalSheet.SetFloat(ID("_GlobalDst"), 0.0f);
    state.ApplyState(device, 0, nullptr, context);
    context.globalSheet.SetFloat(ID("_GlobalDst"), 10.0f);
    state.ApplyState(device, 0, nullptr, context);
    // Three entries: key 0, the hash for 10 and the hash for 0. The value 0 gets its own entry
    // although the first was built from the same value, because lookup goes by key. Returning to
    // 10 finds the second entry again.
    EXPECT_EQ(state.GetStateObjects().size(), 3u);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.dstBlend, 10);
}

TEST_F(PassStateTest, KeysHashTheResolvedValuesAndBuiltinsReadTheDevice)
{
    EXPECT_EQ(ComputeStateValuesHash(device, nullptr, 0, &material, nullptr), 0);
    const int32_t properties[] = {ID("_A")};
    material.SetFloat(ID("_A"), 1.0f);
    const int32_t one = ComputeStateValuesHash(device, properties, 1, &material, nullptr);
    material.SetFloat(ID("_A"), 2.0f);
    EXPECT_NE(ComputeStateValuesHash(device, properties, 1, &material, nullptr), one);

    // Vector 70 is where _Time is read from. The float lookup takes its x, 0.1, and with both
    // sheets null the value can only come from the device.
    device.GetBuiltinValues().vectors[70] = {0.1f, 2.0f, 4.0f, 6.0f};
    uint64_t location = kPropertyLocationNotFound;
    EXPECT_FLOAT_EQ(GetFloatProperty(device, nullptr, nullptr, ID("_Time"), location), 0.1f);
    EXPECT_EQ(location, (uint64_t(kSourceBuiltin) << 32) | 70u);
    EXPECT_EQ(GetFloatProperty(device, &material, nullptr, ID("_Nothing"), location), 0.0f);
    // The location still held the built-in result from the lookup before, so this also shows that
    // a miss overwrites it.
    EXPECT_EQ(location, kPropertyLocationNotFound);
    context.globalSheet.SetFloat(ID("_B"), 4.0f);
    EXPECT_EQ(GetFloatProperty(device, &material, &context.globalSheet, ID("_B"), location), 4.0f);
    // Only the source half is compared, as the lower half is an offset that depends on the sheet's
    // layout.
    EXPECT_EQ(location >> 32, uint64_t(kSourceGlobalSheet));
    EXPECT_EQ(GetMatrixProperty(device, nullptr, nullptr, ID("_NoMatrix"), location), Matrix4x4f().SetIdentity());
}

TEST_F(PassStateTest, BlendingNeedsTheCapabilitiesItUses)
{
    struct Case
    {
        float srcColor, dstColor, srcAlpha, dstAlpha, colorOperation, alphaOperation;
        bool separateAlpha, subtract;
        bool supported;
    };
    // Rows one to three: equal colour and alpha factors need no capability, while 5, 10 against 1,
    // 0 needs separate alpha blending. Rows four and five: operation 2 needs blend subtraction.
    const Case cases[] = {
        {5, 10, 5, 10, 0, 0, false, false, true},
        {5, 10, 1, 0, 0, 0, false, false, false},
        {5, 10, 1, 0, 0, 0, true, false, true},
        {1, 1, 1, 1, 2, 2, false, false, false},
        {1, 1, 1, 1, 2, 2, false, true, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasSeparateAlphaBlend = c.separateAlpha;
        GetGraphicsCaps().hasBlendSubtract = c.subtract;
        // A new state per case, since key 0 would otherwise keep the objects of the case before.
        PassState blend;
        blend.srcColor = {c.srcColor, -1};
        blend.dstColor = {c.dstColor, -1};
        blend.srcAlpha = {c.srcAlpha, -1};
        blend.dstAlpha = {c.dstAlpha, -1};
        blend.colorOperation = {c.colorOperation, -1};
        blend.alphaOperation = {c.alphaOperation, -1};
        blend.CreateStateObjects(device, 0, nullptr, nullptr);
        EXPECT_EQ(blend.IsBlendSupported(), c.supported) << c.srcAlpha << " " << c.colorOperation;
    }
    // The fixture's state has no entries here, so the invalid flag alone must decide the answer.
    state.invalid = true;
    EXPECT_FALSE(state.IsBlendSupported());
}
} // namespace
} // namespace ShaderLang
