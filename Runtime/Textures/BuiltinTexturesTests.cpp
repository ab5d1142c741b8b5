// The built-in textures made by the texture classes' post-initialise callback on the recording
// device: their bytes against an independent generator (Testing/builtin_textures.py, numpy in
// single precision), their descriptions, and the device's built-in texture properties.
#include "Runtime/Textures/BuiltinTextures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The generator's files, written once for the test program and removed at its end.
struct GeneratedFolder
{
    // An empty path means that no folder exists, either because none could be made or because the
    // script failed, so the destructor then has nothing to remove.
    std::string path;
    ~GeneratedFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

// The function-local static runs the script on the first call and keeps the result until the
// program exits. A failure is kept too: later calls return the same empty string and do not run
// the script again.
const std::string& ExpectedFolder()
{
    static const GeneratedFolder folder{[] {
        // mkdtemp writes the chosen name over the six X characters, so the pattern must be a
        // writable array. The returned pointer points into that array and is copied into a string
        // before the lambda returns.
        char pattern[] = "/tmp/kolvi-builtin-textures-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            return std::string();
        const std::string command = std::string(KOLVI_PYTHON) + " " + KOLVI_BUILTIN_TEXTURES_SCRIPT + " " + made;
        if (std::system(command.c_str()) != 0)
        {
            // A failed script may leave some files behind. The folder is removed here because the
            // empty path returned next gives the destructor nothing to find it by.
            std::filesystem::remove_all(made);
            return std::string();
        }
        return std::string(made);
    }()};
    return folder.path;
}

// A file that cannot be opened yields an empty vector, not an error, so callers must compare sizes
// before they index into the result.
std::vector<uint8_t> ExpectedBytes(const std::string& file)
{
    std::ifstream input(ExpectedFolder() + "/" + file + ".bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

// Searches the live objects by name instead of using the getters, so a texture is found even when
// no getter returns it. The search goes through the base class and has to reach the 2D, cube and
// volume kinds alike. Returns null when no name matches.
Texture* FindBuiltin(const char* name)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfClass(Texture::kClassID, textures, true);
    for (Object* object : textures)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Texture*>(object);
    return nullptr;
}

// Counts every live texture, built-in or not, so a test that expects an exact number must not
// create others beside the set.
int32_t CountTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfClass(Texture::kClassID, textures, true);
    return int32_t(textures.size());
}

// The top level of every image (a cube's six faces one after another), or the whole volume.
std::vector<uint8_t> PixelBytes(Texture& texture)
{
    // The volume is tried first because its pixels are read through its own accessors as one
    // tightly packed block: width x height x depth x bytes per voxel.
    if (Texture3D* volume = dynamic_cast<Texture3D*>(&texture))
    {
        const size_t size = size_t(volume->GetDataWidth()) * size_t(volume->GetDataHeight()) *
                            size_t(volume->GetDepth()) * size_t(GetBytesFromTextureFormat(volume->GetTextureFormat()));
        return std::vector<uint8_t>(volume->GetImageDataPointer(), volume->GetImageDataPointer() + size);
    }
    // Whatever is not a volume is read as a Texture2D, cubes included; a cube differs here only in
    // having six images instead of one.
    Texture2D& flat = static_cast<Texture2D&>(texture);
    std::vector<uint8_t> bytes;
    for (int32_t image = 0; image < flat.GetImageCount(); ++image)
    {
        const ImageReference level = flat.GetTextureData()->GetImageReference(image, 0);
        const size_t rowBytes = size_t(level.width) * size_t(GetBytesFromTextureFormat(flat.GetTextureFormat()));
        for (int32_t y = 0; y < level.height; ++y)
        {
            // Rows are copied one at a time because the stored row stride may exceed the pixel
            // bytes of a row, and padding must not enter the comparison.
            const uint8_t* row = level.data + size_t(y) * size_t(level.rowBytes);
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
    }
    return bytes;
}

int32_t FormatOf(Texture& texture)
{
    if (Texture3D* volume = dynamic_cast<Texture3D*>(&texture))
        return volume->GetTextureFormat();
    return static_cast<Texture2D&>(texture).GetTextureFormat();
}

// Gives each test a fresh recording device and puts the global capabilities back afterwards. The
// environment is declared before the saved capabilities, so it is constructed first and destroyed
// last, after the destructor body has destroyed the objects and the device.
class BuiltinTexturesTest : public ::testing::Test
{
protected:
    BuiltinTexturesTest() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    }
    ~BuiltinTexturesTest() override
    {
        // Objects go before the device, so that a texture's destruction still finds a device to
        // talk to. The capabilities come last because they are a global shared with other tests.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Engine start's post-initialisers, on a device with or without format 9 and volumes.
    void StartWith(bool r16, bool volumes)
    {
        // The capabilities must be set before the callbacks run, since the start reads them to
        // choose the lookup formats and to decide whether volumes are made.
        GetGraphicsCaps().textureFormatSupported[kTexFormatR16] = r16;
        GetGraphicsCaps().has3DTextures = volumes;
        GetClassRegistry()->CallClassPostInitializers();
    }
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    const BuiltinTextureSlot& Slot(const char* property)
    {
        // An unknown property fails the expectation but does not stop the test, so the index falls
        // back to slot 0 to keep the array access in range.
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinTexture(property, index)) << property;
        return Device().GetBuiltinValues().textures[index < 0 ? 0 : index];
    }

    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    GraphicsCaps m_SavedCaps;
};

// One row of the table below: what a texture must look like after the start, and how far its
// values may stray from the generated file.
struct ExpectedTexture
{
    const char* name;
    int32_t classID;
    int32_t width, height;
    // -1: R16 where the device has format 9, else Alpha8 (the generator's file is named after it).
    int32_t format;
    int32_t colorSpace;
    int32_t wrapMode;
    bool mipmapped;
    bool needsVolumes;
    // Units of the format by which a value may differ from the generator's.
    int32_t tolerance;
};

constexpr int32_t kLinear = Texture::kTexColorSpaceLinear;
constexpr int32_t kSRGB = Texture::kTexColorSpaceSRGB;
constexpr int32_t kTex2D = Texture2D::kClassID;
constexpr int32_t kCube = Cubemap::kClassID;
constexpr int32_t kVolume = Texture3D::kClassID;

// Sixteen rows, one per texture; the two that need volumes drop out without them, leaving
// fourteen. Rows with format -1 are compared with a different file for each format. Only the red
// texture has mipmaps, and its lower levels are not compared, because PixelBytes reads the top
// level alone.
const ExpectedTexture kExpectedTextures[] = {
    {"KolviNormalMap", kTex2D, 4, 4, kTexFormatRGBA32, kLinear, 0, false, false, 0},
    {"KolviWhite", kTex2D, 4, 4, kTexFormatRGBA32, kSRGB, 0, false, false, 0},
    {"KolviBlack", kTex2D, 4, 4, kTexFormatRGBA32, kSRGB, 0, false, false, 0},
    {"KolviRandomRotation", kTex2D, 16, 16, kTexFormatRGBA32, kLinear, 0, false, false, 0},
    {"KolviRed", kTex2D, 4, 4, kTexFormatRGBA32, kSRGB, 0, true, false, 0},
    {"KolviGrey", kTex2D, 4, 4, kTexFormatRGBA32, kSRGB, 0, false, false, 0},
    {"KolviGrayscaleRamp", kTex2D, 256, 2, kTexFormatRGBA32, kLinear, 1, false, false, 0},
    {"KolviHalo", kTex2D, 64, 64, kTexFormatAlpha8, kLinear, 1, false, false, 0},
    {"KolviAttenuation", kTex2D, 1024, 1, -1, kLinear, 1, false, false, 0},
    {"KolviBlackCube", kCube, 1, 1, kTexFormatRGBA32, kSRGB, 1, false, false, 0},
    {"KolviDefault2D", kTex2D, 16, 16, kTexFormatRGBA32, kSRGB, 0, false, false, 0},
    {"KolviDefault3D", kVolume, 1, 1, kTexFormatRGBA32, kSRGB, 0, false, true, 0},
    {"KolviDefaultCube", kCube, 1, 1, kTexFormatRGBA32, kSRGB, 1, false, false, 0},
    {"KolviDitherMask2D", kTex2D, 4, 64, kTexFormatAlpha8, kLinear, 0, false, false, 0},
    {"KolviDitherMask3D", kVolume, 4, 4, kTexFormatAlpha8, kLinear, 0, false, true, 0},
    {"KolviNHxRoughness", kTex2D, 256, 64, -1, kLinear, 1, false, false, 1},
};

// Values of the format's width, little-endian.
std::vector<int32_t> Values(const std::vector<uint8_t>& bytes, int32_t format)
{
    // Joining the two bytes of an R16 value makes the tolerance count in units of the format. For
    // example, 0x00FF and 0x0100 differ by 1 as values, though their low bytes differ by 255.
    // Other formats give one value per byte, so each RGBA32 channel is compared on its own.
    std::vector<int32_t> values;
    if (format == kTexFormatR16)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            values.push_back(int32_t(bytes[i]) | int32_t(bytes[i + 1]) << 8);
    else
        values.assign(bytes.begin(), bytes.end());
    return values;
}
} // namespace

TEST_F(BuiltinTexturesTest, EveryTextureHoldsTheGeneratorsBytesAndItsDescription)
{
    // Stops here with a clear message; otherwise every texture would fail its size check for want
    // of a file.
    ASSERT_FALSE(ExpectedFolder().empty()) << "the generator did not run";
    // Runs all four capability combinations, since the format choice and the presence of volumes
    // are independent of each other.
    for (const bool r16 : {true, false})
        for (const bool volumes : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "format 9 " << r16 << ", volumes " << volumes);
            StartWith(r16, volumes);
            for (const ExpectedTexture& expected : kExpectedTextures)
            {
                SCOPED_TRACE(expected.name);
                Texture* texture = FindBuiltin(expected.name);
                if (expected.needsVolumes && !volumes)
                {
                    // Absence is checked as well: without volume support the start must not leave
                    // a volume texture behind.
                    EXPECT_EQ(texture, nullptr);
                    continue;
                }
                ASSERT_NE(texture, nullptr);
                const int32_t format =
                    expected.format >= 0 ? expected.format : (r16 ? kTexFormatR16 : kTexFormatAlpha8);
                EXPECT_EQ(texture->GetClassID(), expected.classID);
                EXPECT_EQ(texture->GetHideFlags(), 61u);
                EXPECT_EQ(texture->GetDataWidth(), expected.width);
                EXPECT_EQ(texture->GetDataHeight(), expected.height);
                EXPECT_EQ(FormatOf(*texture), format);
                EXPECT_EQ(texture->GetStoredColorSpace(), expected.colorSpace);
                EXPECT_EQ(texture->GetWrapMode(), expected.wrapMode);
                EXPECT_EQ(texture->HasMipMap(), expected.mipmapped);
                // The 2D kinds and the dither masks sample without anisotropy; cubes and the
                // default volume keep the default level.
                const bool anisotropyOff = expected.classID == kTex2D || format == kTexFormatAlpha8;
                EXPECT_EQ(texture->GetAnisoLevel(), anisotropyOff ? 0 : 1);

                // With R16 the attenuation ramp is compared with KolviAttenuation.R16.bin, without
                // it with KolviAttenuation.Alpha8.bin.
                std::string file = expected.name;
                if (expected.format < 0)
                    file += format == kTexFormatR16 ? ".R16" : ".Alpha8";
                const std::vector<int32_t> wanted = Values(ExpectedBytes(file), format);
                const std::vector<int32_t> actual = Values(PixelBytes(*texture), format);
                // Equal sizes are required before the loop indexes both vectors; a missing file
                // also ends here, as an empty vector.
                ASSERT_EQ(actual.size(), wanted.size());
                // Keeping just the largest difference gives one failure per texture instead of one
                // per pixel.
                int32_t worst = 0;
                for (size_t i = 0; i < actual.size(); ++i)
                    worst = std::max(worst, std::abs(actual[i] - wanted[i]));
                EXPECT_LE(worst, expected.tolerance);
            }
            // The dither masks sample their patterns whole.
            EXPECT_EQ(FindBuiltin("KolviDitherMask2D")->GetFilterMode(), 0);
            // Both calls are needed before the next round: the first destroys the textures, the
            // second forgets them. Without the second, the next start would take the set as
            // already made and return at once.
            DestroyAllLiveObjects();
            CleanupBuiltinTextures();
        }
}

TEST_F(BuiltinTexturesTest, TheHaloPeaksAtItsFourCentrePixelsAndIsZeroInItsCorners)
{
    StartWith(true, true);
    Texture2D* halo = GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    // With one byte per pixel and 64 pixels per row, pixel (x, y) lies at index y * 64 + x.
    const uint8_t* pixels = halo->GetTextureData()->GetData().data();
    for (const int32_t corner : {0, 63, 64 * 63, 64 * 64 - 1})
        EXPECT_EQ(pixels[corner], 0) << corner;
    // An even size has no single middle pixel, so the four around the centre share the peak:
    // indices 2015, 2016, 2079 and 2080.
    for (const int32_t centre : {31 * 64 + 31, 31 * 64 + 32, 32 * 64 + 31, 32 * 64 + 32})
        EXPECT_EQ(pixels[centre], 255) << centre;
}

TEST_F(BuiltinTexturesTest, TheLightAttenuationCurveFadesToZeroBetweenItsBreaks)
{
    // 0.64000005 is the next float above 0.64, so these two cases check that the curve has no jump
    // where the fade starts. At 0.82 the base value is 1 / 21.5 = 0.0465 and the fade is half way,
    // which gives about 0.0233. The cases from 1 upwards must give 0.
    const struct
    {
        float v, expected;
    } cases[] = {
        {0.0f, 1.0f},
        {0.5f, 0.0740741f},
        {0.64f, 1.0f / 17.0f},
        {0.64000005f, 0.0588235f},
        {0.82f, 1.0f / (25.0f * 0.82f + 1.0f) * ((0.82f - 0.64000005f) / -0.35999995f + 1.0f)},
        {1.0f, 0.0f},
        {1.01f, 0.0f},
        {1.5f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LightAttenuationCurve(c.v), c.expected, 1e-6f) << c.v;
}

TEST_F(BuiltinTexturesTest, TheBuiltinPropertiesNameTheirTextures)
{
    for (const bool volumes : {true, false})
    {
        SCOPED_TRACE(volumes);
        StartWith(true, volumes);
        // All 24 properties are listed; a null texture name means that the slot must hold ID 0 and
        // dimension 0. The volume dither mask is the one entry that changes with the capabilities.
        const struct
        {
            const char* property;
            const char* texture;
        } cases[] = {
            {"white", "KolviWhite"},
            {"black", "KolviBlack"},
            {"red", "KolviRed"},
            {"gray", "KolviGrey"},
            {"grey", "KolviGrey"},
            {"grayscaleRamp", "KolviGrayscaleRamp"},
            {"greyscaleRamp", "KolviGrayscaleRamp"},
            {"bump", "KolviNormalMap"},
            {"blackCube", "KolviBlackCube"},
            {"lightmap", "KolviBlack"},
            {"kolvi_Lightmap", "KolviBlack"},
            {"kolvi_LightmapInd", "KolviBlack"},
            {"kolvi_DynamicLightmap", "KolviBlack"},
            {"kolvi_DynamicDirectionality", "KolviBlack"},
            {"kolvi_DynamicNormal", "KolviBlack"},
            {"_DitherMaskLOD", volumes ? "KolviDitherMask3D" : nullptr},
            {"_DitherMaskLOD2D", "KolviDitherMask2D"},
            {"kolvi_RandomRotation16", "KolviRandomRotation"},
            {"kolvi_NHxRoughness", "KolviNHxRoughness"},
            {"kolvi_SpecCube0", "KolviBlackCube"},
            {"kolvi_SpecCube1", nullptr},
            {"_PlanarReflectionTex0", nullptr},
            {"_PlanarReflectionTex1", nullptr},
            {"_PlanarReflectionTex2", nullptr},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.property);
            const BuiltinTextureSlot& slot = Slot(c.property);
            const Texture* texture = c.texture ? FindBuiltin(c.texture) : nullptr;
            // Without this check, a texture that was never made would be compared as ID 0 and
            // would match an empty slot.
            ASSERT_EQ(texture != nullptr, c.texture != nullptr);
            EXPECT_EQ(slot.texture, texture ? texture->GetTextureID() : 0);
            if (texture)
            {
                EXPECT_NE(slot.texture, 0u);
            }
            EXPECT_EQ(slot.textureDimension, texture ? texture->GetDimension() : 0);
        }

        const TextureID default2D = FindBuiltin("KolviDefault2D")->GetTextureID();
        const TextureID defaultCube = FindBuiltin("KolviDefaultCube")->GetTextureID();
        const Texture* default3D = FindBuiltin("KolviDefault3D");
        // Indexed by dimension: 2 is the 2D default, 3 the volume, 4 the cube, and 5 shares the 2D
        // texture. Dimensions 0 and 1 have none.
        const TextureID expectedIDs[6] = {0, 0, default2D, default3D ? default3D->GetTextureID() : 0, defaultCube,
                                          default2D};
        for (int32_t dimension = 0; dimension < 6; ++dimension)
        {
            SCOPED_TRACE(dimension);
            EXPECT_EQ(GetDefaultTextureID(dimension), expectedIDs[dimension]);
            const TexturePropertyValue& texEnv = GetDefaultTexEnv(dimension);
            EXPECT_EQ(texEnv.textureID, dimension == 5 ? 0 : expectedIDs[dimension]);
            EXPECT_EQ(texEnv.textureDimension, dimension);
            EXPECT_EQ(texEnv.propertyDimension, kTexDimAny);
        }
        // Ties the ID to the capability itself, since the loop above would also accept 0 on both
        // sides if the volume were missing by mistake.
        EXPECT_EQ(GetDefaultTextureID(3) == 0, !volumes);
        // 6 is the first dimension past the table and must give 0, not a read beyond its end.
        EXPECT_EQ(GetDefaultTextureID(6), 0u);
        EXPECT_EQ(GetBlackTextureID(), FindBuiltin("KolviBlack")->GetTextureID());
        EXPECT_EQ(GetBlackCubeTextureID(), FindBuiltin("KolviBlackCube")->GetTextureID());
        EXPECT_EQ(GetBlackCubeTexture(), FindBuiltin("KolviBlackCube"));
        EXPECT_EQ(GetAttenuationTexture(), FindBuiltin("KolviAttenuation"));
        EXPECT_EQ(GetWhiteTexture(), FindBuiltin("KolviWhite"));
        DestroyAllLiveObjects();
        CleanupBuiltinTextures();
    }
}

TEST_F(BuiltinTexturesTest, ASecondStartCreatesNothing)
{
    StartWith(true, true);
    const int32_t textures = CountTextures();
    EXPECT_EQ(textures, 16);
    // The upload count catches what the texture count cannot: a second start that fills the same
    // objects again would leave their number unchanged.
    const size_t uploads = Device().GetTextureUploads().size();
    InitializeBuiltinTextures();
    GetClassRegistry()->CallClassPostInitializers();
    EXPECT_EQ(CountTextures(), textures);
    EXPECT_EQ(Device().GetTextureUploads().size(), uploads);
}

TEST_F(BuiltinTexturesTest, WithoutADeviceNothingIsMadeUntilOneExists)
{
    // The fixture has already installed a device, so it is removed first to reach the state
    // without one.
    DestroyGfxDevice();
    InitializeBuiltinTextures();
    EXPECT_EQ(CountTextures(), 0);
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    StartWith(false, false);
    // Sixteen less the two volumes. Reaching this number also shows that the earlier call without
    // a device did not mark the set as made.
    EXPECT_EQ(CountTextures(), 14);
}

TEST_F(BuiltinTexturesTest, AWhiteTextureMadeBeforeStartIsTheOneTheStartKeeps)
{
    Texture2D* early = GetWhiteTexture();
    ASSERT_NE(early, nullptr);
    StartWith(true, true);
    EXPECT_EQ(GetWhiteTexture(), early);
    EXPECT_EQ(Slot("white").texture, early->GetTextureID());
    // Sixteen, not seventeen: the early white texture counts as one of the set, with no second one
    // beside it.
    EXPECT_EQ(CountTextures(), 16);
}

TEST_F(BuiltinTexturesTest, ACubeFaceDirectionHasItsMajorAxisAndTheCornerCoordinates)
{
    // Pixel (1, 3) of a 4 x 4 face: s = -0.5, t = 0.5.
    const struct
    {
        // Faces run +x, -x, +y, -y, +z, -z. All components are multiples of one half, which floats
        // hold exactly, so the test compares for equality.
        int32_t face;
        Vector3f direction;
    } cases[] = {
        {0, {1.0f, -0.5f, 0.5f}},  {1, {-1.0f, -0.5f, -0.5f}}, {2, {-0.5f, 1.0f, 0.5f}},
        {3, {-0.5f, -1.0f, -0.5f}}, {4, {-0.5f, -0.5f, 1.0f}}, {5, {0.5f, -0.5f, -1.0f}},
    };
    for (const auto& c : cases)
    {
        const Vector3f direction = GetBuiltinCubemapDirection(c.face, 1, 3, 4);
        EXPECT_EQ(direction.x, c.direction.x) << c.face;
        EXPECT_EQ(direction.y, c.direction.y) << c.face;
        EXPECT_EQ(direction.z, c.direction.z) << c.face;
    }
}

TEST_F(BuiltinTexturesTest, AGeneratorOfAnotherPixelSizeThanTheFormatMakesNothing)
{
    StartWith(true, true);
    const int32_t textures = CountTextures();
    // Writes one byte per pixel while RGBA32 needs four. The unary plus below turns the lambda
    // into a function pointer, whose uint8_t parameter selects the 8-bit overload.
    auto fill = [](uint8_t* pixel, int32_t, int32_t, int32_t, int32_t) { *pixel = 1; };
    EXPECT_EQ(CreateBuiltinTexture2D("wrong", 4, 4, kTexFormatRGBA32, +fill, kLinear, false), nullptr);
    // The refusal must not leave a half-made texture in the registry either.
    EXPECT_EQ(CountTextures(), textures);
}
