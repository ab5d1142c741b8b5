// Textures through their internal calls: creation and its refusal, the reported format, the
// readability checks, JPEG and PNG encoding and decoding, the white texture and the texture of a
// download (whose failed cross-domain check ends screen read-back for the process).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using ScriptBytes = sr::Array<uint8_t>;

// The whole text ReadableTexture builds for a texture named "locked", the name the test gives
// through SetName. A change to the wording there has to be repeated here.
constexpr const char* kNotReadable = "Texture 'locked' is not readable, the texture memory can not be accessed from "
                                     "scripts. You can make the texture readable in the Texture Import Settings.";

// A finished download of fixed bytes.
class FinishedDownload : public ::WWW
{
public:
    // The last two arguments are what WWW_GetTexture branches on: the policy decides whether the
    // texture stays readable, the type whether there is a texture at all. The base class gets only
    // placeholder values, as the overrides below answer from the members.
    FinishedDownload(std::vector<uint8_t> bytes, int32_t crossDomainPolicy, int32_t type)
        : ::WWW(0, Hash128(), 0), m_Bytes(std::move(bytes)), m_Policy(crossDomainPolicy), m_Type(type)
    {
    }
    const uint8_t* GetData() override { return m_Bytes.data(); }
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    std::string GetError() override { return {}; }
    const char* GetUrl() override { return "http://127.0.0.1/picture"; }
    // Empty bytes report no data, which sends WWW_GetTexture down the same path as a picture over
    // the size limit.
    bool HasDownloadedData() override { return !m_Bytes.empty(); }
    void BlockUntilDone() override {}
    // 1 is the only value WWW_GetTexture takes as a passed check; the tests use 0 for a failed
    // one.
    int32_t GetCrossDomainPolicy() override { return m_Policy; }
    int32_t GetType() override { return m_Type; }
    bool IsDownloadingDone() override { return true; }

private:
    std::vector<uint8_t> m_Bytes;
    int32_t m_Policy;
    int32_t m_Type;
};

// The encode calls return null on failure, so null and empty both become an empty vector here. A
// failed encode then shows up as a plain mismatch of bytes, without element 0 of a missing array
// being addressed.
std::vector<uint8_t> BytesOf(const sr::Ref<ScriptBytes>& array)
{
    if (!array || array->Length() == 0)
        return {};
    return std::vector<uint8_t>(&(*array)[0], &(*array)[0] + array->Length());
}

sr::Ref<ScriptBytes> ScriptBytesOf(const std::vector<uint8_t>& bytes)
{
    // The array gets its full length first and the bytes are copied in after; the copy is skipped
    // for no bytes because there is no element 0 to point at.
    sr::Ref<ScriptBytes> array = ScriptBytes::New(bytes.size());
    if (!bytes.empty())
        std::memcpy(&(*array)[0], bytes.data(), bytes.size());
    return array;
}

// The size libjpeg reads from the bytes.
std::pair<int, int> JpegSize(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct record{};
    jpeg_error_mgr errors{};
    // The error handlers have to be set before jpeg_create_decompress, which already reports its
    // own problems through them.
    record.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&record);
    jpeg_mem_src(&record, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Reading the header is enough for image_width and image_height, so decompression is never
    // started and no row is decoded.
    const bool header = jpeg_read_header(&record, TRUE) == JPEG_HEADER_OK;
    const std::pair<int, int> size = header ? std::pair<int, int>(int(record.image_width), int(record.image_height))
                                            : std::pair<int, int>(0, 0);
    jpeg_destroy_decompress(&record);
    return size;
}

// Each test gets its own class registry, assembly manager and pool, built as members before the
// constructor body runs and torn down after the destructor body ends. The flag behind
// g_ScreenReadable is not part of this: it lives as long as the process.
class TextureBindingsTest : public ::testing::Test
{
protected:
    TextureBindingsTest()
    {
        // The bridges go in before the engine's script assembly is loaded, and by now the members
        // have already set up the registry and the assembly manager that loading uses.
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    }
    ~TextureBindingsTest() override
    {
        // Live objects go first, while the bridges, the registry and the pool are all still there.
        // Uninstalling the bridges comes last, the reverse of the constructor.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static so that its address can be handed to m_Environment as a plain function pointer. The
    // texture classes are needed besides the scripting ones because the tests create Texture2D and
    // RenderTexture objects.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterTextureClasses(registry);
    }
    // A script texture made the way its constructor makes it.
    sr::Ref<KolviEngine::Texture2D> NewScriptTexture(int32_t width, int32_t height, KolviEngine::TextureFormat format,
                                                     bool mipmap = false)
    {
        // The twin starts unbound and the Create call binds it. As linear is passed as false, the
        // texture is stored as sRGB; a refused size raises, so a twin that is returned has its
        // engine texture.
        sr::Ref<KolviEngine::Texture2D> twin = sr::New<KolviEngine::Texture2D>();
        Calls::Texture2D_Internal_Create(twin.Get(), width, height, format, mipmap, false, sr::IntPtr{});
        return twin;
    }
    // Gives the tests the engine object behind a script one, for steps taken directly on it such
    // as SetName and SetIsReadable.
    static Texture2D& EngineTexture(KolviEngine::Texture2D* twin) { return RequireEngineObject<Texture2D>(twin); }

    // Declared first, so it is built before the assembly manager and the pool and outlives both.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

// The script enum and the engine's format constants share their numbers: the cast here is the
// reverse of the int32_t cast in Texture2D_Internal_Create.
constexpr auto kARGB32 = KolviEngine::TextureFormat(kTexFormatARGB32);
constexpr auto kRGB24 = KolviEngine::TextureFormat(kTexFormatRGB24);

} // namespace

TEST_F(TextureBindingsTest, CreationBindsANewSRGBTextureAndInvalidParametersLeaveNoTexture)
{
    // Three-byte RGB24 differs from the ARGB32 that is reported for an unset format, so the format
    // check below cannot pass by way of that fallback.
    sr::Ref<KolviEngine::Texture2D> twin = NewScriptTexture(8, 4, kRGB24, true);
    Texture2D& texture = EngineTexture(twin.Get());
    EXPECT_EQ(Calls::Texture_Internal_GetWidth(twin.Get()), 8);
    EXPECT_EQ(Calls::Texture_Internal_GetHeight(twin.Get()), 4);
    EXPECT_EQ(Calls::Texture2D_get_format(twin.Get()), kRGB24);
    EXPECT_EQ(texture.GetStoredColorSpace(), Texture::kTexColorSpaceSRGB);
    // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1: halving goes on until both sides are 1.
    EXPECT_EQ(texture.CountMipmaps(), 4);

    // Capturing starts after the good creation, so the one expected line belongs to the refused
    // one.
    LogCapture log;
    sr::Ref<KolviEngine::Texture2D> refused = sr::New<KolviEngine::Texture2D>();
    std::string message;
    EXPECT_EQ(sr::RaisedClassName(
                  [&] {
                      // Only the width is out of range here; the height of 4 was accepted above.
                      Calls::Texture2D_Internal_Create(refused.Get(), 16385, 4, kARGB32, false, true,
                                                       sr::IntPtr{});
                  },
                  &message),
              "KolviEngine.KolviException");
    EXPECT_EQ(message, "Failed to create texture because of invalid parameters.");
    EXPECT_EQ(refused->m_CachedPtr, sr::IntPtr{}) << "the script object stays unbound";
    EXPECT_EQ(log.CountMessage("Texture has out of range width / height"), 1u);
    // Raised by RequireNonNull before any texture is made, which is why this case has nothing to
    // clean up.
    EXPECT_EQ(sr::RaisedClassName([] {
                  Calls::Texture2D_Internal_Create(nullptr, 4, 4, kARGB32, false, true, sr::IntPtr{});
              }),
              "System.NullReferenceException");
}

TEST_F(TextureBindingsTest, ATextureWithoutDataOrFormatReportsFormat5AndSizesNeedTheirObject)
{
    // InitTexture is never called, so there is no pixel data to ask for a format and the call
    // falls back to the texture's own. The 5 expected below is the number of ARGB32, reported in
    // place of -1.
    Texture2D* bare = CreateObject<Texture2D>(kMemBaseObject);
    auto* twin = static_cast<KolviEngine::Texture2D*>(ToScriptObject(bare));
    EXPECT_EQ(Calls::Texture2D_get_format(twin), KolviEngine::TextureFormat(5));

    // Setting the two sizes is enough: the calls read them back without the target ever being
    // created on a device.
    RenderTexture* target = CreateObject<RenderTexture>(kMemBaseObject);
    target->SetWidth(320);
    target->SetHeight(200);
    auto* targetTwin = static_cast<KolviEngine::RenderTexture*>(ToScriptObject(target));
    EXPECT_EQ(Calls::RenderTexture_Internal_GetWidth(targetTwin), 320);
    EXPECT_EQ(Calls::RenderTexture_Internal_GetHeight(targetTwin), 200);
    EXPECT_EQ(Calls::Texture_Internal_GetWidth(targetTwin), 320) << "any texture through its virtual size";
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Texture_Internal_GetWidth(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::RenderTexture_Internal_GetHeight(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(TextureBindingsTest, PixelCallsOnAnUnreadableTextureRaiseAndChangeNothing)
{
    sr::Ref<KolviEngine::Texture2D> twin = NewScriptTexture(2, 2, kARGB32);
    Texture2D& texture = EngineTexture(twin.Get());
    texture.SetName("locked");
    KolviEngine::Color red(1, 0, 0, 1);
    // Written while the texture is still readable, to leave a known pixel that the final checks
    // can look for.
    Calls::Texture2D_INTERNAL_CALL_SetPixel(twin.Get(), 0, 0, &red);
    texture.SetIsReadable(false);
    // Four colours are exactly the 2 x 2 block SetPixels is asked to write, so the input is valid
    // and the readability flag is the only reason left for refusing it.
    sr::Ref<sr::Array<KolviEngine::Color>> colors = sr::Array<KolviEngine::Color>::New(4);
    KolviEngine::Rect rect(0, 0, 2, 2);
    KolviEngine::Color out;
    // Every entry goes through ReadableTexture, hence one expected class and message for all.
    // ReadPixels fits in because it tests the texture before the screen flag and the device, so
    // neither can change its result.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"SetPixel", [&] { Calls::Texture2D_INTERNAL_CALL_SetPixel(twin.Get(), 0, 0, &out); }},
        {"GetPixelBilinear", [&] { Calls::Texture2D_INTERNAL_CALL_GetPixelBilinear(twin.Get(), 0, 0, &out); }},
        {"SetPixels", [&] { Calls::Texture2D_SetPixels(twin.Get(), 0, 0, 2, 2, colors.Get(), 0); }},
        {"Apply", [&] { Calls::Texture2D_Apply(twin.Get(), true, true); }},
        {"ReadPixels", [&] { Calls::Texture2D_INTERNAL_CALL_ReadPixels(twin.Get(), &rect, 0, 0, true); }},
        {"EncodeToPNG", [&] { Calls::Texture2D_EncodeToPNG(twin.Get()); }},
        {"EncodeToJPG", [&] { Calls::Texture2D_EncodeToJPG(twin.Get(), 75); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(call, &message), "KolviEngine.KolviException");
        EXPECT_EQ(message, kNotReadable);
    }
    ImageReference image;
    // The engine-side access is not stopped by the unreadable flag, so the memory can be inspected
    // here. ARGB32 keeps alpha in byte 0 of a pixel, and opaque red therefore starts 255, 255, 0.
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    EXPECT_EQ(image.data[0], 255) << "alpha of the red pixel";
    EXPECT_EQ(image.data[1], 255) << "red";
    EXPECT_EQ(image.data[2], 0);
    EXPECT_NE(texture.GetTextureData(), nullptr) << "Apply made nothing unreadable";
}

TEST_F(TextureBindingsTest, JpegQualityIsClampedTo0And100AndTheBytesDecodeToTheTextureSize)
{
    sr::Ref<KolviEngine::Texture2D> twin = NewScriptTexture(24, 10, kARGB32);
    // Filled directly on the engine object with red rising by column and green by row, so that a
    // swapped axis or a shifted row would change the encoded bytes.
    Texture2D& texture = EngineTexture(twin.Get());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 24; ++x)
            texture.SetPixel(0, x, y, ColorRGBAf(float(x) / 24.0f, float(y) / 10.0f, 0.5f, 1.0f));
    // The same pixels as RGB rows, encoded directly at a known quality.
    ImageReference image;
    // Taken from the texture's memory and not from the float formula, so the expected encodings
    // start from the same rounded 8-bit values as the call under test.
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    std::vector<uint8_t> rgb;
    // Drops the alpha byte that leads each pixel: pixel 1 fills bytes 4 to 7 and bytes 5 to 7 are
    // copied. All 240 pixels are walked as one run, which counts on rows of 24 x 4 = 96 bytes with
    // no padding between them.
    for (int32_t i = 0; i < 24 * 10; ++i)
        rgb.insert(rgb.end(), image.data + i * 4 + 1, image.data + i * 4 + 4);
    // Encodes without the clamp of the binding, so the quality given here is the one the encoder
    // gets. The row stride is 72 bytes, 24 pixels of 3 bytes.
    auto encodedAt = [&](int32_t quality) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodeJPG(rgb.data(), 24, 10, 24 * 3, quality, &bytes, &AppendToByteVector));
        return bytes;
    };
    // The first number goes to the script call and the second to the direct encoder: one case
    // below the range, one above it and one inside that must pass unchanged.
    const struct
    {
        int32_t asked;
        int32_t used;
    } cases[] = {{-5, 0}, {500, 100}, {75, 75}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        const std::vector<uint8_t> bytes = BytesOf(Calls::Texture2D_EncodeToJPG(twin.Get(), c.asked));
        // Equal bytes pin the quality that was really used; the size check alone would pass at any
        // quality.
        EXPECT_EQ(bytes, encodedAt(c.used));
        // The library takes quality 0 as 1, so the neighbour compared with is a few steps away.
        EXPECT_NE(bytes, encodedAt(c.used == 0 ? 5 : c.used - 5));
        // Read by libjpeg itself, so the result is shown to be a JPEG of the texture's size and
        // not only equal to another output of the same encoder.
        EXPECT_EQ(JpegSize(bytes), std::make_pair(24, 10));
    }
}

TEST_F(TextureBindingsTest, LoadImageReadsEncodedPngBytesAndGarbageGivesTheQuestionMark)
{
    sr::Ref<KolviEngine::Texture2D> source = NewScriptTexture(3, 2, kARGB32);
    KolviEngine::Color blue(0, 0, 1, 0.5f);
    // Column 2, row 1 is the last pixel of the 3 x 2 picture, so a flipped or shifted decode would
    // put the colour elsewhere. The half alpha shows that the channel survives PNG.
    Calls::Texture2D_INTERNAL_CALL_SetPixel(source.Get(), 2, 1, &blue);
    sr::Ref<ScriptBytes> png = Calls::Texture2D_EncodeToPNG(source.Get());
    ASSERT_NE(png.Get(), nullptr);

    // Starts with another size and another format than the picture, so both checks below can pass
    // only if the load replaced them.
    sr::Ref<KolviEngine::Texture2D> target = NewScriptTexture(1, 1, kRGB24);
    EXPECT_TRUE(Calls::Texture2D_LoadImage(target.Get(), png.Get(), false));
    EXPECT_EQ(Calls::Texture_Internal_GetWidth(target.Get()), 3);
    EXPECT_EQ(Calls::Texture2D_get_format(target.Get()), kARGB32);
    KolviEngine::Color read;
    // 2/3 of 3 columns is column 2 and 0.5 of 2 rows is row 1, so the sample falls on one pixel
    // and no neighbour is blended in.
    Calls::Texture2D_INTERNAL_CALL_GetPixelBilinear(target.Get(), 2.0f / 3.0f, 0.5f, &read);
    EXPECT_EQ(read.r, 0.0f) << "exactly pixel (2, 1)";
    EXPECT_EQ(read.b, 1.0f);
    // Half has no exact 8-bit value: the nearest are 127/255 = 0.498 and 128/255 = 0.502, both
    // within the tolerance.
    EXPECT_NEAR(read.a, 0.5f, 0.01f);

    const std::vector<uint8_t> garbage = {0xFF, 0x00, 0x12};
    // True even though nothing could be decoded: the result does not tell a picture from the
    // marker, only the 8 x 8 size and the pixels do.
    EXPECT_TRUE(Calls::Texture2D_LoadImage(target.Get(), ScriptBytesOf(garbage).Get(), false));
    Texture2D& loaded = EngineTexture(target.Get());
    EXPECT_EQ(loaded.GetDataWidth(), 8);
    EXPECT_EQ(loaded.GetTextureFormat(), kTexFormatRGB24);
    ImageReference mark = loaded.GetTextureData()->GetImageReference(0, 0);
    // Green is the channel that separates red from white. With three bytes a pixel, column 3 has
    // its green at 3 * 3 + 1 = 10.
    EXPECT_EQ(mark.data[3 * 3 + 1], 0) << "row 0 column 3 is red";
    // Whole rows are stepped over by rowBytes and not by 8 * 3, so the check holds even if rows
    // are padded.
    EXPECT_EQ(mark.data[2 * mark.rowBytes + 3 * 3 + 1], 255) << "row 2 is white";
    // Applied as the load ends, an unreadable texture keeps no pixels in memory.
    EXPECT_TRUE(Calls::Texture2D_LoadImage(target.Get(), ScriptBytesOf(garbage).Get(), true));
    EXPECT_FALSE(loaded.IsReadable()) << "the flag makes a loaded texture unreadable";
    EXPECT_EQ(loaded.GetDataWidth(), 8);
    // The size outlives the pixels: the width is still 8 although the data is gone.
    EXPECT_EQ(loaded.GetTextureData(), nullptr);
    // The texture is resolved before the bytes are looked at, so the null array plays no part in
    // this exception.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Texture2D_LoadImage(nullptr, nullptr, false); }),
              "System.NullReferenceException");
}

TEST_F(TextureBindingsTest, TheWhiteTextureIsOneHiddenTexture)
{
    sr::Ref<KolviEngine::Texture2D> white = Calls::Texture2D_get_whiteTexture();
    ASSERT_NE(white.Get(), nullptr);
    // Both calls return the same script object, so scripts can compare the white texture by
    // reference.
    EXPECT_EQ(white.Get(), Calls::Texture2D_get_whiteTexture().Get());
    EXPECT_EQ(Calls::Texture_Internal_GetWidth(white.Get()), 4);
    KolviEngine::Color color;
    // The coordinates do not have to hit a pixel: blending pixels that are all white gives white
    // again.
    Calls::Texture2D_INTERNAL_CALL_GetPixelBilinear(white.Get(), 0.3f, 0.6f, &color);
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.a, 1.0f);
    EXPECT_EQ(EngineTexture(white.Get()).GetHideFlags(), 61u);
}

// The header is read before decoding: a downloaded picture beyond the side limit loads as the
// 8 x 8 marker of bytes no decoder takes, with a line.
TEST_F(TextureBindingsTest, ADownloadedPictureBeyondTheSideLimitIsNotDecoded)
{
    // The binding asks GetDownloadedPictureSideLimit, so the cases hold only while that returns
    // the default.
    const int32_t limit = kDefaultDownloadedPictureSideLimit;
    // Either side alone is enough for a refusal, and a side of exactly the limit passes because
    // the comparison is strict. The source is an ordinary texture of the same size, so limit + 1
    // must still be a width and a height that creation accepts.
    for (const auto& [width, height, refused] : {std::tuple{limit + 1, 2, true}, std::tuple{2, limit + 1, true},
                                                 std::tuple{limit, 2, false}})
    {
        sr::Ref<KolviEngine::Texture2D> source = NewScriptTexture(width, height, kRGB24);
        const std::vector<uint8_t> png = BytesOf(Calls::Texture2D_EncodeToPNG(source.Get()));
        sr::Ref<KolviEngine::WWW> holder = sr::New<KolviEngine::WWW>();
        holder->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(new FinishedDownload(png, 1, kWWWTypePlatform)));
        // A new capture for each case, so the count covers this one download and the accepted size
        // can expect 0 lines.
        LogCapture log;
        sr::Ref<KolviEngine::Texture2D> texture = Calls::WWW_GetTexture(holder.Get(), false);
        ASSERT_NE(texture.Get(), nullptr);
        // 8 is the width of the marker, which a refused download gets because LoadImage receives
        // no bytes.
        EXPECT_EQ(Calls::Texture_Internal_GetWidth(texture.Get()), refused ? 8 : width);
        EXPECT_EQ(log.CountMessage(FormatString("The downloaded picture of %d x %d pixels is larger than %d a side",
                                                width, height, limit)),
                  refused ? 1u : 0u);
        holder->Dispose();
    }
}

TEST_F(TextureBindingsTest, ADownloadGivesANewTextureAndAFailedCrossDomainCheckEndsScreenReads)
{
    sr::Ref<KolviEngine::Texture2D> source = NewScriptTexture(5, 3, kRGB24);
    const std::vector<uint8_t> png = BytesOf(Calls::Texture2D_EncodeToPNG(source.Get()));

    // Puts the raw download pointer into the script object's m_Ptr, the way the binding finds it,
    // without going through a real request.
    auto holding = [](::WWW* download) {
        sr::Ref<KolviEngine::WWW> holder = sr::New<KolviEngine::WWW>();
        holder->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(download));
        return holder;
    };
    // The bytes are a good picture and the policy is passed, so the type alone is what leads to
    // null here.
    sr::Ref<KolviEngine::WWW> cached = holding(new FinishedDownload(png, 1, kWWWTypeCached));
    {
        LogCapture log;
        EXPECT_EQ(Calls::WWW_GetTexture(cached.Get(), false).Get(), nullptr);
        EXPECT_EQ(log.CountMessage("WWWCached data can only be accessed using the assetBundle property!"), 1u);
    }
    sr::Ref<KolviEngine::WWW> plain = holding(new FinishedDownload(png, 1, kWWWTypePlatform));
    // Policy 1 and a picture within the limit: the ordinary path, whose texture is used again at
    // the end to show what the failed check does to others.
    sr::Ref<KolviEngine::Texture2D> firstRef = Calls::WWW_GetTexture(plain.Get(), false);
    KolviEngine::Texture2D* first = firstRef.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Calls::Texture_Internal_GetWidth(first), 5);
    EXPECT_TRUE(EngineTexture(first).IsReadable());
    EXPECT_NE(Calls::WWW_GetTexture(plain.Get(), false).Get(), first) << "every read makes a new texture";
    KolviEngine::Rect rect(0, 0, 1, 1);
    // Checks only that no security exception comes, as the outcome otherwise depends on whether
    // there is a device. It has to run before the policy 0 download below, and before any other in
    // the process, because nothing sets the screen flag back.
    EXPECT_NE(sr::RaisedClassName([&] { Calls::Texture2D_INTERNAL_CALL_ReadPixels(first, &rect, 0, 0, false); }),
              "System.Security.SecurityException");

    // The picture is applied as it loads: read unreadable, it keeps no pixels in memory.
    sr::Ref<KolviEngine::Texture2D> applied = Calls::WWW_GetTexture(plain.Get(), true);
    ASSERT_NE(applied.Get(), nullptr);
    EXPECT_EQ(EngineTexture(applied.Get()).GetDataWidth(), 5);
    EXPECT_EQ(EngineTexture(applied.Get()).GetTextureData(), nullptr);

    // The same picture with policy 0. The call still returns a texture, but one that is unreadable
    // although false was passed for markNonReadable.
    sr::Ref<KolviEngine::WWW> foreign = holding(new FinishedDownload(png, 0, kWWWTypePlatform));
    sr::Ref<KolviEngine::Texture2D> refused = Calls::WWW_GetTexture(foreign.Get(), false);
    ASSERT_NE(refused.Get(), nullptr);
    EXPECT_FALSE(EngineTexture(refused.Get()).IsReadable());
    std::string message;
    // The target is the first texture, which is readable and came from a download that passed. It
    // is refused all the same, because the flag covers the screen and not single textures.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Texture2D_INTERNAL_CALL_ReadPixels(first, &rect, 0, 0, false); },
                                  &message),
              "System.Security.SecurityException");
    EXPECT_EQ(message, "Reading from the screen is not allowed when you have used a downloaded texture without "
                       "proper crossdomain.xml authorization");
    // Disposed only here because the plain download is read three times above, once for each
    // texture it gives.
    for (KolviEngine::WWW* holder : {cached.Get(), plain.Get(), foreign.Get()})
        holder->Dispose();
}
