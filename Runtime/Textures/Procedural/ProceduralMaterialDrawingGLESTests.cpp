// A procedural material, its archive and two procedural textures written by the content writer,
// loaded through the persistent manager and drawn on the OpenGL ES device on the software driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace proceduraltest;

// Identifiers of the four objects inside the stored file; WriteStone stores under them and the
// tests load by them.
constexpr int64_t kArchivePath = 1, kMaterialPath = 2, kRawTexturePath = 3, kCompressedTexturePath = 4;

void RegisterDrawingTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

// Fixture that stores the material in a file and loads it again on a real device, so a test covers
// the way from serialized data to drawn pixels. It replaces global state (the device, its platform
// and the graphics caps) and puts the caps back afterwards.
class ProceduralMaterialDrawing : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterDrawingTestClasses);
        CreatePersistentManager();
        // Saved before the device is initialised, because the caps are global and the tests that
        // follow rely on the earlier values.
        m_SavedCaps = GetGraphicsCaps();
        GetGfxDevicePlatform() = {};
        auto* device = new GfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->Initialize());
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        // Work still under way refers to the material's objects, so it is finished before they are
        // destroyed.
        if (ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr())
            system->WaitForAll();
        // The objects go before the device, since their textures live on it.
        DestroyAllLiveObjects();
        CleanupPersistentManager();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        GetGraphicsCaps() = m_SavedCaps;
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    // The archive, the material and its two outputs (RGBA32 and PVRTC) as the content writer
    // stores them, in "stone.assets".
    void WriteStone()
    {
        // These objects exist only to be serialized; the tests work on the copies loaded from the
        // file.
        ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
        archive->SetName("stone package");
        const std::vector<uint8_t> package = MakeStonePackage();
        archive->GetPackageData()->m_PackageData.assign(package.begin(), package.end());
        ProceduralMaterial* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
        material->SetName("stone");
        material->m_ProceduralMaterialPackage = archive;
        material->m_Data.m_PrototypeName = "Stone";
        material->m_Data.m_Flags = kProceduralGenerateAtLoad;
        // This mode does not use the disk cache, so the images have to come from the generation
        // itself.
        material->m_Data.m_LoadingBehavior = kProceduralLoadGenerate;
        material->m_Data.m_Inputs = {MakeStoneColorInput()};
        TestFileMapper mapper;
        std::vector<std::pair<Object*, int64_t>> stored = {{archive, kArchivePath}, {material, kMaterialPath}};
        // The format setting chooses how an output is stored: 1 keeps raw RGBA, and 0 leads to the
        // compressed texture that the first test expects to be PVRTC.
        const struct
        {
            int64_t path;
            uint32_t uid;
            int32_t format;
        } outputs[] = {{kRawTexturePath, kColorOutput, 1}, {kCompressedTexturePath, kSecondColorOutput, 0}};
        for (const auto& output : outputs)
        {
            auto* texture = CreateObject<ProceduralTexture>(kMemBaseObject);
            texture->SetName("stone output");
            texture->GetOutputInfo().Format = output.format;
            texture->GetOutputInfo().m_Mipmaps = 1;
            texture->GetOutputInfo().AlphaSourceIsGrayscale = 0;
            // The output's package UID goes into the high 32 bits, where the generation code looks
            // for it.
            texture->GetOutputInfo().m_ProceduralTextureUID = uint64_t(output.uid) << 32;
            texture->SetMaterialReference(material);
            texture->SetFilterMode(0);
            // The material refers to its textures and each texture refers back to the material, so
            // no order of writing would have every target stored first.
            material->m_Textures.push_back({texture->GetInstanceID()});
            stored.emplace_back(texture, output.path);
        }
        // All IDs are mapped before the first object is written, so that a reference to an object
        // later in the list can already be resolved.
        for (const auto& [object, path] : stored)
            mapper.Add(object->GetInstanceID(), path);
        SerializedFileWriter writer(SerializedFileLayout{});
        for (const auto& [object, path] : stored)
            AddLiveObject(writer, *object, path, kTransferFileIdentifiers, &mapper);
        // The originals are destroyed so that what the tests load is built from the file.
        for (const auto& [object, path] : stored)
            Object::DestroySingle(object);
        WriteDiskFile(PathOf("stone.assets"), writer.Write());
    }
    // Gives the instance ID for a stored object without loading it, which the asynchronous test
    // needs for its request.
    int32_t StoredID(int64_t path)
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(PathOf("stone.assets"), path);
    }
    template <class T>
    T* Load(int64_t path)
    {
        const int32_t id = GetPersistentManager()->GetInstanceIDFromPathAndFileID(PathOf("stone.assets"), path);
        // A failed load or an object of another type both come back as null, so callers check the
        // pointer.
        return dynamic_cast<T*>(GetPersistentManager()->LoadAndIntegrate(id));
    }
    static std::vector<uint8_t> Draw(const ProceduralTexture& texture, int32_t width, int32_t height)
    {
        // On this device the native pointer carries the GL texture name as a number and is not an
        // address.
        const auto name = GLuint(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture.GetTextureID())));
        EXPECT_NE(name, 0u);
        return texturetest::DrawTextureTexels(name, width, height);
    }
    static void ExpectEveryPixelNear(const std::vector<uint8_t>& pixels, const std::vector<int>& expected, int tolerance)
    {
        // Without this check an empty read would skip the loop and pass.
        ASSERT_FALSE(pixels.empty());
        // The expected colour repeats every four bytes, so byte 6 is compared with entry 2, blue.
        // A failed assertion here leaves this helper, not the calling test.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_LE(std::abs(int(pixels[i]) - expected[i % 4]), tolerance) << "byte " << i;
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
    // Lives as long as the fixture, so it also records messages from the set-up and the loading.
    LogCapture m_Log;
};

TEST_F(ProceduralMaterialDrawing, ALoadedMaterialShowsThePlaceholderThenItsGeneratedTextures)
{
    WriteStone();
    ProceduralTexture* raw = Load<ProceduralTexture>(kRawTexturePath);
    ProceduralTexture* compressed = Load<ProceduralTexture>(kCompressedTexturePath);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->GetOutputInfo().textureFormat, kTexFormatPVRTC_RGBA4);
    // Before any image: the one-pixel placeholder, ARGB32 bytes FF 00 00 FF.
    EXPECT_EQ(raw->GetOutputInfo().contentState, kProceduralContentPlaceholder);
    // ARGB order FF 00 00 FF means alpha 255, red 0, green 0 and blue 255, which is drawn as 0, 0,
    // 255, 255 in RGBA.
    EXPECT_EQ(Draw(*raw, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));

    ProceduralMaterial* material = Load<ProceduralMaterial>(kMaterialPath);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(Load<ProceduralMaterialArchive>(kArchivePath), nullptr);
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    EXPECT_TRUE(system.IsBusy());
    system.WaitForAll();
    EXPECT_FALSE(material->IsBroken());
    EXPECT_EQ(raw->GetOutputInfo().contentState, kProceduralContentGenerated);
    EXPECT_EQ(compressed->GetOutputInfo().contentState, kProceduralContentGenerated);
    EXPECT_EQ(compressed->GetCurrentImage().textureFormat, kTexFormatPVRTC_RGBA4);
    // The stored colour is 0.2, 0.4, 0.6, 1.0, and times 255 that is 51, 102, 153, 255. The raw
    // texture may be off by one for rounding, while the compressed one gets 8 because its encoding
    // is lossy.
    ExpectEveryPixelNear(Draw(*raw, 4, 4), {51, 102, 153, 255}, 1);
    ExpectEveryPixelNear(Draw(*compressed, 4, 4), {51, 102, 153, 255}, 8);

    // A new colour reaches the pixels within three steps; the system stays busy until the fence
    // after the last upload has been waited for.
    const float red[4] = {0.8f, 0.4f, 0.6f, 1.0f};
    // Only red differs from the stored colour, going from 0.2 to 0.8, or from 51 to 204 in the
    // drawn pixels.
    material->SetInputValue("$color", red);
    material->RequestRegeneration();
    std::vector<uint8_t> pixels;
    int steps = 0;
    // Each turn is one main-thread step followed by a bounded wait of up to 2000 short sleeps, so
    // a stuck thread fails the test and does not hang it.
    for (; steps < 3; ++steps)
    {
        system.Update(false);
        // The generation thread computes between the steps.
        for (int wait = 0; wait < 2000 && system.IsThreadBusy(); ++wait)
            Thread::Sleep(0.001);
        // The state may still be that of the first generation, so the pixels decide: a red above
        // 150 lies between the old 51 and the new 204. Drawing comes last, once no image is
        // waiting and no generate command is queued.
        if (raw->GetOutputInfo().contentState == kProceduralContentGenerated && system.GetReadyImageCount() == 0 &&
            !system.CountMainListCommands(kProceduralCommandGenerate) &&
            (pixels = Draw(*raw, 4, 4))[0] > 150)
            break;
    }
    // The counter reaches 3 only when the loop ran out without seeing the new colour.
    ASSERT_LT(steps, 3);
    ExpectEveryPixelNear(pixels, {204, 102, 153, 255}, 1);
    EXPECT_TRUE(system.IsBusy()) << "the fence after the upload is still to be waited for";
    EXPECT_EQ(system.CountMainListCommands(kProceduralCommandWaitForFence), 1u);
    system.WaitForAll();
    EXPECT_FALSE(system.IsBusy());
    // The message is read only when the check fails, so indexing the first entry never meets an
    // empty list.
    EXPECT_TRUE(m_Log.GetMessages().empty()) << m_Log.GetMessages()[0].message;
}

TEST_F(ProceduralMaterialDrawing, AnAsynchronousLoadCountsItselfAndEndsOnlyOnceTheTexturesAreGenerated)
{
    WriteStone();
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    // The counter belongs to the system, so the test compares against its value before the load
    // and not against a fixed number.
    const uint32_t loadsBefore = system.GetLoadCounter();
    PreloadManager queue;
    // All four objects travel in one operation, which is why the counter is expected to rise by
    // one and not by four.
    auto* operation = new LoadOperation({StoredID(kRawTexturePath), StoredID(kCompressedTexturePath),
                                         StoredID(kArchivePath), StoredID(kMaterialPath)});
    queue.AddToQueue(*operation);
    // The deadline turns an operation that never completes into a failed assertion.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        // The load advances through calls from this thread, so waiting without this call would not
        // finish it.
        queue.UpdatePreloading();
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(system.GetLoadCounter(), loadsBefore + 1);
    // Looks among the live objects and does not load, so a null here would show that the operation
    // ended without the material.
    auto* material = dynamic_cast<ProceduralMaterial*>(LookUpLiveObject(StoredID(kMaterialPath)));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_LoadStamp, loadsBefore + 1);
    // No WaitForAll comes before this check: being done has to mean that the generation has ended
    // as well.
    EXPECT_FALSE(system.IsBusy());
    auto* raw = dynamic_cast<ProceduralTexture*>(LookUpLiveObject(StoredID(kRawTexturePath)));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetOutputInfo().contentState, kProceduralContentGenerated);
    ExpectEveryPixelNear(Draw(*raw, 4, 4), {51, 102, 153, 255}, 1);
    operation->Release();
    queue.Stop();
}
} // namespace
