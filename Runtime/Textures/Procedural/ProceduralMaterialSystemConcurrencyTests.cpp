// The procedural-material system under load: the main thread keeps changing inputs, queuing
// requests and stepping while the generation thread links, generates, asks for texture inputs
// and raises its memory budget; then the system is destroyed while its thread waits for the main thread.
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
using namespace proceduraltest;

constexpr int kMaterials = 8;
constexpr int kRounds = 30;
constexpr int kLinkBatches = 200;

void RegisterConcurrencyTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

class ProceduralMaterialSystemConcurrency : public ::testing::Test
{
protected:
    ProceduralMaterialSystemConcurrency() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    ~ProceduralMaterialSystemConcurrency() override
    {
        if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
            system->WaitForAll();
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    Texture2D* MakePicture()
    {
        Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
        EXPECT_TRUE(picture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        return picture;
    }

    ObjectModelEnvironment m_Environment{&RegisterConcurrencyTestClasses};
    GraphicsCaps m_SavedCaps;
    LogCapture m_Log;
};

// The thread watches its work semaphore before sleeping only with a processor to spare: both ways
// of waiting, with two processors and with a single one, whatever the host has.
class ProceduralMaterialSystemWaysOfWaiting : public ProceduralMaterialSystemConcurrency,
                                              public ::testing::WithParamInterface<int>
{
protected:
    ProceduralMaterialSystemWaysOfWaiting()
    {
        SetProcessorCountOverride(GetParam());
        DestroyProceduralMaterialSystem();
        CreateProceduralMaterialSystem();
    }
    ~ProceduralMaterialSystemWaysOfWaiting() override { SetProcessorCountOverride(0); }

    // kMaterials readable materials of one archive, each with a colour and a picture output and a
    // texture input, so the thread asks the main thread for the picture's pixels.
    std::vector<ProceduralMaterial*> MakeMaterialsWithAPictureInput()
    {
        ProceduralMaterialArchive* archive = MakeStoneArchive(uint64_t(1) << 30);
        Texture2D* picture = MakePicture();
        std::vector<ProceduralMaterial*> materials;
        for (int i = 0; i < kMaterials; ++i)
            materials.push_back(
                MakeStoneMaterial(archive, {{kColorOutput, 1}, {kPictureOutput, 1}},
                                  {MakeStoneColorInput(), MakeStonePictureInput(picture->GetInstanceID())},
                                  kProceduralLoadGenerate, kProceduralReadable));
        return materials;
    }
};

INSTANTIATE_TEST_SUITE_P(ProcessorCounts, ProceduralMaterialSystemWaysOfWaiting, ::testing::Values(2, 1));

TEST_P(ProceduralMaterialSystemWaysOfWaiting, RequestsOfManyMaterialsMeetTheThreadWithoutLosingAny)
{
    const std::vector<ProceduralMaterial*> materials = MakeMaterialsWithAPictureInput();
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kMaterials; ++i)
            if ((round + i) % 3 == 0)
            {
                ChangeStoneColor(*materials[size_t(i)], float(round % 10) / 10.0f);
                materials[size_t(i)]->RequestRegeneration();
            }
        system.Update(false);
        Thread::Sleep(0.0005);
    }
    system.WaitForAll();
    EXPECT_FALSE(system.IsBusy());
    EXPECT_EQ(system.GetReadyImageCount(), 0);
    EXPECT_TRUE(m_Log.GetMessages().empty());
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->m_PendingCount, 0);
        EXPECT_EQ(OutputTexture(*material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
    }
}

TEST_P(ProceduralMaterialSystemWaysOfWaiting, WaitForAllMeetsEachRequestOfTheThreadWhileItWatches)
{
    // Every round waits at once: the waiting main thread meets the thread's texture-input requests,
    // its posted results and its fence waits as they come, watching for them or sleeping.
    const std::vector<ProceduralMaterial*> materials = MakeMaterialsWithAPictureInput();
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    for (int round = 0; round < kRounds; ++round)
    {
        ProceduralMaterial& material = *materials[size_t(round % kMaterials)];
        ChangeStoneColor(material, float(round % 10) / 10.0f);
        material.RequestRegeneration();
        system.WaitForAll();
        ASSERT_FALSE(system.IsBusy());
        EXPECT_EQ(material.m_PendingCount, 0);
        EXPECT_EQ(OutputTexture(material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
    }
    EXPECT_EQ(system.GetReadyImageCount(), 0);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_P(ProceduralMaterialSystemWaysOfWaiting, BackToBackRequestsEachShowTheColourAskedFor)
{
    // Steps without pause, as a player regenerating every frame: each image may reuse the block of
    // the image uploaded before it, handed back to the thread with the fence.
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 2; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}, {MakeStoneColorInput()},
                                              kProceduralLoadGenerate, kProceduralReadable));
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    system.WaitForAll();
    for (int round = 0; round < kRounds; ++round)
    {
        ProceduralMaterial& material = *materials[size_t(round % 2)];
        const float red = float(round % 10) / 10.0f;
        ChangeStoneColor(material, red);
        material.RequestRegeneration();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (material.IsProcessing() && std::chrono::steady_clock::now() < deadline)
            system.Update(true);
        ASSERT_FALSE(material.IsProcessing());
        const std::vector<uint8_t>& baked = OutputTexture(material, 0)->GetBakedData();
        ASSERT_GE(baked.size(), 4u);
        EXPECT_NEAR(baked[0], red * 255.0f, 1.0f) << "round " << round;
        EXPECT_EQ(baked[3], 255);
    }
    system.WaitForAll();
    EXPECT_FALSE(system.IsBusy());
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ProceduralMaterialSystemConcurrency, LinkBatchesMeetAMainThreadTakingTheirResultsAtOnce)
{
    // Each step links one material; the main thread steps without pause, so it takes the posted
    // snapshots (and destroys them) while the thread is still finishing the batch: a read of a
    // posted snapshot by the thread would race with it.
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < kLinkBatches; ++i)
    {
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (system.IsBusy() && std::chrono::steady_clock::now() < deadline)
            system.Update(true);
        ASSERT_FALSE(system.IsBusy());
    }
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->m_PendingCount, 0);
        EXPECT_EQ(OutputTexture(*material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ProceduralMaterialSystemConcurrency, WithoutItsThreadTheStepsLinkGenerateAndFillTextureInputsThemselves)
{
    DestroyProceduralMaterialSystem();
    {
        ThreadCreationRefused refused;
        CreateProceduralMaterialSystem();
    }
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    EXPECT_FALSE(system.GetThread().IsRunning());
    Texture2D* picture = MakePicture();
    ProceduralMaterialArchive* archive = MakeStoneArchive(uint64_t(1) << 30);
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 3; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}, {kPictureOutput, 1}},
                                              {MakeStoneColorInput(), MakeStonePictureInput(picture->GetInstanceID())},
                                              kProceduralLoadGenerate, kProceduralReadable));
    for (int round = 0; round < 3; ++round)
    {
        ProceduralMaterial& material = *materials[size_t(round)];
        const float red = 0.2f * float(round + 1);
        ChangeStoneColor(material, red);
        material.RequestRegeneration();
        for (int step = 0; step < 100 && system.IsBusy(); ++step)
            system.Update(false);
        ASSERT_FALSE(system.IsBusy());
        const std::vector<uint8_t>& baked = OutputTexture(material, 0)->GetBakedData();
        ASSERT_GE(baked.size(), 4u);
        EXPECT_NEAR(baked[0], red * 255.0f, 1.0f) << "round " << round;
    }
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->m_PendingCount, 0);
        EXPECT_EQ(OutputTexture(*material, 1)->GetOutputInfo().contentState, kProceduralContentGenerated);
    }
    EXPECT_EQ(m_Log.CountMessage("Error creating thread 'KolviProceduralThread': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
}

TEST_F(ProceduralMaterialSystemConcurrency, DestructionEndsEveryWaitOfTheThread)
{
    Texture2D* picture = MakePicture();
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    for (int i = 0; i < 3; ++i)
        MakeStoneMaterial(archive, {{kPictureOutput, 1}, {kSecondPictureOutput, 1}},
                          {MakeStoneColorInput(), MakeStonePictureInput(picture->GetInstanceID())});
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    // Steps until the generations are handed over, then nobody answers the thread.
    for (int i = 0; i < 50 && system.CountMainListCommands(kProceduralCommandQueueForLink) + system.GetPendingCommands() > 0; ++i)
    {
        system.Update(true);
        Thread::Sleep(0.001);
        if (system.IsThreadBusy() && i > 2)
            break;
    }
    const auto start = std::chrono::steady_clock::now();
    DestroyProceduralMaterialSystem();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}
} // namespace
