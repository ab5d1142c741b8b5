#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

// The procedural-material system's costs against their peers, on the recording device:
// - one 512 x 512 RGBA32 output through the whole system (queue, thread, hand-over, upload, with
//   main-thread steps back to back; the fence after an upload is carried out with the next
//   request's hand-over) against the kit's start plus one UploadTexture2D called directly
//   (target: at most 1.3 times);
// - 200 materials finishing together: the counter "steps" is the number of main-thread steps
//   their uploads take (40 materials a step: 5);
// - a step of the idle system against an empty function call (target: at most 50 times).
namespace
{
namespace kit = ProceduralMaterialKit;
using namespace proceduraltest;

void RegisterBenchmarkClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

struct SystemEnvironment
{
    SystemEnvironment()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    ~SystemEnvironment()
    {
        GetProceduralMaterialSystemPtr()->WaitForAll();
        DestroyAllLiveObjects();
        environment.reset();
        DestroyGfxDevice();
    }
    std::unique_ptr<ObjectModelEnvironment> environment = std::make_unique<ObjectModelEnvironment>(&RegisterBenchmarkClasses);
};

// "Stone" with a 512 x 512 "$outputsize".
ProceduralMaterialArchive* MakeLargeStoneArchive()
{
    kit::PackageBuilder builder;
    kit::PackageGraph& stone = builder.AddGraph("Stone");
    stone.inputs = {{kColorInput, "$color", kit::kInputFloat4, kit::FloatBits(0.2f, 0.4f, 0.6f, 1.0f)},
                    {kSizeInput, "$outputsize", kit::kInputInteger2, {9, 9, 0, 0}}};
    stone.outputs = {{kColorOutput, 1, kit::Generator::ConstantColour, {kColorInput, 0}}};
    const std::vector<uint8_t> package = builder.Build();
    auto* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    archive->GetPackageData()->m_PackageData.assign(package.begin(), package.end());
    archive->AwakeFromLoad(kDefaultAwakeFromLoad);
    return archive;
}

void BM_OneOutputThroughTheSystem(benchmark::State& state)
{
    SystemEnvironment environment;
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    ProceduralMaterial* material = MakeStoneMaterial(MakeLargeStoneArchive(), {{kColorOutput, 1}});
    system.WaitForAll();
    float red = 0.0f;
    for (auto _ : state)
    {
        red = red > 0.9f ? 0.0f : red + 0.1f;
        ChangeStoneColor(*material, red);
        material->RequestRegeneration();
        // The frames of a player, without WaitForAll's millisecond poll between them, until the
        // image is uploaded; its fence rides with the next request's hand-over, as when a player
        // regenerates every frame.
        while (material->IsProcessing())
        {
            system.Update(true);
            std::this_thread::yield();
        }
    }
    benchmark::DoNotOptimize(OutputTexture(*material, 0)->GetCurrentImage().width);
}
BENCHMARK(BM_OneOutputThroughTheSystem)->Unit(benchmark::kMicrosecond)->UseRealTime();

void* AllocateImage(size_t bytes, size_t alignment)
{
    return ProceduralMaterialSystem::OnMalloc(bytes, alignment);
}

void BM_OneOutputKitStartAndUploadDirectly(benchmark::State& state)
{
    SystemEnvironment environment;
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    ProceduralMaterial* material = MakeStoneMaterial(MakeLargeStoneArchive(), {{kColorOutput, 1}});
    system.WaitForAll();
    // The same linked data on a context of the peer's own.
    const auto* linked = static_cast<const ProceduralMaterialLinkedData*>(material->m_Data.linkedData);
    kit::Context* context = nullptr;
    kit::ContextInit(&context, nullptr, kit::kEngineApiVersion);
    kit::ContextSetCallback(context, kit::kCallbackMalloc, reinterpret_cast<void*>(&AllocateImage));
    kit::ContextSetCallback(context, kit::kCallbackFree, reinterpret_cast<void*>(&ProceduralMaterialSystem::OnFree));
    kit::Handle* handle = nullptr;
    kit::HandleInit(&handle, context, linked->data, 0);
    const ProceduralMaterialInput& input = material->m_Data.m_Inputs[0];
    const uint32_t uid = uint32_t(material->m_Data.outputs[0].m_ProceduralTextureUID);
    const TextureID texture = OutputTexture(*material, 0)->GetTextureID();
    float value[4] = {0.0f, 0.4f, 0.6f, 1.0f};
    for (auto _ : state)
    {
        value[0] = value[0] > 0.9f ? 0.0f : value[0] + 0.1f;
        kit::HandlePushSetInput(handle, 0, input.internalIndex, uint32_t(input.internalType), value, 0);
        kit::HandlePushOutputs(handle, kit::kPushOutputsFlags, &uid, 1, 0);
        kit::HandleStart(handle);
        kit::ImageData image{};
        kit::HandleGetOutputs(handle, uid, &image);
        GetGfxDevice().UploadTexture2D(texture, 2, static_cast<const uint8_t*>(image.pixels),
                                       size_t(image.width) * image.height * 4, image.width, image.height,
                                       kTexFormatRGBA32, 1, 0, 0, 0);
        ProceduralMaterialSystem::OnFree(image.pixels);
    }
    kit::HandleRelease(handle);
    kit::ContextRelease(context);
}
BENCHMARK(BM_OneOutputKitStartAndUploadDirectly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TwoHundredMaterialsFinishingTogether(benchmark::State& state)
{
    SystemEnvironment environment;
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 200; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}));
    system.WaitForAll();
    float red = 0.0f;
    int64_t steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        red = red > 0.9f ? 0.0f : red + 0.1f;
        for (ProceduralMaterial* material : materials)
        {
            ChangeStoneColor(*material, red);
            material->RequestRegeneration();
        }
        // Hand over, let the thread finish everything, then take the results in the next step.
        system.Update(true);
        while (system.IsThreadBusy())
            Thread::Sleep(0.0001);
        state.ResumeTiming();
        steps = 0;
        do
        {
            system.Update(true);
            ++steps;
        } while (system.GetReadyImageCount() > 0);
        state.PauseTiming();
        system.WaitForAll();
        state.ResumeTiming();
    }
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_TwoHundredMaterialsFinishingTogether)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IdleSystemUpdate(benchmark::State& state)
{
    SystemEnvironment environment;
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    for (auto _ : state)
        system.Update(false);
}
BENCHMARK(BM_IdleSystemUpdate);

[[gnu::noinline]] void EmptyStep(bool skip)
{
    benchmark::DoNotOptimize(skip);
}

void BM_EmptyFunctionCall(benchmark::State& state)
{
    for (auto _ : state)
        EmptyStep(false);
}
BENCHMARK(BM_EmptyFunctionCall);
} // namespace
