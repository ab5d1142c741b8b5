// Procedural textures: their stored form, the three uploads seen through the recording device,
// pixel reads and the clone's rebinding of its material's properties.
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The environment member calls back into this when it is constructed, so the classes are
// registered before a test body creates its first object.
void RegisterProceduralTextureTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterProceduralTestClasses(registry);
}

// Gives each test a fresh recording device and an empty log. Members are destroyed after the
// destructor body has run, so the object environment, declared first, outlives the cleanup done
// there.
class ProceduralTextureTest : public ::testing::Test
{
protected:
    // The caps are copied in the initialiser, before the body changes maxTextureSize, so the
    // destructor can put the earlier values back for tests that follow.
    ProceduralTextureTest() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    ~ProceduralTextureTest() override
    {
        // Objects go first because a texture may still have to release its GPU image, which needs
        // a device; the caps are restored last, once nothing here uses them.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The cast holds only while the device installed by the constructor stays in place.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    const std::vector<RecordedTextureUpload>& Uploads() { return Device().GetTextureUploads(); }
    // Counts over the whole call log since the device was created, so expectations are running
    // totals: 1 after the first replacement, 2 after the next. Each comparison adds 0 or 1.
    size_t CountDeletes(TextureID texture)
    {
        size_t count = 0;
        for (const RecordedGfxDeviceCall& call : Device().GetCalls())
            count += call.call == GfxDeviceCall::DeleteTexture && call.first == int64_t(texture);
        return count;
    }
    // Format is set after Reset, so the defaults cannot overwrite it, and before the wake-up. With
    // no baked data the wake-up uploads the placeholder, so Uploads()[0] is the placeholder and a
    // test's own first image is Uploads()[1].
    ProceduralTexture* MakeLoaded(int32_t outputFormat = ProceduralTexture::kRawFormat)
    {
        ProceduralTexture* texture = CreateObject<ProceduralTexture>(kMemBaseObject);
        texture->Reset();
        texture->GetOutputInfo().Format = outputFormat;
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }
    ProceduralMaterial* MakeMaterial(uint32_t flags)
    {
        ProceduralMaterial* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
        // The refusal warnings quote this name, so the expected texts in the pixel read test
        // depend on it.
        material->SetName("bricks");
        material->m_Data.m_Flags = flags;
        return material;
    }
    // A generated RGBA32 image whose pixel i of the top level is (i, 2i, 3i, 255).
    struct Generated
    {
        // The image record points into this buffer. Moving a Generated keeps the buffer and the
        // pointer valid; a copy would still point at the original's pixels.
        std::vector<uint8_t> pixels;
        ProceduralMaterialKit::ImageData image{};
    };
    // A level count of 0 stays 0 in the record while the buffer is sized for the full chain: 8x4
    // has levels of 32, 8, 2 and 1 pixels, so 43 pixels or 172 bytes. The kit format goes into the
    // record only; the bytes are RGBA32 whatever it says.
    Generated MakeImage(uint16_t width, uint16_t height, uint8_t levels, uint8_t kitFormat = 0)
    {
        Generated generated;
        const uint8_t realLevels = levels == 0 ? uint8_t(CalculateMipMapCount(width, height, 1)) : levels;
        generated.pixels.resize(CalculateImageMipMapSize(width, height, kTexFormatRGBA32, realLevels));
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            // Different factors per channel make a swapped channel or a wrong pixel visible: pixel
            // 7 is (7, 14, 21, 255). Nothing wraps at the sizes used here, since pixel 31 of an
            // 8x4 image reaches only 93. Levels below the top stay zero.
            generated.pixels[i * 4 + 0] = uint8_t(i);
            generated.pixels[i * 4 + 1] = uint8_t(i * 2);
            generated.pixels[i * 4 + 2] = uint8_t(i * 3);
            generated.pixels[i * 4 + 3] = 255;
        }
        // Passes on the requested level count, not realLevels, so that a 0 reaches the upload and
        // its replacement can be checked.
        generated.image = {generated.pixels.data(), width, height, kitFormat, 0, levels, 0};
        return generated;
    }

    ObjectModelEnvironment m_Environment{&RegisterProceduralTextureTestClasses};
    GraphicsCaps m_SavedCaps;
    LogCapture m_Log;
};

TEST_F(ProceduralTextureTest, ALoadedTextureWithoutBakedDataShowsThePlaceholderAndReportsNoSize)
{
    ProceduralTexture* texture = MakeLoaded();
    ASSERT_EQ(Uploads().size(), 1u);
    const RecordedTextureUpload& upload = Uploads()[0];
    EXPECT_EQ(upload.texture, texture->GetTextureID());
    // In ARGB32 byte order this is alpha 255 and blue 255, an opaque blue pixel.
    EXPECT_EQ(std::vector<uint8_t>(upload.data, upload.data + upload.size), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    EXPECT_EQ(upload.uploadFlags, 1u);
    EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentPlaceholder);
    EXPECT_EQ(texture->GetOutputInfo().textureFlags, uint32_t(kProceduralTextureUploaded));
    EXPECT_EQ(texture->GetOutputInfo().textureInstanceID, texture->GetInstanceID());
    // The placeholder does not count as an image: the current parameters keep their defaults, so
    // sizes and level count read 0 although a 1x1 texture is on the device.
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->GetDataHeight(), 0);
    EXPECT_EQ(texture->CountMipmaps(), 0);
    EXPECT_EQ(GetTextureIdMapPtr()->QueryTexture(texture->GetTextureID()), texture);

    // A later wake-up uploads nothing, and the unload gives the state back.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The content state is already set, so waking again must not replace what is shown.
    EXPECT_EQ(Uploads().size(), 1u);
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(CountDeletes(texture->GetTextureID()), 1u);
    EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentNone);
    // The first unload cleared the state, so a second one has nothing to delete and the total
    // stays at 1.
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(CountDeletes(texture->GetTextureID()), 1u);
}

TEST_F(ProceduralTextureTest, AnImageOfTheSameShapeUpdatesInPlaceAndAnotherShapeIsUploadedAnew)
{
    ProceduralTexture* texture = MakeLoaded();
    Generated first = MakeImage(8, 4, 0);
    texture->UploadGeneratedImage(first.image);
    EXPECT_EQ(first.image.levelCount, 4) << "the full chain is written back";
    ASSERT_EQ(Uploads().size(), 2u);
    // The current parameters are still the empty defaults after the placeholder, so the first
    // image counts as another shape and takes the delete-first path.
    EXPECT_EQ(Uploads()[1].uploadFlags, 2u);
    EXPECT_EQ(Uploads()[1].size, size_t(CalculateImageMipMapSize(8, 4, kTexFormatRGBA32, 4)));
    EXPECT_EQ(CountDeletes(texture->GetTextureID()), 1u) << "the placeholder goes first";
    EXPECT_EQ(texture->GetCurrentImage(), (TextureParameters{8, 4, 4, kTexFormatRGBA32}));
    EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentGenerated);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 8.0f);
    EXPECT_TRUE(texture->HasMipMap());

    // Asks for 4 levels outright where the first image asked for 0. It still matches, because the
    // shape recorded for the first image holds the replaced count, not the 0.
    Generated same = MakeImage(8, 4, 4);
    texture->UploadGeneratedImage(same.image);
    ASSERT_EQ(Uploads().size(), 3u);
    EXPECT_EQ(Uploads()[2].uploadFlags, 0u);
    EXPECT_EQ(CountDeletes(texture->GetTextureID()), 1u);

    // Differs in width and in level count; a single level also makes HasMipMap false.
    Generated other = MakeImage(4, 4, 1);
    texture->UploadGeneratedImage(other.image);
    ASSERT_EQ(Uploads().size(), 4u);
    EXPECT_EQ(Uploads()[3].uploadFlags, 2u);
    EXPECT_EQ(CountDeletes(texture->GetTextureID()), 2u);
    EXPECT_FALSE(texture->HasMipMap());
}

TEST_F(ProceduralTextureTest, AnUnknownKitFormatIsReportedAndUploadedAsRGBA32)
{
    ProceduralTexture* texture = MakeLoaded();
    // Kit format 3 is not one the upload accepts. The buffer really holds RGBA32 pixels, so the
    // fallback reads 4 * 4 * 4 = 64 bytes that exist.
    Generated image = MakeImage(4, 4, 1, 3);
    texture->UploadGeneratedImage(image.image);
    EXPECT_EQ(m_Log.CountMessage(
                  "Procedural output format 3 is not supposed to be generated by the procedural engine"),
              1u);
    EXPECT_EQ(Uploads().back().format, kTexFormatRGBA32);
    EXPECT_EQ(texture->GetCurrentImage().textureFormat, kTexFormatRGBA32);

    // The kit's PVRTC output keeps its format.
    std::vector<uint8_t> blocks(CalculateImageMipMapSize(8, 8, kTexFormatPVRTC_RGBA4, 1));
    // Kit format 7 is the PVRTC case: at 4 bits a pixel, 8x8 takes 32 bytes, an eighth of the
    // RGBA32 size, so treating it as RGBA32 would show in the upload size.
    ProceduralMaterialKit::ImageData pvrtc{blocks.data(), 8, 8, 7, 0, 1, 0};
    texture->UploadGeneratedImage(pvrtc);
    EXPECT_EQ(Uploads().back().format, kTexFormatPVRTC_RGBA4);
    EXPECT_EQ(Uploads().back().size, blocks.size());
}

TEST_F(ProceduralTextureTest, TheStoredFormIsReadBackByEveryKindWithItsFormatRules)
{
    ProceduralTexture* written = CreateObject<ProceduralTexture>(kMemBaseObject);
    written->SetName("albedo");
    // Outside the range 0 to 3, so it must come back as 0 from every kind of read.
    written->GetOutputInfo().Format = 7;
    // The two 32-bit halves differ, so exchanging them while reading would be noticed; in the
    // alpha source's value each byte differs.
    written->GetOutputInfo().m_ProceduralTextureUID = 0x0000000500000003ull;
    written->GetOutputInfo().m_AlphaSourceUID = 0x0102030405060708ull;
    written->GetOutputInfo().Type = 2;
    written->GetOutputInfo().m_Mipmaps = 1;
    written->SetStoredColorSpace(1);
    // Three bytes leave the stream off a four-byte boundary, so the parameters after them read
    // back correctly only if writing and reading apply the same alignment.
    written->SetBakedData({1, 2, 3}, TextureParameters{1, 1, 1, kTexFormatRGB24});
    written->SetUsageMode(3);
    // The format rule runs after writing too.
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    EXPECT_EQ(written->GetOutputInfo().Format, 0);
    // Writing has changed the object itself, so the out-of-range value is set again before the
    // tree is made from it.
    written->GetOutputInfo().Format = 7;
    const TypeTree tree = TreeOf(*written);
    EXPECT_STREQ(tree.Root().Type(), "ProceduralTexture");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_BakedParameters").Type(), "TextureParameters");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ProceduralTextureUID").Type(), "UInt64");

    struct Kind
    {
        const char* name;
        std::function<void(ProceduralTexture&)> read;
    };
    // The same bytes go through three readers: one takes the layout as given, one is handed the
    // type tree as well, and one gets the bytes converted to the other byte order with the tree's
    // help.
    const std::vector<Kind> kinds = {
        {"read", [&](ProceduralTexture& t) { ReadObjectBytes<ReadTransfer>(t, bytes); }},
        {"checked", [&](ProceduralTexture& t) { ReadObjectBytes<CheckedReadTransfer>(t, bytes, 0, nullptr, &tree); }},
        {"swapped", [&](ProceduralTexture& t) { ReadObjectBytes<SwappedReadTransfer>(t, OtherByteOrder(tree, bytes)); }},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        ProceduralTexture* read = CreateObject<ProceduralTexture>(kMemBaseObject);
        kind.read(*read);
        // Runs UpdateOutputFormat, which derives textureFormat from the corrected Format 0 and
        // turns usage mode 3 into 4; the expectations on those values rely on it.
        read->AwakeAfterRead();
        EXPECT_STREQ(read->GetName(), "albedo");
        EXPECT_EQ(read->GetOutputInfo().Format, 0);
        EXPECT_EQ(read->GetOutputInfo().textureFormat, kTexFormatPVRTC_RGBA4);
        EXPECT_EQ(read->GetUsageMode(), 4);
        EXPECT_EQ(read->GetOutputInfo().usageMode, 4);
        EXPECT_EQ(read->GetOutputInfo().m_ProceduralTextureUID, 0x0000000500000003ull);
        EXPECT_EQ(read->GetOutputInfo().m_AlphaSourceUID, 0x0102030405060708ull);
        EXPECT_EQ(read->GetOutputInfo().Type, 2);
        EXPECT_EQ(read->GetStoredColorSpace(), 1);
        EXPECT_EQ(read->GetBakedData(), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(read->GetBakedParameters(), (TextureParameters{1, 1, 1, kTexFormatRGB24}));
        Object::DestroySingle(read);
    }
    const struct
    {
        // Formats 1 and 3 share an engine format, yet only 1 permits pixel reads, so the engine
        // format cannot stand in for that check.
        int32_t format;
        int32_t engineFormat;
    } formats[] = {{0, kTexFormatPVRTC_RGBA4}, {1, kTexFormatRGBA32}, {2, kTexFormatPVRTC_RGB4}, {3, kTexFormatRGBA32}};
    for (const auto& row : formats)
        EXPECT_EQ(GetProceduralOutputFormat(row.format), row.engineFormat) << row.format;
}

// A full 8x8 chain needs 64 + 16 + 4 + 1 = 85 pixels, or 340 bytes, but only 256 are supplied. The
// level count must drop to 1, or the upload would read past the data.
TEST_F(ProceduralTextureTest, BakedDataIsUploadedOnceAndItsLevelsAreBoundedByItsBytes)
{
    // MakeLoaded does not fit here: it wakes the texture before baked data can be set, and the
    // placeholder would be uploaded instead.
    ProceduralTexture* texture = CreateObject<ProceduralTexture>(kMemBaseObject);
    texture->Reset();
    // Parameters of a whole chain over the bytes of the top level alone.
    texture->SetBakedData(std::vector<uint8_t>(8 * 8 * 4, 7), TextureParameters{8, 8, 4, kTexFormatRGBA32});
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].mipCount, 1);
    EXPECT_EQ(Uploads()[0].size, size_t(8 * 8 * 4));
    EXPECT_EQ(Uploads()[0].uploadFlags, 2u);
    EXPECT_EQ(texture->GetOutputInfo().contentState, kProceduralContentBaked);
    // The bytes are gone after the upload, so the second wake-up has to go by the content state
    // and must not fall back to the placeholder.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(texture->GetDataWidth(), 8);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Uploads().size(), 1u);
}

TEST_F(ProceduralTextureTest, AReadableRGBA32OutputKeepsItsTopLevelForPixelReads)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralReadable);
    ProceduralTexture* texture = MakeLoaded();
    // The reference must be set before the upload, because that is when the material's readable
    // flag decides whether a CPU copy is kept.
    texture->SetMaterialReference(material);
    Generated image = MakeImage(4, 2, 0);
    texture->UploadGeneratedImage(image.image);
    ASSERT_EQ(texture->GetBakedData().size(), size_t(4 * 2 * 4));
    // The parameters describe all three levels (4x2, 2x1, 1x1) although only the 32 bytes of the
    // top one are kept, so the level count says nothing about the size of the data.
    EXPECT_EQ(texture->GetBakedParameters(), (TextureParameters{4, 2, 3, kTexFormatRGBA32}));

    // Into an ARGB32 image of the same size: converted.
    PixelImage argb(4, 2, kTexFormatARGB32);
    ASSERT_TRUE(texture->ExtractImage(argb, 0));
    // Row 1, column 3 of a four-pixel row is pixel 1 * 4 + 3 = 7, generated as (7, 14, 21, 255);
    // ARGB32 puts the alpha in front.
    const uint8_t* pixel = argb.data + argb.rowBytes + 3 * 4; // pixel 7
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 7, 14, 21}));
    // Into a smaller RGBA32 image: through the temporary, never past its end.
    PixelImage small(2, 1, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(small, 0));
    // These are source pixels 0 and 1, so a smaller destination receives the top-left corner and
    // not a scaled image.
    EXPECT_EQ(std::vector<uint8_t>(small.data, small.data + 8), (std::vector<uint8_t>{0, 0, 0, 255, 1, 2, 3, 255}));
    EXPECT_TRUE(m_Log.GetMessages().empty());

    // Another format is not kept.
    ProceduralTexture* pvrtc = MakeLoaded();
    pvrtc->SetMaterialReference(material);
    std::vector<uint8_t> blocks(CalculateImageMipMapSize(8, 8, kTexFormatPVRTC_RGBA4, 1));
    ProceduralMaterialKit::ImageData compressed{blocks.data(), 8, 8, 7, 0, 1, 0};
    pvrtc->UploadGeneratedImage(compressed);
    // Pixel reads work on RGBA32 only, so a readable material alone does not make the upload keep
    // compressed blocks.
    EXPECT_TRUE(pvrtc->GetBakedData().empty());
}

TEST_F(ProceduralTextureTest, PixelReadsAreRefusedWithTheirReasons)
{
    const struct
    {
        int32_t format;
        uint32_t materialFlags;
        const char* warning;
    } cases[] = {
        {3, kProceduralReadable,
         "Procedural material bricks should be set to RAW in order to use GetPixels32 on its texture outputs."},
        {0, kProceduralReadable,
         "Procedural material bricks should be set to RAW in order to use GetPixels32 on its texture outputs."},
        {1, 0,
         "The isReadable property of procedural material bricks should be set to true in order to use GetPixels32 on "
         "its texture outputs."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Warnings are counted per case, so those of the previous one have to go.
        m_Log.Clear();
        ProceduralMaterial* material = MakeMaterial(c.materialFlags);
        ProceduralTexture* texture = MakeLoaded(c.format);
        texture->SetMaterialReference(material);
        // Set after the wake-up, so the bytes are neither uploaded nor emptied. They form a valid
        // 2x2 RGBA32 image of 16 bytes, which leaves the format or the readable flag as the only
        // cause of refusal.
        texture->SetBakedData(std::vector<uint8_t>(16, 9), TextureParameters{2, 2, 1, kTexFormatRGBA32});
        PixelImage destination(2, 2, kTexFormatRGBA32);
        EXPECT_FALSE(texture->ExtractImage(destination, 0));
        EXPECT_EQ(m_Log.CountMessage(c.warning), 1u);
        // ReadBakedPixels gives the specific reason and ExtractImage adds this general one, so a
        // refused call logs two warnings.
        EXPECT_EQ(m_Log.CountMessage("Texture data not accessible."), 1u);
    }
    // No baked data, or baked data of another format: refused without a reason.
    ProceduralTexture* texture = MakeLoaded();
    PixelImage destination(2, 2, kTexFormatRGBA32);
    m_Log.Clear();
    EXPECT_FALSE(texture->ReadBakedPixels(destination));
    // Twelve bytes are the right size for 2x2 RGB24, so the refusal comes from the format and not
    // from missing data. Calling ReadBakedPixels directly also avoids ExtractImage's general
    // warning.
    texture->SetBakedData(std::vector<uint8_t>(12, 9), TextureParameters{2, 2, 1, kTexFormatRGB24});
    EXPECT_FALSE(texture->ReadBakedPixels(destination));
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ProceduralTextureTest, ACloneRebindsItsMaterialsPropertiesAtItsFirstImageOnly)
{
    constexpr int32_t kMainTexture = 17;
    ProceduralMaterial* material = MakeMaterial(0);
    ProceduralTexture* source = MakeLoaded();
    source->SetName("albedo");
    source->SetUsageMode(2);
    // The property names the source before the clone exists; that reference is what the clone
    // later looks for.
    material->SetSavedTexEnv(kMainTexture, MaterialTexEnv{{1.0f, 1.0f}, {0.0f, 0.0f}, PPtr<Object>(source)});

    ProceduralTexture* clone = ProceduralTexture::CloneForMaterial(*source, material);
    EXPECT_STREQ(clone->GetName(), "albedo");
    EXPECT_EQ(clone->GetUsageMode(), 2);
    EXPECT_EQ(clone->GetMaterialInstanceID(), material->GetInstanceID());
    EXPECT_EQ(clone->GetSourceTextureID(), source->GetTextureID());
    EXPECT_EQ(clone->GetOutputInfo().textureInstanceID, clone->GetInstanceID());
    EXPECT_NE(clone->GetOutputInfo().textureFlags & kProceduralTextureRebindProperties, 0u);
    EXPECT_EQ(clone->GetOutputInfo().textureFlags & kProceduralTextureCloned, 0u);
    // Cloning alone leaves the material untouched, so it keeps showing the source until the clone
    // has an image of its own.
    EXPECT_EQ(material->GetSavedTexEnvs().at(kMainTexture).texture.GetInstanceID(), source->GetInstanceID());

    Generated first = MakeImage(2, 2, 1);
    clone->UploadGeneratedImage(first.image);
    EXPECT_EQ(material->GetSavedTexEnvs().at(kMainTexture).texture.GetInstanceID(), clone->GetInstanceID());
    // Clearing the flag is what limits the rebinding to one time.
    EXPECT_EQ(clone->GetOutputInfo().textureFlags & kProceduralTextureRebindProperties, 0u);

    // Pointed back at the source, the property stays there at the next image.
    material->SetTexture(kMainTexture, source);
    // The same shape as the first image, so this is an in-place update; it must leave the property
    // alone even though the property names the source again.
    Generated second = MakeImage(2, 2, 1);
    clone->UploadGeneratedImage(second.image);
    EXPECT_EQ(material->GetSavedTexEnvs().at(kMainTexture).texture.GetInstanceID(), source->GetInstanceID());
}
} // namespace
