// The compute shader asset on the OpenGL ES device of the software driver: what the device
// reflects of a linked kernel becomes the kernel's lists, the variant's constant buffers, the
// binding tables and the constant-buffer layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// One resource of every kind the device reflects, and two uniform blocks.
constexpr const char* kKernelSource = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 2) buffer Data { uint values[]; };
layout(binding = 0, offset = 0) uniform atomic_uint Data_counter;
layout(std140) uniform Params { vec4 _Offset; uint _Count; };
layout(std140) uniform Extra { vec4 _Bias; };
uniform float _Scale;
uniform highp sampler2D _Source;
layout(rgba8, binding = 1) writeonly uniform highp image2D _Target;
void main()
{
    uint i = gl_GlobalInvocationID.x;
    values[i] = uint(_Offset.y + _Bias.x + _Scale) + _Count * i + uint(texelFetch(_Source, ivec2(0), 0).x);
    atomicCounterIncrement(Data_counter);
    imageStore(_Target, ivec2(i, 0), vec4(1.0));
}
)";

void RegisterComputeShaderGLESClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

const ComputeShaderResource* FindResource(const std::vector<ComputeShaderResource>& list, const char* name)
{
    const int32_t id = PropertyNameToId(name);
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const ComputeShaderResource& entry) { return entry.name.id == id; });
    return found == list.end() ? nullptr : &*found;
}

class ComputeShaderGLESTest : public glestest::PlatformContextSuite<>
{
protected:
    void SetUp() override
    {
        InitializeFastPropertyNames();
        GetGfxDevicePlatform() = {};
        ASSERT_TRUE(s_Context->IsValid());
        s_Context->Install(GetGfxDevicePlatform());
        // Interface 3 selects the OpenGL ES 3 device, whose level follows the selection (3: OpenGL
        // ES 3.0, without compute). Made with the selection taken away, the device takes its
        // highest level, OpenGL ES 3.1 with the extension pack.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        SetGfxDeviceFactory([](GfxDeviceRenderer renderer) {
            GetGfxDevicePlatform().selectedRenderingAPI = nullptr;
            return CreateGfxDeviceGLES(renderer);
        });
        ASSERT_TRUE(InitializeGfxDevice(0));
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
    }
    void TearDown() override
    {
        // The asset's programs and constant buffers go back to the device before it goes.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        GetGfxDevicePlatform() = {};
        CleanupFastPropertyNames();
    }

    // An asset with one kernel of the source for the device's renderer and level; the stored
    // lists are what an earlier build resolved.
    ComputeShader* MakeShader(bool resourcesResolved)
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = GetGfxDevice().GetRenderer();
        variant.targetLevel = GetGraphicsCaps().gles.glLevel;
        variant.resourcesResolved = resourcesResolved;
        // The OpenGL devices list the constant buffers themselves: a stored one is dropped.
        variant.constantBuffers.emplace_back().name.id = PropertyNameToId("Stale");
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name.id = PropertyNameToId("CSMain");
        kernel.code.assign(kKernelSource, kKernelSource + std::strlen(kKernelSource));
        ComputeShaderResource stored;
        stored.name.id = PropertyNameToId("Stored");
        stored.bindPoint = 9;
        kernel.textures = kernel.inBuffers = kernel.outBuffers = kernel.cbs = {stored};
        ComputeShader* shader = CreateObject<ComputeShader>(kMemShader);
        shader->GetVariants() = {variant};
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        return shader;
    }

    ObjectModelEnvironment m_Environment{&RegisterComputeShaderGLESClasses};
};

TEST_F(ComputeShaderGLESTest, TheReflectedProgramGivesTheKernelsListsTablesAndConstantBuffers)
{
    ComputeShader* shader = MakeShader(false);
    ASSERT_EQ(shader->GetVariants().size(), 1u) << "the variant of the device is found";
    const ComputeShaderVariant& variant = shader->GetVariants()[0];
    const ComputeShaderKernel& kernel = variant.kernels[0];
    ASSERT_EQ(shader->GetKernelCount(), 1);
    const ComputeKernelRuntime& runtime = shader->GetKernel(0);
    EXPECT_NE(runtime.program, nullptr);

    // Both blocks, with their members, in place of the stored buffer.
    ASSERT_EQ(variant.constantBuffers.size(), 2u);
    const ComputeShaderCB* params = nullptr;
    for (const ComputeShaderCB& cb : variant.constantBuffers)
        if (cb.name.id == PropertyNameToId("Params"))
            params = &cb;
    ASSERT_NE(params, nullptr);
    EXPECT_GE(params->byteSize, 20);
    ASSERT_EQ(params->params.size(), 2u);
    // Back to back in list order, zeroed.
    const int32_t first = variant.constantBuffers[0].byteSize, second = variant.constantBuffers[1].byteSize;
    EXPECT_EQ(shader->GetConstantBufferOffset(0), 0);
    EXPECT_EQ(shader->GetConstantBufferOffset(1), first);
    EXPECT_EQ(shader->GetConstantBufferSize(1), second);
    EXPECT_EQ(shader->GetConstantBufferData(), std::vector<uint8_t>(size_t(first + second), 0));

    // Each block's binding lands in the slot of its buffer.
    ASSERT_EQ(kernel.cbs.size(), 2u);
    EXPECT_EQ(FindResource(kernel.cbs, "Stored"), nullptr);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        const ComputeShaderResource* block =
            FindResource(kernel.cbs, NameOfProperty(variant.constantBuffers[size_t(slot)].name.id));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(runtime.cbBindPoints[slot], block->bindPoint);
    }
    EXPECT_EQ(runtime.cbBindPoints[2], -1);

    // The resource lists are the program's.
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].name.id, PropertyNameToId("_Source"));
    EXPECT_EQ(runtime.textureBindPoints[0], kernel.textures[0].bindPoint);
    EXPECT_EQ(runtime.textureDimensions[0], 2);
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.inBuffers[0].name.id, PropertyNameToId("Data"));
    EXPECT_EQ(runtime.inBufferBindPoints[0] & 0xFFFF, 2);
    ASSERT_EQ(kernel.outBuffers.size(), 1u);
    EXPECT_EQ(kernel.outBuffers[0].name.id, PropertyNameToId("_Target"));
    EXPECT_EQ(runtime.outBindPoints[0], 1);
    EXPECT_EQ(runtime.outTextureDimensions[0], 2);
    // The loose uniform, outside the blocks.
    ASSERT_EQ(runtime.uniforms.size(), 1u);
    EXPECT_EQ(runtime.uniforms[0].name.id, PropertyNameToId("_Scale"));
    EXPECT_EQ(runtime.uniforms[0].type, kComputeUniformFloat);
}

TEST_F(ComputeShaderGLESTest, AResolvedVariantKeepsItsListsButTakesTheBlocksAnew)
{
    ComputeShader* shader = MakeShader(true);
    const ComputeShaderKernel& kernel = shader->GetVariants()[0].kernels[0];
    const ComputeKernelRuntime& runtime = shader->GetKernel(0);
    for (const auto* list : {&kernel.textures, &kernel.inBuffers, &kernel.outBuffers})
    {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ((*list)[0].name.id, PropertyNameToId("Stored"));
    }
    EXPECT_EQ(runtime.textureBindPoints[0], 9);
    EXPECT_EQ(runtime.outBindPoints[0], 9);
    EXPECT_EQ(kernel.cbs.size(), 2u);
    EXPECT_EQ(FindResource(kernel.cbs, "Stored"), nullptr);
    EXPECT_EQ(shader->GetVariants()[0].constantBuffers.size(), 2u);
}

TEST_F(ComputeShaderGLESTest, AKernelTheDriverRejectsKeepsANullProgram)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = GetGfxDevice().GetRenderer();
    variant.targetLevel = GetGraphicsCaps().gles.glLevel;
    const std::string broken = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undefined(); }\n";
    variant.kernels.emplace_back().code.assign(broken.begin(), broken.end());
    ComputeShader* shader = CreateObject<ComputeShader>(kMemShader);
    shader->GetVariants() = {variant};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(shader->GetKernelCount(), 1);
    EXPECT_EQ(shader->GetKernel(0).program, nullptr);
    EXPECT_TRUE(shader->GetConstantBufferData().empty());
}
} // namespace
