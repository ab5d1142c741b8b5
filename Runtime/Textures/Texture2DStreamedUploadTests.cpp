// Textures loaded from files the content writer wrote: streamed ones (pixels in a side file)
// uploaded by the asynchronous upload manager, unreadable ones reloaded from their file.
#include "Runtime/Textures/Texture2D.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2DTestSupport.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/PollUntil.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace {

// The writer stores the texture under this identifier and the loader looks it up by the same one,
// so both sides have to share it.
constexpr int64_t kTexturePathID = 1;
// The pixels start past a few bytes of other data in the side file.
constexpr uint32_t kSideFileOffset = 24;

// What WriteStreamedTexture stores. The default size of 100 x 60 has no power-of-two side, so the
// support level decides between a direct upload and converted copies.
struct StreamedTexture
{
    int32_t width = 100;
    int32_t height = 60;
    // Written into the global graphics caps before the texture is made, and still in force when it
    // is loaded. With 2 the image is uploaded at its own size, with 0 as 128 x 64 copies.
    int32_t npotSupport = 2;
    bool readable = false;
    int32_t filterMode = 0;
    int32_t wrapMode = 1;
    int32_t aniso = 3;
    int32_t usageMode = 0;
    // Bytes the stored form says the side file holds; 0 for the image data's size.
    uint32_t streamedSize = 0;
    // False stores the pixels in the texture's own block.
    bool streamed = true;
};

// The device under test comes from the derived fixture; the files, the loading and the upload
// manager are the product's.
class StreamedTextureTest : public FileSystemTest
{
protected:
    // Builds the file and object services but no device. The derived fixtures install theirs after
    // calling this, since TearDown here destroys whichever device is set.
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterTextureClasses);
        CreatePersistentManager();
        CreateAsyncReadManager();
        // The caps are global and get changed by the texture writer and the derived fixtures, so
        // they are saved here and restored in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        // The player's data folder holds the stored files and their side files, and is the
        // current directory the relative side-file paths are read from.
        ContentsFolder() = m_Root;
        DataFolderPlatform folders;
        folders.getApplicationContentsPath = [] { return ContentsFolder(); };
        SetDataFolderPlatform(folders);
        // The folder has to exist before it can become the current directory.
        std::filesystem::create_directories(DataPathOf(""));
        // The call returns the directory that was current before, which TearDown goes back to.
        m_SavedDirectory = FileSystem::SetCurrentDirectory(DataPathOf("").c_str());
    }
    void TearDown() override
    {
        // The current directory is left first, before the base fixture that owns the folder is
        // torn down.
        FileSystem::SetCurrentDirectory(m_SavedDirectory.c_str());
        SetDataFolderPlatform({});
        // Live textures go while the upload manager and the device still exist, because destroying
        // a texture waits for its queued upload and deletes its device texture.
        DestroyAllLiveObjects();
        CleanupPersistentManager();
        // The upload manager goes ahead of the read manager and the device, the two services its
        // uploads run on.
        DestroyAsyncUploadManager();
        DestroyAsyncReadManager();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        GetGraphicsCaps() = m_SavedCaps;
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    // The seam takes a plain function, so the folder lives where one can read it.
    static std::string& ContentsFolder()
    {
        // A lambda that converts to a plain function pointer can't capture the fixture, so the
        // path sits in a function-local static, set again by every SetUp.
        static std::string folder;
        return folder;
    }
    std::string DataPathOf(const std::string& name) const { return m_Root + "/Data/" + name; }

    // Writes "<name>.assets" (in the data folder) with the texture at path identifier 1 and its pixels in
    // "<name>.resS"; returns the pixels written.
    std::vector<uint8_t> WriteStreamedTexture(const StreamedTexture& description, const std::string& name = "streamed",
                                              const std::string& sidePath = "")
    {
        // Set ahead of InitTexture and left set, so that the load which follows sees the same
        // support level.
        GetGraphicsCaps().npotSupport = description.npotSupport;
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        texture->Reset();
        // The object's name is fixed, whatever the file is called; messages about a loaded texture
        // therefore say 'streamed' even for a file named texture0.
        texture->SetName("streamed");
        EXPECT_TRUE(texture->InitTexture(description.width, description.height, kTexFormatRGBA32, 0));
        texturetest::FillCodedPattern(*texture);
        texture->SetFilterMode(description.filterMode);
        texture->SetWrapMode(description.wrapMode);
        texture->SetAnisoLevel(description.aniso);
        texture->SetUsageMode(description.usageMode);
        texture->SetIsReadable(description.readable);
        const SharedTextureData& data = *texture->GetTextureData();
        // For the default description this is 100 * 60 * 4 bytes for one image, 24000.
        const size_t size = size_t(data.GetImageSize()) * size_t(data.GetImageCount());
        std::vector<uint8_t> pixels(data.GetData().begin(), data.GetData().begin() + ptrdiff_t(size));
        // The image starts at byte 24, after filler. A reader that ignored the stored offset would
        // pick up 0x5A bytes and end 24 bytes short.
        std::vector<uint8_t> side(kSideFileOffset, 0x5A);
        side.insert(side.end(), pixels.begin(), pixels.end());
        WriteDiskFile(DataPathOf(name + ".resS"), side);
        // Overrides only the size recorded in the texture; the side file still gets all the
        // pixels. The same goes for sidePath, which changes the recorded name and not where the
        // pixels are written.
        const uint32_t streamedSize = description.streamedSize ? description.streamedSize : uint32_t(size);
        // Without stream data the texture keeps its pixels in its own stored block, and the side
        // file is written but not referred to.
        if (description.streamed)
            texture->SetStreamData({kSideFileOffset, streamedSize, sidePath.empty() ? name + ".resS" : sidePath});

        SerializedFileWriter writer(SerializedFileLayout{});
        AddLiveObject(writer, *texture, kTexturePathID);
        // The source texture is destroyed before anything is loaded, so a texture found later
        // under the stored identifier has come from the file.
        Object::DestroySingle(texture);
        WriteDiskFile(DataPathOf(name + ".assets"), writer.Write());
        return pixels;
    }
    int32_t StoredTextureID(const std::string& name = "streamed")
    {
        // Turns the file and path identifier into the instance identifier by which the persistent
        // manager loads and finds the object.
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(DataPathOf(name + ".assets"), kTexturePathID);
    }
    // Read and made live at once: the awake waits for the upload.
    Texture2D& LoadStreamedTexture(const std::string& name = "streamed")
    {
        Object* object = GetPersistentManager()->LoadAndIntegrate(StoredTextureID(name));
        auto* texture = dynamic_cast<Texture2D*>(object);
        EXPECT_NE(texture, nullptr);
        return *texture;
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
    std::string m_SavedDirectory;
};

// Runs the loading on a device that records calls, so tests can count uploads and inspect their
// sizes, flags and sampler settings without a driver.
class StreamedTextureRecorded : public StreamedTextureTest
{
protected:
    void SetUp() override
    {
        StreamedTextureTest::SetUp();
        // The device is installed as the global one, and the base TearDown destroys it.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    // The cast holds because SetUp installs exactly this type.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    const std::vector<RecordedTextureUpload>& Uploads() { return Device().GetTextureUploads(); }
    const RecordedTextureParams* LastParams(TextureID texture)
    {
        return texturetest::LastTextureParams(Device(), texture);
    }
};

} // namespace

// Follows one streamed texture through its stages: reading queues the command, integration is held
// back, the upload passes finish it, and integration then completes and drops the CPU state.
TEST_F(StreamedTextureRecorded, ReadingQueuesOneCommandAndALoadOperationHoldsTheTextureBack)
{
    StreamedTexture description;
    // Readable on purpose: the final check shows that even then no CPU copy remains after a
    // streamed upload.
    description.readable = true;
    const std::vector<uint8_t> pixels = WriteStreamedTexture(description);
    {
        // Written streamed, the stored block is empty.
        const std::vector<uint8_t> bytes = ReadDiskFile(DataPathOf("streamed.assets"));
        // The whole asset file is smaller than the 24000 pixel bytes, so they can't be stored in
        // it.
        EXPECT_LT(bytes.size(), pixels.size());
    }

    LoadOperation operation({StoredTextureID()});
    // Performs the reading only. The object exists afterwards but isn't integrated, so it is
    // fetched through FindIntegrationObject.
    operation.Perform();
    auto* texture = dynamic_cast<Texture2D*>(GetPersistentManager()->FindIntegrationObject(StoredTextureID()));
    ASSERT_NE(texture, nullptr);
    // Copied because the texture's own handle is cleared by the end of the load, while the poll
    // below still needs the command and its completion count.
    const Texture2D::AsyncUploadHandle handle = texture->GetAsyncUploadHandle();
    ASSERT_NE(handle.command, nullptr);
    EXPECT_NE(handle.completionCount, 0u);
    EXPECT_EQ(GetAsyncUploadManager().GetQueuedCount(), 1u);

    const AsyncUploadCommand& command = *handle.command;
    EXPECT_EQ(command.uploadFlags, 3u) << "created, nothing uploaded yet";
    EXPECT_EQ(command.filePath, DataPathOf("streamed.resS")) << "the absolute path";
    EXPECT_EQ(command.fileOffset, kSideFileOffset);
    EXPECT_EQ(command.textureName, "streamed");
    EXPECT_EQ(command.format, kTexFormatRGBA32);
    EXPECT_EQ(command.width, 100);
    EXPECT_EQ(command.height, 60);
    // The recorded size excludes the 24 filler bytes, which are covered by fileOffset alone.
    EXPECT_EQ(command.imageSize, uint32_t(pixels.size()));
    EXPECT_EQ(command.imageCount, 1u);
    EXPECT_EQ(command.padding, 4u);
    EXPECT_EQ(command.mainTexture, texture->GetTextureID());
    EXPECT_EQ(command.requester, texture);
    // Mips 1, anisotropy 3, dimension 2, usage 0, filter 0 (anisotropy still packed as
    // applied: 1 for point filtering), wrap 1, colour space 0, one level.
    const uint32_t expectedFlags = 1u | 1u << 8 | 2u << 14 | 0u << 18 | 0u << 22 | 1u << 25;
    EXPECT_EQ(command.flags, expectedFlags);
    // With full non-power-of-two support the file's bytes can be uploaded as they are, with no
    // conversion and no second texture.
    EXPECT_FALSE(command.ConvertsIntoImages());
    EXPECT_FALSE(command.SharesSecondTexture());

    // Nothing has run the upload passes yet: the texture is held back.
    EXPECT_FALSE(operation.IntegrateTimeSliced(1000));
    EXPECT_TRUE(Uploads().empty());
    AsyncUploadManager& manager = GetAsyncUploadManager();
    // The step between polls lets the device run upload passes while the file is read
    // asynchronously. The result is asserted, so a command that doesn't finish within 30 seconds
    // ends the test here.
    ASSERT_TRUE(PollUntil([&] { return manager.IsCommandDone(command, handle.completionCount); },
                          [&] { Device().SetAsyncUploadParams(2, 4); }, std::chrono::seconds(30)));
    // The same call that returned false before now succeeds, the finished command being the only
    // thing that changed.
    EXPECT_TRUE(operation.IntegrateTimeSliced(1000));
    operation.IntegrateMainThread();

    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].texture, texture->GetTextureID());
    EXPECT_EQ(Uploads()[0].width, 100);
    EXPECT_EQ(Uploads()[0].height, 60);
    EXPECT_EQ(Uploads()[0].size, pixels.size());
    EXPECT_EQ(Uploads()[0].mipCount, 1);
    EXPECT_EQ(Uploads()[0].uploadFlags, 3u);
    const RecordedTextureParams* params = LastParams(texture->GetTextureID());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->filterMode, 0);
    EXPECT_EQ(params->wrapMode, 1);
    EXPECT_FALSE(params->hasMipmaps);
    EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(texture->GetTextureID()), texture);
    EXPECT_EQ(texture->GetTextureData(), nullptr) << "the CPU copy goes, readable or not";
    EXPECT_EQ(texture->GetAsyncUploadHandle().command, nullptr);
    // The texel size comes from the width of 100, available even though the CPU data is gone.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 100.0f);
}

TEST_F(StreamedTextureRecorded, TheAwakeWaitsThroughTheDeviceWithTheQualityLevelsBufferSize)
{
    StreamedTexture description;
    WriteStreamedTexture(description);
    // The load waits for the upload itself, so the single upload is expected right after it, with
    // no polling in the test.
    Texture2D& texture = LoadStreamedTexture();
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].texture, texture.GetTextureID());
    // The wait's passes ran with the current level's buffer size (the defaults without settings).
    EXPECT_EQ(GetAsyncUploadManager().GetBufferSizeMB(), QualitySetting().asyncUploadBufferSize);
    EXPECT_EQ(GetAsyncUploadManager().GetTimeSliceMs(), 2);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(texture.GetTextureID()), &texture);
}

TEST_F(StreamedTextureRecorded, WithoutNonPowerOfTwoSupportTheConversionJobMakesBothCopies)
{
    struct Case
    {
        int32_t usageMode;
        bool unscaledCopy;
        float texelX;
    };
    // Both cases start from 100 x 60 and upload 128 x 64, the next powers of two. Usage 0 makes a
    // second, unscaled copy and keeps the texel size at 1 / 100; usage 6 makes the scaled one
    // alone, with a texel size of 1 / 128.
    for (const Case c : {Case{0, true, 1.0f / 100.0f}, Case{6, false, 1.0f / 128.0f}})
    {
        StreamedTexture description;
        description.npotSupport = 0;
        description.usageMode = c.usageMode;
        // A file name per case keeps the second load from finding the first case's object.
        const std::string name = "usage" + std::to_string(c.usageMode);
        WriteStreamedTexture(description, name);
        Texture2D& texture = LoadStreamedTexture(name);
        ASSERT_EQ(Uploads().size(), c.unscaledCopy ? 2u : 1u) << c.usageMode;
        EXPECT_EQ(Uploads()[0].texture, texture.GetTextureID());
        EXPECT_EQ(Uploads()[0].width, 128);
        EXPECT_EQ(Uploads()[0].height, 64);
        // The size is that of the converted image, 32768 bytes, not the 24000 stored in the side
        // file.
        EXPECT_EQ(Uploads()[0].size, size_t(128 * 64 * 4));
        if (c.unscaledCopy)
        {
            EXPECT_EQ(Uploads()[1].texture, texture.GetUnscaledTextureID());
            EXPECT_NE(texture.GetUnscaledTextureID(), texture.GetTextureID());
            EXPECT_EQ(Uploads()[1].width, 128);
            // The unscaled copy has its own identifier, and looking it up must lead to the same
            // texture object.
            EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(texture.GetUnscaledTextureID()), &texture);
        }
        else
            EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID()) << "no unscaled copy";
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), c.texelX) << c.usageMode;
        // Uploads accumulate in the device; without clearing, index 0 would still be the previous
        // case's upload.
        Device().ClearTextureUploads();
    }
}

TEST_F(StreamedTextureRecorded, ASideFileSizeOtherThanTheImageDataIsRefused)
{
    StreamedTexture description;
    // The record claims 100 bytes while the image needs 24000. The side file itself is complete,
    // so the mismatch alone causes the refusal.
    description.streamedSize = 100;
    WriteStreamedTexture(description);
    LogCapture log;
    Texture2D& texture = LoadStreamedTexture();
    // The texture object still loads; it just has no upload queued, no command and one console
    // line that names the stored size.
    EXPECT_EQ(GetAsyncUploadManager().GetQueuedCount(), 0u);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(texture.GetAsyncUploadHandle().command, nullptr);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_NE(log.GetMessages()[0].message.find("names 100 streamed bytes"), std::string::npos)
        << log.GetMessages()[0].message;
}

// A stored side-file path names only files inside the player's data folder: ".." and symbolic
// links are resolved first, and anything outside loads no pixels with one line.
TEST_F(StreamedTextureRecorded, ASideFileOutsideTheDataFolderIsNotRead)
{
    // Valid pixels at the right offset outside the data folder, and a link to them inside it.
    std::vector<uint8_t> side(kSideFileOffset, 0x5A);
    // 24 filler bytes and 24000 pixel bytes, 24024 in all: the right size and offset for the
    // default texture, so only the file's location can be the reason for refusing it.
    side.resize(kSideFileOffset + 100 * 60 * 4, 0x7F);
    WriteDiskFile(PathOf("outside.resS"), side);
    // The link's own path is inside the data folder, its target is not. Checking the name without
    // resolving the link would accept it.
    std::filesystem::create_symlink(PathOf("outside.resS"), DataPathOf("linked.resS"));
    struct Case
    {
        const char* path;
        bool read;
    };
    // The cases are an absolute path, a climb out of the folder, a link leading out, and a path
    // whose ".." leads back inside. The test creates no "folder", so the last one has to resolve
    // without it existing.
    const Case cases[] = {
        {"/etc/hostname", false},
        {"../outside.resS", false},
        {"linked.resS", false},
        {"folder/../streamed.resS", true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "texture" + std::to_string(index++);
        // The third argument changes the recorded path alone; the pixels still go to the side file
        // named after the texture.
        WriteStreamedTexture(StreamedTexture{}, name, c.path);
        // Puts the same pixels under the name that the accepted case resolves to.
        WriteDiskFile(DataPathOf("streamed.resS"), ReadDiskFile(DataPathOf(name + ".resS")));
        Device().ClearTextureUploads();
        LogCapture log;
        Texture2D& texture = LoadStreamedTexture(name);
        // Zero for both outcomes: a refused file is never queued, and an accepted one has been
        // uploaded by the time the load returns.
        EXPECT_EQ(GetAsyncUploadManager().GetQueuedCount(), 0u) << c.path;
        const std::string refusal = "Texture2D 'streamed' names the streamed file '" + std::string(c.path) +
                                    "', outside the player's data and its own archive; it is not loaded";
        // The message quotes the path as stored, not as resolved.
        EXPECT_EQ(log.CountMessage(refusal), c.read ? 0u : 1u) << c.path;
        if (c.read)
        {
            EXPECT_EQ(log.GetMessages().size(), 0u) << c.path;
            ASSERT_EQ(Uploads().size(), 1u) << c.path;
            continue;
        }
        // Together with the count above this shows that the refusal is the one message logged,
        // with no follow-up about missing pixels.
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.path;
        EXPECT_TRUE(Uploads().empty()) << c.path;
        EXPECT_EQ(texture.GetAsyncUploadHandle().command, nullptr) << c.path;
        EXPECT_EQ(texture.GetTextureData(), nullptr) << c.path;
    }
}

TEST_F(StreamedTextureRecorded, AnUnreadableTextureIsReloadedFromItsFileKeepingItsSamplerSettings)
{
    StreamedTexture description;
    // The pixels are in the asset file itself, so the reload goes through that file and not
    // through a side file or the upload queue.
    description.streamed = false;
    description.npotSupport = 2;
    const std::vector<uint8_t> pixels = WriteStreamedTexture(description, "inline");
    Texture2D& texture = LoadStreamedTexture("inline");
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(texture.GetTextureData(), nullptr) << "no CPU data after the first upload";
    EXPECT_FALSE(texture.IsGPUOnly());

    // Both values differ from the stored ones, filter 0 and wrap 1, so settings taken over from
    // the file during the reload would show.
    texture.SetFilterMode(2);
    texture.SetWrapMode(0);
    // After this the texture has neither device nor CPU pixels, which leaves its file as the one
    // source for the next upload.
    texture.UnloadFromGfxDevice(false);
    Device().ClearTextureUploads();
    texture.UploadToGfxDevice();
    ASSERT_EQ(Uploads().size(), 1u) << "reloaded from the file and uploaded again";
    EXPECT_EQ(Uploads()[0].texture, texture.GetTextureID());
    EXPECT_EQ(Uploads()[0].size, pixels.size());
    EXPECT_EQ(Uploads()[0].uploadFlags, 3u);
    EXPECT_EQ(texture.GetFilterMode(), 2);
    EXPECT_EQ(texture.GetWrapMode(), 0);
    const RecordedTextureParams* params = LastParams(texture.GetTextureID());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->filterMode, 2) << "the settings it had, not the file's";
    EXPECT_EQ(params->wrapMode, 0);
    EXPECT_EQ(texture.GetTextureData(), nullptr);

    // A texture that was never stored has nothing to reload from.
    Texture2D* made = CreateObject<Texture2D>(kMemBaseObject);
    made->Reset();
    ASSERT_TRUE(made->InitTexture(8, 8, kTexFormatRGBA32, 0));
    made->SetIsReadable(false);
    made->UploadTexture(false);
    // Drops the record of the first upload, made from memory, so that the empty list below speaks
    // for the second attempt alone.
    Device().ClearTextureUploads();
    made->UploadToGfxDevice();
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(StreamedTextureRecorded, AReadableStreamedTextureIsStreamedAgainFromItsFile)
{
    StreamedTexture description;
    // Being readable doesn't help here: the streamed upload has already dropped the CPU copy, as
    // asserted below.
    description.readable = true;
    WriteStreamedTexture(description);
    Texture2D& texture = LoadStreamedTexture();
    ASSERT_EQ(Uploads().size(), 1u);
    ASSERT_EQ(texture.GetTextureData(), nullptr);

    // A master limit change unloads and uploads again: the pixels come from the side file.
    texture.UnloadFromGfxDevice(false);
    Device().ClearTextureUploads();
    LogCapture log;
    texture.UploadToGfxDevice();
    // This text would mean that the upload was attempted from the absent CPU data instead of going
    // back to the side file.
    EXPECT_EQ(log.CountMessage("No texture data available to upload"), 0u);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].texture, texture.GetTextureID());
    EXPECT_EQ(Uploads()[0].uploadFlags, 3u);
    EXPECT_EQ(texture.GetTextureData(), nullptr);
}

TEST_F(StreamedTextureRecorded, DestroyingATextureWaitsForItsQueuedUploadFirst)
{
    StreamedTexture description;
    // Only the side file matters here. The texture under test is made in code and pointed at it,
    // which leaves the upload queued with no load operation waiting for it.
    const std::vector<uint8_t> pixels = WriteStreamedTexture(description);
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, 0));
    texture->SetStreamData({kSideFileOffset, uint32_t(pixels.size()), "streamed.resS"});
    // Queues the command without waiting, so the destruction below meets an upload that the test
    // hasn't driven to completion.
    texture->QueueStreamedUpload();
    const Texture2D::AsyncUploadHandle handle = texture->GetAsyncUploadHandle();
    ASSERT_NE(handle.command, nullptr);
    // The identifier and the handle are taken now because the texture can't be asked after its
    // destruction.
    const TextureID id = texture->GetTextureID();
    Object::DestroySingle(texture);
    // The test runs no upload passes itself, so a finished command means that the destruction
    // waited for it.
    EXPECT_TRUE(GetAsyncUploadManager().IsCommandDone(*handle.command, handle.completionCount));
    // Uploaded before the identifier went back, then deleted with the texture.
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].texture, id);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DeleteTexture), 1u);
}

namespace {

// Runs the same loading on a real OpenGL ES device, where the uploaded texels can be drawn and
// compared instead of the recorded calls.
class StreamedTextureOnTheDevice : public StreamedTextureTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since it saves the caps before device initialization; the device
        // becomes the global one only after it has initialized.
        StreamedTextureTest::SetUp();
        GetGfxDevicePlatform() = {};
        auto* device = new GfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->Initialize());
        SetGfxDevice(device);
    }
    std::vector<uint8_t> Texels(TextureID texture, int32_t width, int32_t height)
    {
        // For this device the native pointer carries the OpenGL texture name as an integer, so it
        // is converted and not dereferenced. Zero is no texture name.
        const GLuint name = GLuint(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture)));
        EXPECT_NE(name, 0u);
        // The texels are obtained by drawing the texture, so they also depend on its sampler
        // settings; textures compared this way need the same filter and wrap.
        return texturetest::DrawTextureTexels(name, width, height);
    }
    LogCapture m_DeviceLines;
};

} // namespace

TEST_F(StreamedTextureOnTheDevice, ANonPowerOfTwoStreamedTextureDrawsLikeItsSynchronousUpload)
{
    StreamedTexture description;
    // Without non-power-of-two support both textures go through conversion, the streamed one in
    // the upload job and the reference during Apply.
    description.npotSupport = 0;
    WriteStreamedTexture(description);
    Texture2D& streamed = LoadStreamedTexture();
    ASSERT_NE(streamed.GetUnscaledTextureID(), streamed.GetTextureID());

    // The same pixels uploaded from memory make the copies the synchronous path is checked for.
    Texture2D* reference = CreateObject<Texture2D>(kMemBaseObject);
    reference->Reset();
    ASSERT_TRUE(reference->InitTexture(100, 60, kTexFormatRGBA32, 0));
    // The size, format, pattern, filter and wrap repeat what WriteStreamedTexture stored, which
    // leaves the upload path as the difference being compared.
    texturetest::FillCodedPattern(*reference);
    reference->SetFilterMode(0);
    reference->SetWrapMode(1);
    reference->Apply(false, false);
    // Separate identifiers on both textures make the second comparison below a real check of the
    // unscaled copies and not a repeat of the first.
    ASSERT_NE(reference->GetUnscaledTextureID(), reference->GetTextureID());

    // Drawn at 128 x 64, the converted size, so that each texel of a copy corresponds to one drawn
    // pixel.
    EXPECT_EQ(Texels(streamed.GetTextureID(), 128, 64), Texels(reference->GetTextureID(), 128, 64));
    EXPECT_EQ(Texels(streamed.GetUnscaledTextureID(), 128, 64), Texels(reference->GetUnscaledTextureID(), 128, 64));
}
