/*
 * Checks how a compute shader picks its variant, lays out constant buffers, fills its binding
 * tables and survives being stored and read back. Variants are built by hand and moved into a live
 * shader object. The tests then either ask for the compatible variant directly or run
 * AwakeFromLoad, which makes that choice itself and builds the run-time data. A recording device
 * stands in for a real one, so no kernel is compiled here. A device has to be started before a
 * shader is asked for its variant, because the choice depends on the running renderer and, for
 * OpenGL ES, its level.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
void RegisterComputeShaderTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// The kernels are default-made, without name or code. Tests use their number only to tell apart
// variants with the same renderer and level, or to get entries they fill in themselves.
ComputeShaderVariant Variant(int32_t renderer, int32_t level, int32_t kernels = 0)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = level;
    variant.kernels.resize(size_t(kernels));
    return variant;
}

// The members are built before the constructor body and destroyed after the destructor body, so
// the object model and the device factory are in place during both.
class ComputeShaderTest : public ::testing::Test
{
protected:
    ComputeShaderTest() { InitializeFastPropertyNames(); }
    ~ComputeShaderTest() override
    {
        // Shaders go first because their destructor hands programs and constant buffers back to
        // the device, which must still exist then. The property names are cleaned up last.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        CleanupFastPropertyNames();
    }
    // 3: OpenGL ES 3, 4: Metal.
    static void StartDevice(int32_t api)
    {
        // Static, so that the lambda below can read it without a capture. The value stays readable
        // after this function returns.
        static int32_t s_Api = 0;
        s_Api = api;
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return s_Api; };
        // A fatal assertion returns from the function it stands in, which is why this helper
        // returns void.
        ASSERT_TRUE(InitializeGfxDevice(0));
    }
    ComputeShader* MakeShader(std::vector<ComputeShaderVariant> variants)
    {
        ComputeShader* shader = CreateObject<ComputeShader>(kMemShader);
        shader->GetVariants() = std::move(variants);
        return shader;
    }

    ObjectModelEnvironment m_Environment{&RegisterComputeShaderTestClasses};
    ScopedRecordingGfxDeviceFactory m_Factory;
};

TEST_F(ComputeShaderTest, TheVariantIsTheExactLevelOrTheHighestLowerOneOfTheFamily)
{
    StartDevice(3);
    struct Case
    {
        std::vector<ComputeShaderVariant> variants;
        // Written to the device's caps before the shader is asked, so one running device can play
        // every level in the table.
        int32_t deviceLevel;
        // Index of the variant chosen; the variant count when one is appended.
        size_t chosen;
    };
    // In the first case the device has level 3 and the shader offers 1, 2 and 4: none is equal, 4
    // is too high, so 2 at index 1 wins. The fourth case skips a Metal variant of the same level
    // and takes the first of two equal ones. In the fifth, a later level 1 does not displace level
    // 2. In the last, the only variant is above the device, so the expected index 1 equals the
    // variant count and stands for an appended entry.
    const Case cases[] = {
        {{Variant(11, 1), Variant(11, 2), Variant(11, 4)}, 3, 1},
        {{Variant(11, 1), Variant(11, 2), Variant(11, 4)}, 2, 1},
        {{Variant(11, 1), Variant(11, 2), Variant(11, 4)}, 1, 0},
        {{Variant(16, 2), Variant(11, 2, 1), Variant(11, 2, 2)}, 2, 1},
        {{Variant(11, 1), Variant(11, 2), Variant(11, 1)}, 4, 1},
        // Desktop levels are not of the ES family.
        {{Variant(11, 7), Variant(11, 1)}, 3, 1},
        {{Variant(11, 3)}, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        GetGraphicsCaps().gles.glLevel = c.deviceLevel;
        ComputeShader* shader = MakeShader(c.variants);
        // The address is taken after the call, since appending may move the whole vector.
        ComputeShaderVariant* chosen = &shader->GetCompatibleVariant();
        ASSERT_EQ(shader->GetVariants().size(), c.variants.size() + (c.chosen == c.variants.size() ? 1 : 0));
        EXPECT_EQ(chosen, &shader->GetVariants()[c.chosen]);
        // For an appended variant this also shows that the empty entry is itself a match next
        // time, so repeated calls do not add more.
        EXPECT_EQ(&shader->GetCompatibleVariant(), chosen) << "a later call finds the same variant";
        if (c.chosen == c.variants.size())
        {
            EXPECT_EQ(chosen->targetRenderer, 11);
            EXPECT_EQ(chosen->targetLevel, c.deviceLevel);
            EXPECT_TRUE(chosen->kernels.empty());
        }
    }
}

// Level 9 at index 1 is taken although index 2 has level 0, the level an appended Metal variant
// gets. Without a Metal entry, waking the shader appends one with no kernels, hence the kernel
// count of 0.
TEST_F(ComputeShaderTest, OnMetalTheFirstMetalVariantIsUsedWhateverItsLevel)
{
    StartDevice(4);
    ComputeShader* shader = MakeShader({Variant(11, 2), Variant(16, 9, 1), Variant(16, 0, 2)});
    EXPECT_EQ(&shader->GetCompatibleVariant(), &shader->GetVariants()[1]);
    ComputeShader* none = MakeShader({Variant(11, 2)});
    none->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(none->GetVariants().size(), 2u);
    EXPECT_EQ(none->GetVariants()[1].targetRenderer, 16);
    EXPECT_EQ(none->GetVariants()[1].targetLevel, 0);
    EXPECT_EQ(none->GetKernelCount(), 0);
}

TEST_F(ComputeShaderTest, ConstantBuffersLieBackToBackAndKernelsBindThemByName)
{
    StartDevice(4);
    ComputeShaderVariant variant = Variant(16, 0, 2);
    // The sizes 16, 48 and 4 give offsets 0, 16 and 64 and a block of 68 bytes. The last size
    // shows that nothing is rounded up.
    for (const auto& [name, size] : {std::pair{"First", 16}, {"Second", 48}, {"Third", 4}})
    {
        ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
        cb.name.id = PropertyNameToId(name);
        cb.byteSize = size;
    }
    ComputeShaderResource uses;
    uses.name.id = PropertyNameToId("Third");
    uses.bindPoint = 5;
    ComputeShaderResource missing;
    // No constant buffer of the variant has this name, so the second kernel must end with -1 in
    // the slots checked below.
    missing.name.id = PropertyNameToId("Elsewhere");
    variant.kernels[0].cbs = {uses};
    variant.kernels[1].cbs = {missing};
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 3;
    sampler.bindPoint = 2;
    variant.kernels[0].builtinSamplers = {sampler};
    ComputeShader* shader = MakeShader({variant});

    // Loading twice shows that the second load replaces the first: kernels or buffer bytes left
    // over would make the counts grow.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(shader->GetKernelCount(), 2);
        EXPECT_EQ(std::vector<int32_t>({shader->GetConstantBufferOffset(0), shader->GetConstantBufferOffset(1),
                                        shader->GetConstantBufferOffset(2)}),
                  std::vector<int32_t>({0, 16, 64}));
        EXPECT_EQ(shader->GetConstantBufferSize(1), 48);
        EXPECT_EQ(shader->GetConstantBufferData(), std::vector<uint8_t>(68, 0));
        const ComputeKernelRuntime& first = shader->GetKernel(0);
        // The slot is the buffer's place in the variant's list, not in the kernel's. "Third" is
        // entry 0 of the kernel but buffer 2 of the variant, so its bind point 5 lands in slot 2,
        // and -1 marks buffers the kernel does not use.
        EXPECT_EQ(std::vector<int32_t>(first.cbBindPoints, first.cbBindPoints + 3), std::vector<int32_t>({-1, -1, 5}));
        // The sampler goes in the upper 16 bits and its bind point in the lower 16: sampler 3 at
        // point 2 gives 0x00030002.
        EXPECT_EQ(first.samplerBindings[0], (3u << 16) | 2u);
        const ComputeKernelRuntime& second = shader->GetKernel(1);
        EXPECT_EQ(std::vector<int32_t>(second.cbBindPoints, second.cbBindPoints + 3),
                  std::vector<int32_t>({-1, -1, -1}));
    }
}

TEST_F(ComputeShaderTest, OnOpenGLTheConstantBuffersComeFromTheDevice)
{
    StartDevice(3);
    GetGraphicsCaps().gles.glLevel = 3;
    ComputeShaderVariant variant = Variant(11, 3, 1);
    // This stored buffer of 16 bytes must not survive the load: on OpenGL the list is replaced by
    // what the device reports.
    variant.constantBuffers.emplace_back().byteSize = 16;
    ComputeShader* shader = MakeShader({variant});
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The recording device reflects nothing, so no buffer remains.
    EXPECT_TRUE(shader->GetVariants()[0].constantBuffers.empty());
    EXPECT_TRUE(shader->GetConstantBufferData().empty());
    // The kernel keeps its entry even though it has no program, so kernel indices still match the
    // variant's list.
    EXPECT_EQ(shader->GetKernel(0).program, nullptr);
}

TEST_F(ComputeShaderTest, VariantsRoundTripThroughTheStoredForm)
{
    StartDevice(4);
    ComputeShaderVariant variant = Variant(16, 0, 1);
    variant.resourcesResolved = true;
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.name.id = PropertyNameToId("CSMain");
    kernel.code = {'a', 'b', 'c'};
    ComputeShaderResource buffer;
    buffer.name.id = PropertyNameToId("Data");
    buffer.bindPoint = 3;
    // Bind point 4 and offset 8 differ from each other and from the resource's own bind point 3,
    // so swapped fields would show.
    buffer.counter = {4, 8};
    kernel.inBuffers = {buffer};
    ComputeShaderCB& cb = variant.constantBuffers.emplace_back();
    cb.name.id = PropertyNameToId("Params");
    cb.byteSize = 32;
    ComputeShaderParam& param = cb.params.emplace_back();
    param.name.id = PropertyNameToId("_Scale");
    param.offset = 16;
    param.colCount = 4;
    // The small second variant follows a nested one, so a read that lost its place inside the
    // first would spoil its level.
    ComputeShader* written = MakeShader({variant, Variant(11, 2)});

    ComputeShader* read = CreateObject<ComputeShader>(kMemShader);
    // Names are compared by identifier before the shader wakes, so the read itself must already
    // have turned the stored texts into identifiers.
    ReadRootFromBytes<ReadTransfer>(*read, WriteRootToBytes(*written));
    ASSERT_EQ(read->GetVariants().size(), 2u);
    const ComputeShaderVariant& back = read->GetVariants()[0];
    EXPECT_TRUE(back.resourcesResolved);
    ASSERT_EQ(back.kernels.size(), 1u);
    EXPECT_EQ(back.kernels[0].name.id, PropertyNameToId("CSMain"));
    EXPECT_EQ(back.kernels[0].code, kernel.code);
    ASSERT_EQ(back.kernels[0].inBuffers.size(), 1u);
    EXPECT_EQ(back.kernels[0].inBuffers[0].bindPoint, 3);
    EXPECT_EQ(back.kernels[0].inBuffers[0].counter.offset, 8);
    ASSERT_EQ(back.constantBuffers.size(), 1u);
    EXPECT_EQ(back.constantBuffers[0].byteSize, 32);
    ASSERT_EQ(back.constantBuffers[0].params.size(), 1u);
    EXPECT_EQ(back.constantBuffers[0].params[0].name.id, PropertyNameToId("_Scale"));
    EXPECT_EQ(back.constantBuffers[0].params[0].offset, 16);
    EXPECT_EQ(back.constantBuffers[0].params[0].colCount, 4);
    EXPECT_EQ(read->GetVariants()[1].targetLevel, 2);

    // Waking the copy shows that the data read back is enough to build the tables: the Metal
    // variant is chosen and its buffer's bind point and counter reach slot 0.
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read->GetKernelCount(), 1);
    EXPECT_EQ(read->GetKernel(0).inBufferBindPoints[0], 3);
    EXPECT_EQ(read->GetKernel(0).inBufferCounters[0].bindpoint, 4);
}
} // namespace
