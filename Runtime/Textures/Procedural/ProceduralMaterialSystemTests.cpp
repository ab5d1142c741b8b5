// The procedural-material system: its thread, the command lists, the hand-over of results and
// uploads, texture inputs, the memory budget and its destruction, with the kit's generator and
// the recording device.
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
namespace kit = ProceduralMaterialKit;
using namespace proceduraltest;

// Handed by address to the fixture's ObjectModelEnvironment, so that the texture classes and the
// kit's classes are known before a test creates an object of them.
void RegisterSystemTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

// Drives the system in two ways. WaitForAll runs everything to the end, including the main-thread
// steps that the thread needs. RunThreadOnce stops halfway, with the thread finished and its
// results not yet taken, so a test can change or destroy a material at exactly that point and then
// take the results with a step of its own.
class ProceduralMaterialSystemTest : public ::testing::Test
{
protected:
    // The capabilities are copied in the initializer list, before the body installs the recording
    // device and changes maxTextureSize, so the destructor can put back what was there before the
    // test.
    ProceduralMaterialSystemTest() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    ~ProceduralMaterialSystemTest() override
    {
        // The thread must be idle before the objects that its commands refer to are destroyed. The
        // pointer is null when a test has destroyed the system itself, and then there is nothing
        // to wait for.
        if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
            system->WaitForAll();
        // Objects go before the device, so that textures are still destroyed with a device
        // present. The saved capabilities come back last, when nothing of the test uses the
        // changed ones any more.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Looks the system up on each call instead of keeping a reference, and dereferences without a
    // check, so it must not be called after DestroyProceduralMaterialSystem.
    ProceduralMaterialSystem& System() { return *GetProceduralMaterialSystemPtr(); }
    // The cast relies on the constructor having installed a RecordingGfxDevice.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // Picks out the generated images by their size: they are 4 x 4, while the input pictures of
    // these tests are 2 x 2 and are not counted. The device's record goes back to the start of the
    // test, so a test interested in later uploads subtracts an earlier count.
    size_t CountGeneratedUploads() const
    {
        size_t count = 0;
        for (const RecordedTextureUpload& upload :
             static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetTextureUploads())
            count += upload.width == 4 && upload.height == 4;
        return count;
    }
    // Hands the main list over and waits, without a main-thread step, until the thread is done.
    void RunThreadOnce()
    {
        System().Update(true);
        // The deadline turns a thread that never finishes into a failed test instead of a hang. No
        // main-thread step runs in this loop, so a thread that waits here for a texture input
        // would stay busy until the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (System().IsThreadBusy() && std::chrono::steady_clock::now() < deadline)
            Thread::Sleep(0.001);
        // A fatal assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_FALSE(System().IsThreadBusy());
    }
    const kit::Counters& EngineCounters() { return kit::ContextGetCounters(System().GetEngineContext()); }
    // The readable RGBA32 output keeps its top level: pixel 0 of it.
    static std::vector<uint8_t> FirstPixel(const ProceduralTexture& texture)
    {
        const std::vector<uint8_t>& baked = texture.GetBakedData();
        // With fewer than four bytes the result is an empty vector, so a comparison with an
        // expected pixel fails instead of reading past the end. An empty result also stays
        // distinct from a pixel of four zeros.
        return baked.size() < 4 ? std::vector<uint8_t>() : std::vector<uint8_t>(baked.begin(), baked.begin() + 4);
    }

    // A 2 x 2 texture of one colour, for an image input.
    static Texture2D* MakePicture(uint8_t red, uint8_t green, uint8_t blue)
    {
        Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
        EXPECT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0));
        PaintPicture(*picture, red, green, blue);
        return picture;
    }
    // Kept apart from MakePicture because ASSERT_TRUE returns without a value and so needs a void
    // function. It can also repaint a texture already in use, which gives new pixels under the
    // same instance ID.
    static void PaintPicture(Texture2D& picture, uint8_t red, uint8_t green, uint8_t blue)
    {
        ImageReference pixels;
        ASSERT_TRUE(picture.GetWriteImageReference(pixels, 0, 0));
        // Treats the 2 x 2 level as four pixels of four bytes in one run without row padding: the
        // last pixel starts at byte 12.
        for (int32_t i = 0; i < 4; ++i)
        {
            uint8_t* pixel = pixels.data + i * 4;
            pixel[0] = red, pixel[1] = green, pixel[2] = blue, pixel[3] = 255;
        }
    }
    // The texture travels as an instance ID; the four zeros merely fill the scalar argument.
    // Setting the texture that is already set still counts as a change, since its pixels may be
    // new.
    static void SetPicture(ProceduralMaterial& material, const Texture2D& picture)
    {
        const float none[4] = {};
        material.SetInputValue("picture", none, picture.GetInstanceID());
    }

    // Members are built in this order and destroyed in reverse, so the object environment is there
    // before the constructor's body runs and outlives the destructor's body, which still destroys
    // objects.
    ObjectModelEnvironment m_Environment{&RegisterSystemTestClasses};
    GraphicsCaps m_SavedCaps;
    LogCapture m_Log;
};

TEST_F(ProceduralMaterialSystemTest, TheThreadRunsAtTheLowestPriorityUnderItsName)
{
    EXPECT_STREQ(System().GetThread().GetName(), "KolviProceduralThread");
    EXPECT_EQ(System().GetThread().GetPriority(), 0);
    EXPECT_TRUE(System().GetThread().IsRunning());
    EXPECT_FALSE(System().IsBusy());
}

TEST_F(ProceduralMaterialSystemTest, MaterialsQueuedInOneFrameAreLinkedInOneBatchAndGenerated)
{
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 3; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}));
    // No step has run since the materials were made, so all three link commands are still in the
    // main list and can go to the thread together.
    EXPECT_EQ(System().CountMainListCommands(kProceduralCommandQueueForLink), 3u);
    EXPECT_TRUE(System().IsBusy());
    System().WaitForAll();
    EXPECT_EQ(EngineCounters().handleInits, 1u) << "one pack for the three";
    for (ProceduralMaterial* material : materials)
    {
        SCOPED_TRACE(material->GetInstanceID());
        // Materials linked in one batch share one linked-data object, so comparing each pointer
        // with the first material's is enough.
        EXPECT_EQ(material->m_Data.linkedData, materials[0]->m_Data.linkedData);
        EXPECT_FALSE(material->IsProcessing());
        const ProceduralTexture* texture = OutputTexture(*material, 0);
        EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentGenerated);
        EXPECT_EQ(texture->GetCurrentImage(), (TextureParameters{4, 4, 1, kTexFormatRGBA32}));
    }
    EXPECT_EQ(CountGeneratedUploads(), 3u);
    EXPECT_FALSE(System().IsBusy());
    // With three materials the expected count is 4: one, plus one for each material. A higher
    // count would mean that something in the system still keeps the package alive.
    EXPECT_EQ(archive->GetPackageData()->GetRefCount(), 1 + int32_t(materials.size()))
        << "the kept snapshot holds no reference";
}

TEST_F(ProceduralMaterialSystemTest, ABatchPastTheKitsOutputLimitIsLinkedInParts)
{
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    std::vector<ProceduralMaterial*> materials;
    // One output per material gives six outputs more than one pack may select, so the batch has to
    // be split into two packs.
    for (uint32_t i = 0; i < kit::kMaxSelectedOutputs + 6; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}));
    System().WaitForAll();
    EXPECT_EQ(EngineCounters().handleInits, 2u);
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_FALSE(material->IsBroken());
        EXPECT_EQ(OutputTexture(*material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
    }
    // The first and the last material fall into different packs and therefore must not share
    // linked data.
    EXPECT_NE(materials.front()->m_Data.linkedData, materials.back()->m_Data.linkedData);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ProceduralMaterialSystemTest, ASecondRequestBeforeTheHandOverIsMergedAndItsCountGivenBack)
{
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}});
    System().WaitForAll();
    material->RequestRegeneration();
    material->RequestRegeneration();
    // The second request finds the first still waiting in the main list and adds no command. The
    // pending count must then be 1 and not 2: a single result will come back to lower it, and a
    // count of 2 would leave the material processing for ever.
    EXPECT_EQ(System().CountMainListCommands(kProceduralCommandGenerate), 1u);
    EXPECT_EQ(material->m_PendingCount, 1);
    System().WaitForAll();
    EXPECT_EQ(material->m_PendingCount, 0);
}

TEST_F(ProceduralMaterialSystemTest, AValueSetWhileItsRequestRunsSurvivesTheResultAndReachesTheNextImage)
{
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}}, {MakeStoneColorInput()},
                                                     kProceduralLoadGenerate, kProceduralReadable);
    System().WaitForAll();
    // Kept for comparison, because taking a result must not replace the material's linked data.
    const ThreadSharedObject* linked = material->m_Data.linkedData;
    ChangeStoneColor(*material, 1.0f);
    material->RequestRegeneration();
    RunThreadOnce();
    // The image for red 1.0 is finished but not taken, so this change falls between the generation
    // and the step that merges its result into the material.
    ChangeStoneColor(*material, 0.0f);
    System().Update(true);
    EXPECT_FALSE(material->IsProcessing());
    // Red is 255 from the requested 1.0, not 0 from the later value. Green 102 and blue 153 are
    // 0.4 and 0.6 of 255 and stay the same in both images.
    EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), (std::vector<uint8_t>{255, 102, 153, 255}));
    EXPECT_EQ(material->FindInput("$color")->value.scalar[0], 0.0f) << "the value set meanwhile";
    EXPECT_EQ(material->m_Data.linkedData, linked);
    EXPECT_EQ(material->m_Data.m_PrototypeName, "Stone");
    ASSERT_EQ(material->m_Data.outputs.size(), 1u);
    EXPECT_EQ(material->m_Data.outputs[0].present, 1) << "the state taken from the request";
    // The value 0.0 that survived the merge is now requested, so red becomes 0. Had the result
    // overwritten the inputs, this image would show 255 again.
    material->RequestRegeneration();
    System().WaitForAll();
    EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), (std::vector<uint8_t>{0, 102, 153, 255}));
}

TEST_F(ProceduralMaterialSystemTest, ATextureSetWhileItsRequestRunsReachesTheNextImage)
{
    Texture2D* first = MakePicture(10, 20, 30);
    Texture2D* second = MakePicture(40, 50, 60);
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kPictureOutput, 1}},
                                                     {MakeStoneColorInput(), MakeStonePictureInput(first->GetInstanceID())},
                                                     kProceduralLoadGenerate, kProceduralReadable);
    System().WaitForAll();
    material->RequestRegeneration();
    // The request is still in the main list here, not yet with the thread. It must already carry
    // its own inputs, or the image would show the second picture.
    SetPicture(*material, *second);
    System().WaitForAll();
    EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), (std::vector<uint8_t>{10, 20, 30, 255})) << "the request's";
    EXPECT_EQ(material->FindInput("picture")->value.texture.GetInstanceID(), second->GetInstanceID());
    material->RequestRegeneration();
    System().WaitForAll();
    EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), (std::vector<uint8_t>{40, 50, 60, 255}));
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// The first request is still queued when the values change, and the second request must compare
// with what the first one carried. For example, 0.5 requested and 0.7 set meanwhile has to compute
// again, while 0.5 set over 0.5 must not.
TEST_F(ProceduralMaterialSystemTest, WhatIsSetWhileARequestRunsDecidesWhetherTheNextOneComputes)
{
    Texture2D* picture = MakePicture(10, 20, 30);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float redBefore; // set before the request
        std::optional<float> redMeanwhile;
        bool pictureMeanwhile; // the same texture, with new pixels
        bool nextComputes;
    } cases[] = {
        {"nothing", 0.5f, std::nullopt, false, false},
        {"the same value again", 0.5f, 0.5f, false, false},
        {"another value", 0.5f, 0.7f, false, true},
        {"the same texture again", 0.5f, std::nullopt, true, true},
        {"a NaN held throughout", nan, std::nullopt, false, false},
    };
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProceduralMaterialInput pictureInput = MakeStonePictureInput(picture->GetInstanceID());
        // Ties the picture input to the picture output, so that a change of the picture marks that
        // output for computing.
        pictureInput.alteredTexturesUID = {kPictureOutput};
        // A new material for each case keeps the inputs of one case out of the next. The picture
        // is shared and stays repainted, which does no harm because this test counts computed
        // outputs and compares no colours.
        ProceduralMaterial* material = MakeStoneMaterial(archive, {{kColorOutput, 1}, {kPictureOutput, 1}},
                                                         {MakeStoneColorInput(), pictureInput});
        System().WaitForAll();
        ChangeStoneColor(*material, c.redBefore);
        material->RequestRegeneration();
        if (c.redMeanwhile)
            ChangeStoneColor(*material, *c.redMeanwhile);
        if (c.pictureMeanwhile)
        {
            PaintPicture(*picture, 70, 80, 90);
            SetPicture(*material, *picture);
        }
        System().WaitForAll();
        // Copied as a number after the first request has finished, so that any rise seen later
        // belongs to the second request alone.
        const uint32_t before = EngineCounters().outputs;
        material->RequestRegeneration();
        System().WaitForAll();
        EXPECT_EQ(EngineCounters().outputs > before, c.nextComputes);
        EXPECT_FALSE(material->IsProcessing());
    }
}

TEST_F(ProceduralMaterialSystemTest, FortyFiveMaterialsFinishingTogetherUploadOverTwoSteps)
{
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    std::vector<ProceduralMaterial*> materials;
    // These materials generate nothing on loading, so the 45 uploads counted below come from the
    // explicit requests, one for each material.
    for (int i = 0; i < 45; ++i)
        materials.push_back(MakeStoneMaterial(archive, {{kColorOutput, 1}}, {MakeStoneColorInput()},
                                              kProceduralLoadNothing));
    for (ProceduralMaterial* material : materials)
        material->RequestRegeneration();
    System().WaitForAll();
    const size_t first = CountGeneratedUploads();
    ASSERT_EQ(first, 45u);
    for (ProceduralMaterial* material : materials)
    {
        ChangeStoneColor(*material, 0.9f);
        material->RequestRegeneration();
    }
    // All 45 images are finished and none is taken yet, so the next step meets them all at once.
    RunThreadOnce();
    System().Update(true);
    // One step uploads 40 images and leaves 45 - 40 = 5 ready; the following step uploads those.
    EXPECT_EQ(CountGeneratedUploads() - first, 40u);
    EXPECT_EQ(System().GetReadyImageCount(), 5);
    System().Update(true);
    EXPECT_EQ(CountGeneratedUploads() - first, 45u);
    EXPECT_EQ(System().GetReadyImageCount(), 0);
    // The lists hold at most 32 commands of memory between uses.
    System().WaitForAll();
    // The 45 requests of a round are more than the 32 commands a list may keep, so a list that
    // held them all has to give memory back once it is empty.
    EXPECT_LE(System().GetMainListCapacity(), ProceduralMaterialSystem::kKeptListCapacity);
    EXPECT_LE(System().GetThreadListCapacity(), ProceduralMaterialSystem::kKeptListCapacity);
    EXPECT_LE(System().GetResultListCapacity(), ProceduralMaterialSystem::kKeptListCapacity);
}

TEST_F(ProceduralMaterialSystemTest, AMaterialDestroyedInFlightHasItsImagesFreedAndTheSystemGoesIdle)
{
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}, {kSecondColorOutput, 1}});
    System().WaitForAll();
    const size_t before = CountGeneratedUploads();
    ChangeStoneColor(*material, 0.9f);
    material->RequestRegeneration();
    RunThreadOnce();
    // The results for both outputs are posted but not taken, so the next step finds images whose
    // material no longer exists. It must drop them without an upload and without leaving them
    // counted as ready, or the system would never become idle.
    Object::DestroySingle(material);
    System().Update(true);
    EXPECT_EQ(System().GetReadyImageCount(), 0);
    EXPECT_EQ(CountGeneratedUploads(), before);
    System().WaitForAll();
    EXPECT_FALSE(System().IsBusy());
}

TEST_F(ProceduralMaterialSystemTest, TheSystemStaysBusyUntilTheFenceAfterTheLastUpload)
{
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}});
    System().WaitForAll();
    ChangeStoneColor(*material, 0.9f);
    material->RequestRegeneration();
    RunThreadOnce();
    System().Update(true);
    EXPECT_EQ(OutputTexture(*material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
    EXPECT_EQ(System().GetReadyImageCount(), 0);
    EXPECT_TRUE(System().IsBusy()) << "the fence command is still to run";
    // The upload itself queues this command, and it stays in the main list until the next step
    // hands it over. IsBusy therefore covers commands the thread has not received, which
    // IsThreadBusy alone would not show.
    EXPECT_EQ(System().CountMainListCommands(kProceduralCommandWaitForFence), 1u);
    RunThreadOnce();
    EXPECT_FALSE(System().IsBusy());
}

TEST_F(ProceduralMaterialSystemTest, TextureInputsAreReadOnTheMainThreadAndAGoneOneIsRed)
{
    Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
    ASSERT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    ImageReference pixels;
    ASSERT_TRUE(picture->GetWriteImageReference(pixels, 0, 0));
    for (int32_t i = 0; i < 4; ++i)
    {
        uint8_t* pixel = pixels.data + i * 4;
        pixel[0] = 10, pixel[1] = 20, pixel[2] = 30, pixel[3] = 255;
    }
    Texture2D* gone = CreateObject<Texture2D>(kMemBaseObject);
    // Read while the object exists; after its destruction the test uses this number and never the
    // pointer.
    const int32_t goneID = gone->GetInstanceID();
    const struct
    {
        const char* name;
        int32_t textureInstanceID;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"picture", picture->GetInstanceID(), {10, 20, 30, 255}},
        {"gone after loading", goneID, {255, 0, 0, 255}},
        {"none", 0, {0, 0, 0, 0}},
    };
    ProceduralMaterialArchive* archive = MakeStoneArchive();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        ProceduralMaterial* material = MakeStoneMaterial(archive, {{kPictureOutput, 1}},
                                                         {MakeStoneColorInput(), MakeStonePictureInput(c.textureInstanceID)},
                                                         kProceduralLoadGenerate, kProceduralReadable);
        // Destroyed after the material has taken the ID but before any step, so the thread's
        // request for the pixels finds no object.
        if (c.textureInstanceID == goneID)
            Object::DestroySingle(gone);
        // The thread asks the main thread for the pixels while WaitForAll runs the main-thread step.
        System().WaitForAll();
        EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), c.expected);
        // The streamed part is evaluated only when the expectation fails, so the first message is
        // not read from an empty list.
        EXPECT_TRUE(m_Log.GetMessages().empty()) << m_Log.GetMessages()[0].message;
    }
}

TEST_F(ProceduralMaterialSystemTest, ATextureInputWithoutDataIsReportedAndRed)
{
    // InitTexture is not called, so the object is found by its ID but has no pixels. Unlike a
    // texture that has gone, which turns red silently, this one is also reported.
    Texture2D* empty = CreateObject<Texture2D>(kMemBaseObject);
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kPictureOutput, 1}},
                                                     {MakeStoneColorInput(), MakeStonePictureInput(empty->GetInstanceID())},
                                                     kProceduralLoadGenerate, kProceduralReadable);
    System().WaitForAll();
    EXPECT_EQ(m_Log.CountMessage("ProceduralMaterial(stone): Unexpected error (Texture input is not in RAM), try a "
                                 "reimport"),
              1u);
    EXPECT_EQ(FirstPixel(*OutputTexture(*material, 0)), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(ProceduralMaterialSystemTest, TheBudgetRisesThroughItsStepsAndStopsAtTheLast)
{
    // The archive is made with 2^40, far above 2^28, the largest finite budget.
    ProceduralMaterial* material =
        MakeStoneMaterial(MakeStoneArchive(uint64_t(1) << 40), {{kColorOutput, 1}});
    System().WaitForAll();
    // The raw pointer is read again after each round, which works because regenerating keeps the
    // same linked data. The reads follow WaitForAll, when the thread is no longer changing the
    // step.
    auto* linked = static_cast<ProceduralMaterialLinkedData*>(material->m_Data.linkedData);
    ASSERT_NE(linked, nullptr);
    // The step after loading and three more requests give four values, enough to see each of the
    // steps 0 to 3 even if a request raises the budget by just one.
    std::vector<int32_t> steps = {linked->budgetStep};
    for (int i = 0; i < 3; ++i)
    {
        material->RequestRegeneration();
        System().WaitForAll();
        steps.push_back(linked->budgetStep);
    }
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i], steps[i - 1]);
    EXPECT_EQ(steps.back(), 3) << "64 MiB, 128 MiB, 256 MiB, then no limit";
    const uint64_t budgets[] = {0x4000000, 0x8000000, 0x10000000, 0, 1};
    for (int32_t step = 0; step < 5; ++step)
        EXPECT_EQ(GetProceduralMemoryBudget(step), budgets[step]) << step;
    EXPECT_EQ(OutputTexture(*material, 0)->GetOutputInfo().contentState, kProceduralContentGenerated);
}

TEST_F(ProceduralMaterialSystemTest, ErrorsOfTheThreadAreLoggedOnTheMainThreadWithTheMaterialsName)
{
    ProceduralMaterial* material = MakeStoneMaterial(MakeStoneArchive(), {{kColorOutput, 1}});
    System().WaitForAll();
    System().ReportError("Failed to apply procedural material input", material->GetInstanceID(), 9);
    // No object has this ID, so the message falls back to INVALID for the name. Both reports share
    // their text and still come out as two messages, in the order they were made.
    System().ReportError("Failed to apply procedural material input", 123457, 4);
    System().Update(true);
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "Failed to apply procedural material input Material(stone) Error Code (9)");
    EXPECT_EQ(messages[1].message, "Failed to apply procedural material input Material(INVALID) Error Code (4)");
    EXPECT_TRUE(messages[0].onMainThread);
}

TEST_F(ProceduralMaterialSystemTest, DestroyingTheSystemWhileItsThreadWaitsForATextureInputReturnsAtOnce)
{
    Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
    ASSERT_TRUE(picture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    MakeStoneMaterial(MakeStoneArchive(), {{kPictureOutput, 1}, {kSecondPictureOutput, 1}},
                      {MakeStoneColorInput(), MakeStonePictureInput(picture->GetInstanceID())});
    // Link, then hand the generation over: the hand-over step may answer the first of the two
    // texture requests, nobody answers the second.
    RunThreadOnce();
    System().Update(true);
    EXPECT_TRUE(System().IsThreadBusy());
    // Gives the thread time to reach its wait for the texture input, so that the destruction meets
    // a waiting thread and not one still on its way there.
    Thread::Sleep(0.1);
    const auto start = std::chrono::steady_clock::now();
    DestroyProceduralMaterialSystem();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The fixture's destructor depends on this null to skip its WaitForAll.
    EXPECT_EQ(GetProceduralMaterialSystemPtr(), nullptr);
}
} // namespace
