// Render textures: the description's setters and their refusals, the checks after load, the
// memory estimate and the sampler fallbacks; then their surfaces on the OpenGL ES device on the
// software driver: creation, the active target, clears read back, grabs, drawing and release.
#include "Runtime/Textures/RenderTexture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/LogMessagesOnce.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/CompressedTextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Every channel is 0 or 1, so a clear stores exactly 0 or 255 in eight bits and the tests can
// compare pixels for equality without a tolerance.
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The device fixture with helpers that build, load and read back render textures. The log capture
// is shared by a whole test, so a message left over from an earlier step makes the next ExpectOnly
// fail.
class RenderTextureTest : public TextureDeviceTest
{
protected:
    // Returns a texture that is described and loaded but has no surfaces yet; a test calls Create
    // or SetActive to make them. The load raises sizes below 1, so a test that needs an invalid
    // size has to set it afterwards.
    RenderTexture& MakeRenderTexture(int32_t width, int32_t height)
    {
        RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        // Comes after the sizes because the load checks work on them: the wrap mode, for example,
        // depends on whether they are powers of two.
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *texture;
    }
    // A square texture loaded with an anti-aliasing value the setter would refuse.
    RenderTexture& LoadWithAntiAliasing(int32_t side, int32_t antiAliasing)
    {
        RenderTexture& stored = MakeRenderTexture(side, side);
        // 8 passes the setter and gives the stored field a known value to search for. The wanted
        // value, such as 3, is then written over it in the bytes.
        stored.SetAntiAliasing(8);
        std::vector<uint8_t> bytes = WriteRootToBytes(stored);
        // Width, height and anti-aliasing are stored one after another.
        const int32_t fields[3] = {side, side, 8};
        // The search pattern is the 12 bytes of three neighbouring integers, for side 64 the
        // values 64, 64, 8. The anti-aliasing value is the third, so it starts 8 bytes after the
        // match.
        const uint8_t* pattern = reinterpret_cast<const uint8_t*>(fields);
        const auto found = std::search(bytes.begin(), bytes.end(), pattern, pattern + sizeof(fields));
        // Fails when the stored fields no longer follow one another in this order, which would
        // make the patch below hit nothing.
        EXPECT_NE(found, bytes.end());
        // EXPECT_NE does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so this check keeps the end iterator from being dereferenced.
        if (found != bytes.end())
            std::memcpy(&*found + 2 * sizeof(int32_t), &antiAliasing, sizeof(antiAliasing));
        RenderTexture* loaded = CreateObject<RenderTexture>(kMemBaseObject);
        loaded->Reset();
        // Reading must use up exactly the bytes written, which shows that the patch changed a
        // value and not the layout.
        EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*loaded, bytes, 0), bytes.size());
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The load clamps to 1..8 but does not round to a power of two, so 3 survives here
        // although SetAntiAliasing refuses it.
        EXPECT_EQ(loaded->GetAntiAliasing(), antiAliasing);
        return *loaded;
    }
    // The message was logged exactly once and nothing else was.
    void ExpectOnly(const std::string& message)
    {
        // The count alone would let other messages pass, so the total is checked as well. Clearing
        // afterwards lets the helper be called again for the next step.
        EXPECT_EQ(m_Log.CountMessage(message), 1u) << message;
        EXPECT_EQ(m_Log.GetMessages().size(), 1u) << message;
        m_Log.Clear();
    }
    // The active target's pixels read into an RGB24 texture of the given size.
    std::vector<uint8_t> ReadActiveTarget(int32_t width, int32_t height)
    {
        Texture2D* read = CreateObject<Texture2D>(kMemBaseObject);
        read->Reset();
        EXPECT_TRUE(read->InitTexture(width, height, kTexFormatRGB24, 0));
        // Reads from whichever target is active, so the caller must activate the texture it wants
        // to look at first.
        read->ReadPixels(GetGfxDevice(), 0, 0, 0, width, height, 0, 0, false, false);
        const ImageReference image = read->GetTextureData()->GetImageReference(0, 0);
        // The image reference points into the texture's own data, so the bytes are copied before
        // the texture is destroyed. Callers index with width x 3 bytes a row, which holds as long
        // as rows have no padding: 300 x 200 gives 180000 bytes.
        std::vector<uint8_t> pixels(image.data, image.data + size_t(image.rowBytes) * size_t(image.height));
        Object::DestroySingle(read);
        return pixels;
    }
};

TEST_F(RenderTextureTest, AntiAliasingTakesOneTwoFourOrEightAndNothingOnceCreated)
{
    RenderTexture& texture = MakeRenderTexture(16, 16);
    // 3 lies in the range but is not a power of two, 0 is below it and 16 above it. Each refusal
    // leaves the default of 1.
    for (const int32_t invalid : {3, 0, 16})
    {
        texture.SetAntiAliasing(invalid);
        ExpectOnly("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        EXPECT_EQ(texture.GetAntiAliasing(), 1);
    }
    texture.SetAntiAliasing(4);
    EXPECT_EQ(texture.GetAntiAliasing(), 4);
    ASSERT_TRUE(texture.Create());
    // 8 is a valid value, so the refusal can come only from the texture being created.
    texture.SetAntiAliasing(8);
    ExpectOnly("Setting anti-aliasing of already created render texture is not supported!");
    EXPECT_EQ(texture.GetAntiAliasing(), 4);
    // The invalid value is reported before the created check.
    texture.SetAntiAliasing(3);
    ExpectOnly("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
}

TEST_F(RenderTextureTest, EverySetterOfACreatedTextureRefusesAndChangesNothing)
{
    // With the capability on, SetMipMap(true) could take effect, so the false read at the end is
    // due to the refusal and not to the device.
    GetGraphicsCaps().hasRenderTextureMipmaps = true;
    RenderTexture& texture = MakeRenderTexture(32, 16);
    ASSERT_TRUE(texture.Create());
    // Starts the count at zero for the loop, whatever the creation logged.
    m_Log.Clear();
    struct Case
    {
        // The lambdas hold the texture by reference and run in the loop below, after the texture
        // was created.
        std::function<void()> set;
        const char* message;
    };
    const Case cases[] = {
        {[&] { texture.SetWidth(64); }, "Setting width of already created render texture is not supported!"},
        {[&] { texture.SetHeight(64); }, "Setting height of already created render texture is not supported!"},
        {[&] { texture.SetDimension(4); }, "Setting dimension of already created render texture is not supported!"},
        {[&] { texture.SetMipMap(true); }, "Setting mipmap mode of already created render texture is not supported!"},
        {[&] { texture.SetGenerateMips(false); },
         "Setting mipmap generation of already created render texture is not supported!"},
        {[&] { texture.SetSRGBReadWrite(true); },
         "Setting sRGB mode of already created render texture is not supported!"},
        {[&] { texture.SetDepthFormat(0); },
         "Setting depth format of already created render texture is not supported!"},
        {[&] { texture.SetColorFormat(2); },
         "Setting color format of already created render texture is not supported!"},
    };
    for (const Case& c : cases)
    {
        // The sizes, dimension and formats passed are valid and differ from the current ones, so a
        // setter that let one through would show in the values checked after the loop.
        c.set();
        ExpectOnly(c.message);
    }
    EXPECT_EQ(texture.GetWidth(), 32);
    EXPECT_EQ(texture.GetHeight(), 16);
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_FALSE(texture.GetMipMap());
    EXPECT_TRUE(texture.GetGenerateMips());
    EXPECT_EQ(texture.GetDepthFormat(), RenderTexture::kDepthFormat24);
    EXPECT_EQ(texture.GetColorFormat(), 0);
    // Released, the description can change again.
    texture.Release();
    // The setter updates the texel size at once, to 1/64, without another load.
    texture.SetWidth(64);
    EXPECT_EQ(texture.GetWidth(), 64);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 64.0f);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderTextureTest, FormatsAreCheckedAndTheDefaultsResolveOnTheDevice)
{
    RenderTexture& texture = MakeRenderTexture(16, 16);
    // 7 is a placeholder that the setter replaces on the spot, so the getter returns the device's
    // concrete format and not 7.
    texture.SetColorFormat(RenderTexture::kColorFormatDefault);
    EXPECT_EQ(texture.GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
    EXPECT_TRUE(m_Log.GetMessages().empty());
    texture.SetColorFormat(22);
    ExpectOnly("Invalid RenderTextureFormat!");
    // 3 is one above kDepthFormat24 and the -1 below is one under kDepthFormatNone, so both ends
    // of the range are tried.
    texture.SetDepthFormat(3);
    ExpectOnly("Invalid DepthBufferFormat!");
    texture.SetDepthFormat(-1);
    ExpectOnly("Invalid DepthBufferFormat!");
    EXPECT_EQ(texture.GetDepthFormat(), RenderTexture::kDepthFormat24);
    // The depth formats sample without anisotropy.
    texture.SetAnisoLevel(4);
    // The level is raised to 4 first, because it is the format setter that must bring it down to
    // 0.
    texture.SetColorFormat(1);
    EXPECT_EQ(texture.GetAnisoLevel(), 0);
}

TEST_F(RenderTextureTest, ManualMipsOfAMipmappedTextureWithDepthBecomeGeneratedWithAWarning)
{
    GetGraphicsCaps().hasRenderTextureMipmaps = true;
    RenderTexture& texture = MakeRenderTexture(64, 32);
    texture.SetMipMap(true);
    ASSERT_TRUE(texture.GetMipMap());
    // The chain follows the longer side: 64, 32, 16, 8, 4, 2, 1 makes 7 levels.
    EXPECT_EQ(texture.CountMipmaps(), 7);
    // The texture still has its default 24-bit depth buffer, which is what makes the manual mode
    // impossible here.
    texture.SetGenerateMips(false);
    ExpectOnly("Mipmapped RenderTextures with manual mip generation can't have depth buffer");
    EXPECT_TRUE(texture.GetGenerateMips());
    // Without depth the manual mode stays.
    texture.SetDepthFormat(RenderTexture::kDepthFormatNone);
    texture.SetGenerateMips(false);
    EXPECT_FALSE(texture.GetGenerateMips());
    EXPECT_TRUE(m_Log.GetMessages().empty());
    // A device without render-texture mipmaps gives none.
    GetGraphicsCaps().hasRenderTextureMipmaps = false;
    // The texture was mipmapped already, but the setter asks the capability anew on each call. The
    // request is dropped without a message and the mip count falls back to 1.
    texture.SetMipMap(true);
    EXPECT_FALSE(texture.GetMipMap());
    EXPECT_EQ(texture.CountMipmaps(), 1);
}

TEST_F(RenderTextureTest, LoadingClampsNonPowerOfTwoAndDepthTexturesAndSquaresCubes)
{
    struct Case
    {
        int32_t width, height, dimension, colorFormat, wrapMode;
        int32_t expectedWidth, expectedHeight, expectedWrapMode;
    };
    // 300 x 200 is not a power of two, so wrap mode 0 becomes 1, while 256 x 256 keeps 0. The 128
    // x 64 cube takes its width for both sides. Format 3 clamps in spite of its power-of-two size.
    // Sizes 0 and -5 rise to 1 x 1, which counts as a power of two, so that row keeps wrap mode 0.
    const Case cases[] = {
        {300, 200, 2, 0, 0, 300, 200, 1},
        {256, 256, 2, 0, 0, 256, 256, 0},
        {128, 64, 4, 0, 1, 128, 128, 1},
        {256, 256, 2, 3, 0, 256, 256, 1},
        {0, -5, 2, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        RenderTexture* stored = CreateObject<RenderTexture>(kMemBaseObject);
        stored->Reset();
        stored->SetWidth(c.width);
        stored->SetHeight(c.height);
        stored->SetColorFormat(c.colorFormat);
        stored->SetWrapMode(c.wrapMode);
        // Written before any load check has run on the stored texture, so the values reach the
        // second texture uncorrected.
        const std::vector<uint8_t> bytes = WriteRootToBytes(*stored);
        RenderTexture* loaded = CreateObject<RenderTexture>(kMemBaseObject);
        loaded->Reset();
        EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*loaded, bytes, 0), bytes.size());
        // The dimension is not stored: a cube is described in code.
        loaded->SetDimension(c.dimension);
        // The dimension has to be set by now, since squaring a cube happens in this call.
        loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(loaded->GetWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(loaded->GetHeight(), c.expectedHeight) << c.width << " x " << c.height;
        EXPECT_EQ(loaded->GetWrapMode(), c.expectedWrapMode) << c.width << " x " << c.height;
        EXPECT_EQ(loaded->GetColorFormat(), c.colorFormat);
        EXPECT_FLOAT_EQ(loaded->GetTexelSizeX(), 1.0f / float(c.expectedWidth));
    }
}

TEST_F(RenderTextureTest, MemoryIsAntiAliasingTimesColourAndDepthBytes)
{
    // These capabilities decide the sums: with native depth and shadow maps the formats 1 and 3
    // have no colour bytes, and with render-texture mipmaps the mipmapped row gains its third.
    GetGraphicsCaps().hasDepthTexture = true;
    GetGraphicsCaps().hasNativeShadowMap = true;
    GetGraphicsCaps().hasRenderTextureMipmaps = true;
    RenderTexture& texture = MakeRenderTexture(512, 512);
    texture.SetAntiAliasing(4);
    // Four samples of 4 colour and 4 depth bytes: 512 x 512 x 8 = 2097152, times 4 is 8388608.
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 8'388'608);
    struct Case
    {
        int32_t volumeDepth, colorFormat, depthFormat, dimension;
        bool mipmapped;
        int64_t bytes;
    };
    const int64_t pixels = 512 * 512;
    // Format 3 pays just the 2 bytes of its 16-bit depth, format 11 takes 16 bytes on six faces,
    // and format 16 takes 1 byte on 8 slices. In the last row the third is added to the colour
    // alone: 1048576 + 349525 + 1048576 = 2446677.
    const Case cases[] = {
        {1, 0, 0, 2, false, pixels * 4},
        {1, 1, 0, 2, false, 0},
        {1, 3, 1, 2, false, pixels * 2},
        {1, 11, 0, 4, false, pixels * 16 * 6},
        {8, 16, 0, 3, false, pixels * 8},
        {1, 0, 2, 2, true, pixels * 4 + pixels * 4 / 3 + pixels * 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateRenderTextureMemorySize(512, 512, c.volumeDepth, c.colorFormat, c.depthFormat, c.dimension,
                                                   c.mipmapped),
                  c.bytes)
            << c.colorFormat;
    // Without native depth textures format 1 takes its own colour bytes.
    GetGraphicsCaps().hasDepthTexture = false;
    // The capability is read at each call, so the format that cost nothing above now costs 4 bytes
    // a pixel.
    EXPECT_EQ(CalculateRenderTextureMemorySize(512, 512, 1, 1, 0, 2, false), pixels * 4);
}

TEST_F(RenderTextureTest, DepthCompareModeAppliesOnlyToTheShadowMapFormat)
{
    RenderTexture& texture = MakeRenderTexture(16, 16);
    // The format is still 0, so the request is ignored and the device default stays. The format
    // therefore has to be set before the compare mode.
    texture.SetDepthCompareMode(Texture::kDepthCompareReference);
    EXPECT_EQ(texture.GetDepthCompareMode(), Texture::kDepthCompareDeviceDefault);
    texture.SetColorFormat(RenderTexture::kColorFormatShadowMap);
    texture.SetDepthCompareMode(Texture::kDepthCompareReference);
    EXPECT_EQ(texture.GetDepthCompareMode(), Texture::kDepthCompareReference);
}

TEST_F(RenderTextureTest, FormatsTheDeviceCannotFilterFallBackToPointFiltering)
{
    struct Case
    {
        int32_t format;
        bool halfFilter, floatFilter, depthFilter;
        int32_t filterMode;
    };
    // Formats 2 and 13 depend on the half-float capability, 11 on the float one and 1 on the depth
    // one, while format 0 keeps its filter with all three off. The other flags in a row are often
    // set the opposite way, so looking at the wrong capability gives the wrong filter mode.
    const Case cases[] = {
        {2, false, true, true, 0},  {2, true, false, false, 1},  {13, false, true, true, 0},
        {11, true, false, true, 0}, {14, true, true, false, 1}, {1, true, true, false, 0},
        {1, true, true, true, 1},   {0, false, false, false, 1},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gles.hasHalfFloatLinearFilter = c.halfFilter;
        caps.gles.hasFloatLinearFilter = c.floatFilter;
        caps.gles.hasDepthLinearFilter = c.depthFilter;
        // A new texture for each row, because the fallback overwrites the texture's filter mode
        // and would carry a 0 over to the next row.
        RenderTexture& texture = MakeRenderTexture(16, 16);
        texture.SetColorFormat(c.format);
        texture.ApplySettings();
        EXPECT_EQ(texture.GetFilterMode(), c.filterMode) << c.format;
    }
}

TEST_F(RenderTextureTest, TheFirstColourOptionAndAReadableDepthSurfaceTurnAnisotropyOff)
{
    RenderTexture& optioned = MakeRenderTexture(16, 16);
    optioned.SetAnisoLevel(4);
    optioned.SetSurfaceOptions(true, false, false);
    // The format is 0 already, yet the setter still checks the anisotropy again and sees the
    // option that was set after the level.
    optioned.SetColorFormat(0);
    EXPECT_EQ(optioned.GetAnisoLevel(), 0) << "the format setter";
    // Puts the level back to 4, so the next check cannot pass on the 0 left by the format setter.
    optioned.SetAnisoLevel(4);
    optioned.ApplySettings();
    EXPECT_EQ(optioned.GetAnisoLevel(), 0) << "the settings";

    RenderTexture& plain = MakeRenderTexture(16, 16);
    plain.SetAnisoLevel(4);
    // The counterpart: with no depth buffer there is no readable depth surface, and the level of 4
    // must survive ApplySettings.
    plain.SetDepthFormat(RenderTexture::kDepthFormatNone);
    ASSERT_TRUE(plain.Create());
    ASSERT_FALSE(plain.HasDepthTexture());
    plain.ApplySettings();
    EXPECT_EQ(plain.GetAnisoLevel(), 4);

    // Must be on before Create, which is where the depth surface is made either as a texture or as
    // a plain buffer.
    GetGraphicsCaps().hasDepthTexture = true;
    RenderTexture& readable = MakeRenderTexture(16, 16);
    readable.SetAnisoLevel(4);
    ASSERT_TRUE(readable.Create());
    ASSERT_TRUE(readable.HasDepthTexture());
    readable.ApplySettings();
    EXPECT_EQ(readable.GetAnisoLevel(), 0);
}

TEST_F(RenderTextureTest, ARenderTexturePropertyTakesTheTextureWithUnitScaleAndNoOffset)
{
    RenderTexture& texture = MakeRenderTexture(32, 16);
    ShaderPropertySheet sheet(kMemTempAlloc);
    const int32_t name = PropertyNameToId("_LightBuffer");
    SetRenderTextureProperty(&texture, name, sheet);
    // Puts a scale of 3 and an offset of 2 on the property, so the second call has something to
    // reset.
    sheet.SetTextureScaleOffset(name, 3.0f, 3.0f, 2.0f, 2.0f);
    SetRenderTextureProperty(&texture, name, sheet);
    // The _ST vector holds the scale in its first two components and the offset in the last two,
    // so unit scale without offset reads 1, 1, 0, 0.
    EXPECT_EQ(sheet.GetVector(sheet.FindVector(PropertyNameToId("_LightBuffer_ST"))), (ShaderVector4{1, 1, 0, 0}));
    EXPECT_EQ(sheet.GetTexture(sheet.FindProperty(name)).textureID, texture.GetTextureID());
}

TEST_F(RenderTextureTest, TheEndOfDeviceCreationMakesTheBackBufferTheActiveTarget)
{
    RenderTexture& texture = MakeRenderTexture(16, 16);
    // No Create call comes before this: activating a texture makes its surfaces when they are
    // missing.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_EQ(RenderTexture::GetActive(), &texture);
    // Runs the hook of device creation a second time by hand. The texture is still active at this
    // point, and the empty log shows that it is not released on the way.
    GlobalCallbacks::Get().afterGfxDeviceCreated.Invoke();
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderTextureTest, TheTexelHeightSignFollowsTheFlagUnlessTheDeviceRendersUpsideDown)
{
    RenderTexture& texture = MakeRenderTexture(16, 32);
    texture.SetTexelHeightSign(false);
    // The magnitude stays one over the height, 1/32; only the sign changes.
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), -1.0f / 32.0f);
    texture.SetTexelHeightSign(true);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 1.0f / 32.0f);
    GetGraphicsCaps().rendersIntoTexturesUpsideDown = true;
    texture.SetTexelHeightSign(false);
    // The call with false was ignored, so the positive value from the step before is still there.
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 1.0f / 32.0f);
}

TEST_F(RenderTextureTest, ACreatedTextureClearedRedReadsBackRedAndIsRedWhenSampled)
{
    RenderTexture& texture = MakeRenderTexture(300, 200);
    ASSERT_TRUE(texture.Create());
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::FindBySurface(texture.GetColorSurface()), &texture);
    EXPECT_EQ(RenderTexture::FindBySurface(texture.GetDepthSurface()), &texture);
    // The device's total equals this one estimate because no other render texture has surfaces at
    // this point. A second created texture in this test would break the comparison.
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), texture.GetRuntimeMemorySize());
    RenderTexture::SetActive(&texture);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    GetGfxDevice().Clear(kGfxClearAll, kRed, 1.0f, 0);

    const std::vector<uint8_t> pixels = ReadActiveTarget(300, 200);
    // Checked first because the loop reads three bytes at a time from this buffer.
    ASSERT_EQ(pixels.size(), 300u * 200u * 3u);
    // Walks all 60000 pixels. ASSERT_EQ ends the test at the first wrong one, so a bad clear does
    // not fill the output.
    for (size_t i = 0; i < pixels.size(); i += 3)
        ASSERT_EQ((std::array<uint8_t, 3>{pixels[i], pixels[i + 1], pixels[i + 2]}),
                  (std::array<uint8_t, 3>{255, 0, 0}))
            << "pixel " << i / 3;

    // Sampled as a texture on a covering quad.
    RenderTexture::SetActive(nullptr);
    // The back buffer was made active before this, because in OpenGL sampling a texture that is
    // also the current render target gives undefined results.
    const std::vector<uint8_t> sampled = texturetest::DrawTextureTexels(GLTexture(texture.GetTextureID()), 300, 200);
    ASSERT_EQ(sampled.size(), 300u * 200u * 4u);
    for (size_t i = 0; i < sampled.size(); i += 4)
        ASSERT_EQ((std::array<uint8_t, 4>{sampled[i], sampled[i + 1], sampled[i + 2], sampled[i + 3]}),
                  (std::array<uint8_t, 4>{255, 0, 0, 255}))
            << "texel " << i / 4;
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderTextureTest, GrabPixelsShrinksANegativeCornerAndCopiesWhatRemains)
{
    RenderTexture& source = MakeRenderTexture(300, 200);
    RenderTexture& grabbed = MakeRenderTexture(300, 200);
    RenderTexture::SetActive(&grabbed);
    GetGfxDevice().Clear(kGfxClearAll, kRed, 1.0f, 0);
    // The source must stay the active target until the grab, since GrabPixels copies from the
    // current target into the texture it is called on.
    RenderTexture::SetActive(&source);
    GetGfxDevice().Clear(kGfxClearAll, kBlue, 1.0f, 0);
    const int32_t grabs = GetGfxDevice().GetGrabCount();
    // The corner at -10 takes 10 off the width of 100, so columns 0 to 89 and rows 0 to 49 are
    // overwritten with blue.
    grabbed.GrabPixels(-10, 0, 100, 50);
    EXPECT_EQ(GetGfxDevice().GetGrabCount(), grabs + 1);

    RenderTexture::SetActive(&grabbed);
    const std::vector<uint8_t> pixels = ReadActiveTarget(300, 200);
    const auto at = [&](int32_t x, int32_t y) {
        // Rows of 300 pixels with 3 bytes each: pixel (89, 49) starts at (49 x 300 + 89) x 3 =
        // 44367.
        const size_t i = (size_t(y) * 300 + size_t(x)) * 3;
        return std::array<uint8_t, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    const std::array<uint8_t, 3> blue{0, 0, 255};
    const std::array<uint8_t, 3> red{255, 0, 0};
    EXPECT_EQ(at(0, 0), blue);
    // The last pixel inside the copied area; the next two checks take the first column to its
    // right and the first row past it, which must still be red.
    EXPECT_EQ(at(89, 49), blue);
    EXPECT_EQ(at(90, 0), red);
    EXPECT_EQ(at(0, 50), red);
    EXPECT_EQ(at(299, 199), red);
}

TEST_F(RenderTextureTest, DiscardingMarksTheChosenSurfacesOfATextureOrOfTheBackBuffer)
{
    RenderTexture& texture = MakeRenderTexture(32, 32);
    // The texture has no surfaces yet, and the call must do nothing instead of reaching for them.
    texture.DiscardContents(true, true);
    ASSERT_TRUE(texture.Create());
    // Marks the depth alone, so the colour surface must still ask for a load.
    texture.DiscardContents(false, true);
    EXPECT_EQ(texture.GetColorSurface()->loadAction, kRenderSurfaceLoad);
    EXPECT_EQ(texture.GetDepthSurface()->loadAction, kRenderSurfaceDontCare);
    texture.DiscardContents();
    EXPECT_EQ(texture.GetColorSurface()->loadAction, kRenderSurfaceDontCare);
    RenderTexture::DiscardContents(nullptr, true, false);
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface()->loadAction, kRenderSurfaceDontCare);
    EXPECT_EQ(GetGfxDevice().GetBackBufferDepthSurface()->loadAction, kRenderSurfaceLoad);
}

TEST_F(RenderTextureTest, ASizeTheDeviceCannotRenderIntoIsHalvedUntilItCanOrRefusedWhenNotAPowerOfTwo)
{
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    RenderTexture& texture = MakeRenderTexture(4096, 4096);
    // 4096 is a power of two above the limit, so it is halved once to 2048 and the creation goes
    // on.
    ASSERT_TRUE(texture.Create());
    // The reduced size is written back into the description, and the texel size with it, so later
    // readers see the real size and not the requested one.
    EXPECT_EQ(texture.GetWidth(), 2048);
    EXPECT_EQ(texture.GetHeight(), 2048);
    EXPECT_EQ(texture.GetColorSurface()->width, 2048);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 2048.0f);
    texture.Release();

    // 3000 is above the limit too, but it is not a power of two and so is refused instead of
    // halved. The description keeps the 3000 that was asked for.
    RenderTexture& tooLarge = MakeRenderTexture(3000, 3000);
    EXPECT_FALSE(tooLarge.Create());
    ExpectOnly("RenderTexture.Create failed: requested size is too large.");
    EXPECT_EQ(tooLarge.GetWidth(), 3000);
    EXPECT_FALSE(tooLarge.IsCreated());
}

TEST_F(RenderTextureTest, DescriptionsTheDeviceCannotTakeFailWithTheirReason)
{
    struct Case
    {
        int32_t width, height, dimension;
        const char* message;
    };
    const Case cases[] = {
        {0, 256, 2, "RenderTexture.Create failed: width & height must be larger than 0"},
        {256, 0, 2, "RenderTexture.Create failed: width & height must be larger than 0"},
        {100, 100, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {256, 128, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
    };
    for (const Case& c : cases)
    {
        // Loaded as a plain 16 x 16 texture first: the load would raise a 0 to 1 and square a
        // cube. Setting the bad values afterwards lets them reach Create unchanged.
        RenderTexture& texture = MakeRenderTexture(16, 16);
        texture.SetDimension(c.dimension);
        texture.SetWidth(c.width);
        texture.SetHeight(c.height);
        EXPECT_FALSE(texture.Create()) << c.width << " x " << c.height;
        ExpectOnly(c.message);
        EXPECT_FALSE(texture.IsCreated());
    }
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 0);
    // Without render texture support the creation fails silently.
    GetGraphicsCaps().hasRenderToTexture = false;
    RenderTexture& unsupported = MakeRenderTexture(16, 16);
    EXPECT_FALSE(unsupported.Create());
    // Callers get null, not the texture without surfaces, so the result has to be checked before
    // use.
    EXPECT_EQ(RenderTexture::EnsureCreated(&unsupported), nullptr);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderTextureTest, SamplesHalveUntilTheFormatAndDepthMasksBothAllowThem)
{
    struct Case
    {
        int32_t antiAliasing, dimension;
        // Bit n of the mask allows n samples: 1u << 4 stands for 4 samples.
        uint32_t mask;
        int32_t expectedSamples;
    };
    // 3 is not in the mask and halves to 1 in whole numbers, passing over the allowed 2. 8 halves
    // once to the allowed 4. The cube drops from 4 to 1 although its mask allows everything, and
    // the same request in 2D keeps 4.
    const Case cases[] = {
        {3, 2, (1u << 2) | (1u << 4), 1},
        {8, 2, 1u << 4, 4},
        {4, 4, ~0u, 1},
        {4, 2, ~0u, 4},
    };
    for (const Case& c : cases)
    {
        // Fills the entries for formats, sRGB formats and depth formats alike, so the row's mask
        // is the one that counts whichever entries are looked up.
        for (uint32_t& mask : GetGraphicsCaps().msaaSampleMask)
            mask = c.mask;
        // The value 3 can be brought in only through stored bytes, as the setter refuses it.
        RenderTexture& texture = LoadWithAntiAliasing(64, c.antiAliasing);
        texture.SetDimension(c.dimension);
        ASSERT_TRUE(texture.Create()) << c.antiAliasing;
        EXPECT_EQ(texture.GetColorSurface()->samples, c.expectedSamples) << c.antiAliasing;
        EXPECT_EQ(texture.GetDepthSurface()->samples, c.expectedSamples) << c.antiAliasing;
        EXPECT_EQ(texture.GetResolvedColorSurface() != nullptr, c.expectedSamples > 1) << c.antiAliasing;
        texture.Release();
    }
    // The depth format's mask counts as well: 4 samples of colour, none of depth.
    for (uint32_t& mask : GetGraphicsCaps().msaaSampleMask)
        mask = ~0u;
    // The table holds one block by format, one by sRGB format and then the depth formats, hence
    // the offset of twice the format count.
    GetGraphicsCaps().msaaSampleMask[2 * kRenderTextureFormatCount + RenderTexture::kDepthFormat24] = 0;
    RenderTexture& texture = LoadWithAntiAliasing(64, 4);
    ASSERT_TRUE(texture.Create());
    // With an empty depth mask 4 halves to 2 and then to 1. One sample is accepted although the
    // mask has no bit for it.
    EXPECT_EQ(texture.GetColorSurface()->samples, 1);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderTextureTest, ADepthFormatWithoutADepthBufferGetsSixteenBitsAndOneWarning)
{
    RenderTexture& texture = MakeRenderTexture(64, 64);
    texture.SetColorFormat(1);
    texture.SetDepthFormat(RenderTexture::kDepthFormatNone);
    ASSERT_TRUE(texture.Create());
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    // Has to stop the test when it fails, because the next lines read the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                                   "buffer. Changing to a 16 bit depth buffer.");
    EXPECT_EQ(messages[0].type, kLogTypeWarning);
    // The correction changes the description itself, not just the surface, so the getter reports
    // 16 bits from now on.
    EXPECT_EQ(texture.GetDepthFormat(), RenderTexture::kDepthFormat16);
    // The depth surface samples as the texture; the colour surface has no storage.
    EXPECT_EQ(texture.GetDepthSurface()->textureID, texture.GetTextureID());
    // Identifier 0 together with the no-storage flag: the colour surface exists, so the texture
    // still has a full set of targets, but it has no image of its own.
    EXPECT_EQ(texture.GetColorSurface()->textureID, 0);
    EXPECT_NE(texture.GetColorSurface()->flags & kRenderSurfaceNoStorage, 0u);
}

TEST_F(RenderTextureTest, ASurfaceTheDeviceCannotMakeFailsTheCreationAndLeavesNothing)
{
    RenderTexture& texture = MakeRenderTexture(32, 32);
    // The OpenGL ES device has no storage for this format: refused by the caps first, and when
    // the caps claim it, by the device.
    texture.SetColorFormat(10);
    EXPECT_FALSE(texture.Create());
    ExpectOnly("RenderTexture.Create failed: format unsupported.");
    // Claiming support lets the description pass the check that refused it above, so this time the
    // failure comes from the device while surfaces are being made.
    GetGraphicsCaps().renderTextureFormatSupported[10] = true;
    // The callback type is a plain function pointer, so the lambda cannot capture and needs a
    // static to write to. It is cleared first because a static keeps its content when the test is
    // repeated in one process.
    static std::vector<RenderSurfaceBase*> released;
    released.clear();
    const RenderTexture::SurfaceReleasedCallback camera = [](RenderSurfaceBase* surface) {
        released.push_back(surface);
    };
    RenderTexture::AddSurfaceReleasedCallback(camera);
    EXPECT_FALSE(texture.Create());
    // Removed before the checks, so that later releases in this test do not reach the list.
    RenderTexture::RemoveSurfaceReleasedCallback(camera);
    ExpectOnly("RenderTexture.Create failed");
    // The failed creation goes through the same release path: the colour and the depth surface are
    // both reported to the listeners.
    EXPECT_EQ(released.size(), 2u);
    EXPECT_FALSE(texture.IsCreated());
    // The surface is gone by now. Its address serves only as a key for the lookup and must not be
    // dereferenced.
    EXPECT_EQ(RenderTexture::FindBySurface(released[0]), nullptr);
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 0);
    // The default HDR format and the depth formats are made.
    for (const int32_t format : {RenderTexture::kColorFormatDefaultHDR, 1, 3})
    {
        RenderTexture& made = MakeRenderTexture(32, 32);
        made.SetColorFormat(format);
        EXPECT_TRUE(made.Create()) << format;
    }
}

TEST_F(RenderTextureTest, AnAntiAliasedTextureRendersMultisampledAndSamplesItsResolvedSurface)
{
    RenderTexture& texture = MakeRenderTexture(64, 64);
    texture.SetAntiAliasing(4);
    ASSERT_TRUE(texture.Create());
    ASSERT_NE(texture.GetResolvedColorSurface(), nullptr);
    // What shaders sample is the resolved surface. The multisampled one has identifier 0 and
    // cannot be read as a texture here.
    EXPECT_EQ(texture.GetResolvedColorSurface()->textureID, texture.GetTextureID());
    EXPECT_EQ(texture.GetColorSurface()->textureID, 0);
    // Four samples of 64 x 64 pixels with 4 colour and 4 depth bytes: 131072. The resolved surface
    // is not counted on top.
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 4 * (64 * 64 * 4 + 64 * 64 * 4));
    texture.Release();
    EXPECT_EQ(texture.GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, CleanupOfTheActiveTextureReportsItAndLeavesTheBackBufferActive)
{
    static int notices = 0;
    notices = 0;
    const RenderTexture::CleanupCallback camera = [](RenderTexture&) { ++notices; };
    RenderTexture::AddCleanupCallback(camera);
    RenderTexture& texture = MakeRenderTexture(32, 32);
    RenderTexture::SetActive(&texture);
    ASSERT_EQ(RenderTexture::GetActive(), &texture);
    // Kept before the destruction because the texture cannot be asked afterwards; it is used below
    // as a lookup key alone.
    RenderSurfaceBase* color = texture.GetColorSurface();
    // Destroys the object without an explicit Release, so the cleanup has to release the surfaces
    // and move the active target away by itself.
    Object::DestroySingle(&texture);
    RenderTexture::RemoveCleanupCallback(camera);
    ExpectOnly("Releasing render texture that is set to be RenderTexture.active!");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::FindBySurface(color), nullptr);
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, ReleaseAllLeavesEveryTextureUncreatedAndReCreatable)
{
    RenderTexture& first = MakeRenderTexture(32, 32);
    RenderTexture& second = MakeRenderTexture(64, 16);
    ASSERT_TRUE(first.Create());
    // Creates the second texture and leaves it active, the case in which a plain Release would log
    // an error.
    RenderTexture::SetActive(&second);
    RenderTexture::ReleaseAll();
    // The back buffer was made active first: no active-texture message.
    EXPECT_TRUE(m_Log.GetMessages().empty());
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(second.IsCreated());
    EXPECT_EQ(GetGfxDevice().GetRenderTextureMemory(), 0);
    EXPECT_TRUE(first.Create());
    EXPECT_TRUE(second.Create());
    // Being created again is not enough: the texture must also take a clear and give it back.
    RenderTexture::SetActive(&second);
    GetGfxDevice().Clear(kGfxClearAll, kBlue, 1.0f, 0);
    const std::vector<uint8_t> pixels = ReadActiveTarget(64, 16);
    // The third byte of the first RGB pixel is its blue channel.
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[0], 0);
}

TEST_F(RenderTextureTest, TheColourLoadIsSkippedForOneActivationOnly)
{
    // Discarded contents are cleared to black on the target switch, so the skipped load shows.
    GetGraphicsCaps().gles.requiresTargetSwitchClear = true;
    RenderTexture& texture = MakeRenderTexture(32, 32);
    RenderTexture& other = MakeRenderTexture(32, 32);
    // Paints the texture red, leaves it for another target and returns with the given flags. The
    // detour is needed because the contents are loaded or skipped when the target changes.
    const auto activateRedAndComeBack = [&](uint32_t flags) {
        RenderTexture::SetActive(&texture);
        GetGfxDevice().Clear(kGfxClearAll, kRed, 1.0f, 0);
        RenderTexture::SetActive(&other);
        GetGfxDevice().Clear(kGfxClearAll, kBlue, 1.0f, 0);
        EXPECT_TRUE(RenderTexture::SetActive(&texture, 0, -1, flags));
        return ReadActiveTarget(32, 32);
    };
    // The skipping run comes first, so a skip that stuck to the surface would turn the second run
    // black as well.
    const std::vector<uint8_t> skipped = activateRedAndComeBack(RenderTexture::kActiveDontLoadColor);
    EXPECT_EQ((std::array<uint8_t, 3>{skipped[0], skipped[1], skipped[2]}), (std::array<uint8_t, 3>{0, 0, 0}));
    // The flag works on a copy for this activation; the surface's own load action must not change.
    EXPECT_EQ(texture.GetColorSurface()->loadAction, kRenderSurfaceLoad);
    const std::vector<uint8_t> loaded = activateRedAndComeBack(0);
    EXPECT_EQ((std::array<uint8_t, 3>{loaded[0], loaded[1], loaded[2]}), (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST_F(RenderTextureTest, LeavingAFourSampleTargetResolvesItIntoTheSampledTexture)
{
    RenderTexture& texture = MakeRenderTexture(64, 64);
    texture.SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_NE(texture.GetResolvedColorSurface(), nullptr);
    GetGfxDevice().Clear(kGfxClearAll, kRed, 1.0f, 0);
    // Leaving the target is what triggers the resolve. Until then the red exists only in the
    // multisampled surface and not in the texture that is sampled below.
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> sampled = texturetest::DrawTextureTexels(GLTexture(texture.GetTextureID()), 64, 64);
    ASSERT_EQ(sampled.size(), 64u * 64u * 4u);
    EXPECT_EQ((std::array<uint8_t, 4>{sampled[0], sampled[1], sampled[2], sampled[3]}),
              (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // The last texel starts at 64 x 64 x 4 - 4 = 16380. Checking the first and the last shows that
    // the resolve reached both ends of the image.
    const size_t last = sampled.size() - 4;
    EXPECT_EQ((std::array<uint8_t, 4>{sampled[last], sampled[last + 1], sampled[last + 2], sampled[last + 3]}),
              (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(RenderTextureTest, TheViewportCoversTheTargetsMipOrTheBackBufferAndReadsBackFromGL)
{
    RenderTexture& texture = MakeRenderTexture(128, 64);
    texture.SetMipMap(true);
    // Mip level 1 of 128 x 64 is 64 x 32, the viewport expected below.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 1));
    GetGfxDevice().Clear(kGfxClearAll, kRed, 1.0f, 0);
    GLint viewport[4] = {};
    // Asks OpenGL itself and not the device object, so the check covers what really reached the
    // driver.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 64, 32}));
    // Flag 0x1 keeps the viewport as it is.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, RenderTexture::kActiveKeepViewport));
    // Mip level 0 would give 128 x 64; the flag leaves the 64 x 32 of the previous activation.
    EXPECT_EQ(GetGfxDevice().GetViewport(), (GfxRect{0, 0, 64, 32}));
    // The back buffer is its own size at mip 0, whatever mip is asked.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 3));
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    const RenderSurfaceBase& back = *GetGfxDevice().GetBackBufferColorSurface();
    GetGfxDevice().Clear(kGfxClearAll, kBlue, 1.0f, 0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, back.width, back.height}));
    // While a camera renders, its screen rectangle is the back buffer's viewport.
    const RenderTexture::BackBufferViewportCallback camera = [](GfxRect& rect) {
        // Returning true says that the rectangle was filled in; with false the viewport would be
        // the whole back buffer.
        rect = {2, 3, 10, 12};
        return true;
    };
    RenderTexture::AddBackBufferViewportCallback(camera);
    RenderTexture::SetActive(nullptr);
    // Callbacks are registered for the whole process, so one left behind would change the back
    // buffer's viewport in later tests.
    RenderTexture::RemoveBackBufferViewportCallback(camera);
    EXPECT_EQ(GetGfxDevice().GetViewport(), (GfxRect{2, 3, 10, 12}));
}

TEST_F(RenderTextureTest, ReleasingTellsTheListenersOfEachSurface)
{
    static std::vector<RenderSurfaceBase*> released;
    released.clear();
    const RenderTexture::SurfaceReleasedCallback camera = [](RenderSurfaceBase* surface) {
        released.push_back(surface);
    };
    RenderTexture::AddSurfaceReleasedCallback(camera);
    RenderTexture& texture = MakeRenderTexture(32, 32);
    texture.SetAntiAliasing(2);
    ASSERT_TRUE(texture.Create());
    // Collected before Release, which sets the pointers to null. The comparison below also fixes
    // the order of the notices: colour, resolved colour, depth.
    const std::vector<RenderSurfaceBase*> surfaces{texture.GetColorSurface(), texture.GetResolvedColorSurface(),
                                                   texture.GetDepthSurface()};
    texture.Release();
    RenderTexture::RemoveSurfaceReleasedCallback(camera);
    EXPECT_EQ(released, surfaces);
    EXPECT_EQ(texture.GetColorSurface(), nullptr);
}

// The set handed to the device, on the recording device.
class RenderTextureSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // Saved before the line below changes it and put back in TearDown, since the capabilities
        // are global and would leak into other tests.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        RenderSurfaceBase color;
        color.width = 320;
        color.height = 240;
        RenderSurfaceBase depth = color;
        // The depth surface starts as a copy of the colour one, so it has the same size; clearing
        // this field marks it as depth.
        depth.colorSurface = 0;
        Device().SetBackBufferColorDepthSurface(&color, &depth);
    }
    void TearDown() override
    {
        // Objects go before the device, because releasing a texture's surfaces needs the device
        // that made them.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The cast holds because SetUp installed a device of exactly this type.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    LogCapture m_Log;
    GraphicsCaps m_SavedCaps;
};

TEST_F(RenderTextureSetupTest, SetupFlagsAreTheActivationFlagsMovedIntoTheDevicesBits)
{
    // 0x1 is handled before the device and gives no bit. 0x4 and 0x8 move down two places to 0x1
    // and 0x2, 0x2 moves up to 0x8, and 0x10 passes through unchanged.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x1, 0x0}, {0x2, 0x8}, {0x4, 0x1}, {0x8, 0x2}, {0x10, 0x10}};
    for (const auto& [flags, expected] : cases)
    {
        // A null colour stands for the back buffer's surface. It is declared inside the loop so
        // that each activation starts from null again.
        RenderSurfaceBase* color = nullptr;
        ASSERT_TRUE(RenderTexture::SetActiveTargets(1, &color, nullptr, nullptr, 5, -1, flags));
        EXPECT_EQ(Device().GetActiveTargets().flags, expected) << flags;
        // Mip level 5 was asked for, but the back buffer has a single level, so the device must be
        // given 0.
        EXPECT_EQ(Device().GetActiveTargets().mipLevel, 0) << flags;
        EXPECT_EQ(Device().GetActiveTargets().color[0], Device().GetBackBufferColorSurface());
    }
    // The load actions of one activation, then the surface's own (reset) again.
    RenderSurfaceBase* back = Device().GetBackBufferColorSurface();
    back->loadAction = kRenderSurfaceDontCare;
    back->storeAction = 1;
    // The flag covers the depth alone: the colour's load action below comes from the surface, the
    // depth's from the flag.
    RenderTexture::SetActive(nullptr, 0, -1, RenderTexture::kActiveDontLoadDepth);
    EXPECT_EQ(Device().GetActiveTargets().colorLoadAction[0], kRenderSurfaceDontCare);
    EXPECT_EQ(Device().GetActiveTargets().colorStoreAction[0], 1);
    EXPECT_EQ(Device().GetActiveTargets().depthLoadAction, kRenderSurfaceDontCare);
    // The same target again without flags. The actions set on the surface were used up by the
    // activation before, so both loads are back and the store action is 0.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Device().GetActiveTargets().colorLoadAction[0], kRenderSurfaceLoad);
    EXPECT_EQ(Device().GetActiveTargets().colorStoreAction[0], 0);
    EXPECT_EQ(Device().GetActiveTargets().depthLoadAction, kRenderSurfaceLoad);
}

TEST_F(RenderTextureSetupTest, TheProjectionIsInvertedByTheTexturesFlipOrTheBackBuffersFlag)
{
    RenderTexture* texture = CreateObject<RenderTexture>(kMemBaseObject);
    texture->Reset();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Made directly on the device, so the texture itself never has surfaces here and contributes
    // just its flip setting and dimension.
    RenderSurfaceBase* color = Device().CreateRenderColorSurface(0, 16, 16, 1, 1, 2, 0, 0);
    EXPECT_TRUE(texture->GetFlipY());
    ASSERT_TRUE(RenderTexture::SetActiveTargets(1, &color, nullptr, &texture, 0, -1, 0));
    EXPECT_TRUE(Device().GetInvertProjectionMatrix());
    // The viewport follows the 16 x 16 surface and not the texture's description, which is 256 x
    // 256.
    EXPECT_EQ(Device().GetViewport(), (GfxRect{0, 0, 16, 16}));
    texture->SetFlipY(false);
    // SetFlipY merely stores the value; the device's projection flag changes with the next
    // activation.
    RenderTexture::SetActiveTargets(1, &color, nullptr, &texture, 0, -1, 0);
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
    // The back buffer: bit 3 of its colour surface's flags.
    RenderSurfaceBase* back = Device().GetBackBufferColorSurface();
    // There is no render texture to ask for the back buffer, so the flag is carried by its colour
    // surface.
    back->flags |= kRenderSurfaceInvertProjection;
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(Device().GetInvertProjectionMatrix());
    EXPECT_EQ(Device().GetViewport(), (GfxRect{0, 0, 320, 240}));
    back->flags &= ~uint32_t(kRenderSurfaceInvertProjection);
    RenderTexture::SetActive(nullptr);
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
    // No texture owns this surface, so the test has to destroy it. The back buffer is active again
    // by then.
    Device().DestroyRenderSurface(color);
}

TEST_F(RenderTextureSetupTest, AVolumeTextureIsRefusedAsTheTargetWithOneMessage)
{
    RenderTexture* volume = CreateObject<RenderTexture>(kMemBaseObject);
    volume->Reset();
    volume->SetDimension(3);
    volume->AwakeFromLoad(kDefaultAwakeFromLoad);
    // A surface that is valid as a target, so the refusal can be due only to the volume texture
    // passed along with it.
    RenderSurfaceBase* color = Device().GetBackBufferColorSurface();
    // The player keeps its once-set from start-up.
    RuntimeStatic<LogMessagesOnceSet>& once = GetLogMessagesOnceRecord();
    // Remembered so that the end of the test removes the record only if it was made here.
    const bool existed = once.Exists();
    once.ConstructIfMissing();
    // Forgets messages already logged once in this process; otherwise this one could be held back
    // and the count would be 0.
    ClearLogMessagesOnce();
    // Drops the calls recorded so far, so the zero expected below covers just the two attempts.
    Device().ClearCalls();
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(RenderTexture::SetActiveTargets(1, &color, nullptr, &volume, 0, -1, 0));
    EXPECT_EQ(m_Log.CountMessage("3D RenderTexture cannot be set as active render target"), 1u);
    // Both attempts are refused before anything reaches the device, so the previous target stays
    // in place.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetRenderTargets), 0u);
    if (!existed)
        once.Destroy();
}

} // namespace
