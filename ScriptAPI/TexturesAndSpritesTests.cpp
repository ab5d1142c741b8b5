// Textures and sprites from script: a texture made, encoded as PNG and decoded again, and
// sprites cut from it, all through the engine's own sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Meshes/Mesh.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using namespace KolviEngine;

// Exercises textures and sprites from the script side and checks two things: what the engine
// answers through getters, encoded bytes and log messages, and what the script layer passed down.
// For the second, RecordedCall<...>::last holds the arguments of the latest call to one engine
// function, which shows the defaults that a short overload fills in. The next call to the same
// function replaces that record, so a test reads it before making another such call. PngOfSize
// supplies valid picture bytes to the tests that load an image.
class TexturesAndSpritesTest : public ScriptApiTesting::EngineTest
{
protected:
    TexturesAndSpritesTest() : EngineTest(&RegisterClasses, {}) {}
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterMeshClasses(registry);
    }
    static sr::Ref<sr::Array<uint8_t>> PngOfSize(int32_t width, int32_t height)
    {
        // The pixels are never set, so callers can rely on the size of the decoded picture but not
        // on its colours.
        sr::Ref<Texture2D> source = sr::New<Texture2D>(width, height, TextureFormat::RGBA32, false);
        return source->EncodeToPNG();
    }
};

TEST_F(TexturesAndSpritesTest, ANewTextureHasItsSizeAndItsPngDecodesToTheSameSize)
{
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(12, 7);
    EXPECT_EQ(texture->get_width(), 12);
    EXPECT_EQ(texture->get_height(), 7);

    const sr::Ref<sr::Array<uint8_t>> png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    // The PNG signature is eight bytes long with the letters at index 1 to 3. The length is
    // asserted first because the lines below index into the array.
    ASSERT_GE(png->Length(), 8u);
    EXPECT_EQ((*png)[1], 'P');
    EXPECT_EQ((*png)[2], 'N');
    EXPECT_EQ((*png)[3], 'G');

    // The texture starts at 2 x 2, so 30 x 20 can only come from the loaded bytes: LoadImage gives
    // the texture the picture's size. Unequal sides would also show a swap of width and height.
    sr::Ref<Texture2D> decoded = sr::New<Texture2D>(2, 2);
    ASSERT_TRUE(decoded->LoadImage(PngOfSize(30, 20).Get()));
    EXPECT_EQ(decoded->get_width(), 30);
    EXPECT_EQ(decoded->get_height(), 20);
}

// The engine shows such bytes as its 8-pixel marker picture rather than failing: a caller that
// must tell them apart checks the size.
TEST_F(TexturesAndSpritesTest, BytesThatAreNoPictureGiveTheMarkerPicture)
{
    // The bytes run 0, 7, 14 up to 105. The first is 0, so they match neither the PNG nor the JPEG
    // signature.
    sr::Ref<sr::Array<uint8_t>> junk = sr::Array<uint8_t>::New(16);
    for (uintptr_t i = 0; i < junk->Length(); ++i)
        (*junk)[i] = uint8_t(i * 7);
    const sr::Ref<sr::Array<uint8_t>> empty = sr::Array<uint8_t>::New(0);
    // Random bytes and an empty array must end the same way. LoadImage answers true for both, so
    // its result does not tell a caller that the bytes were no picture.
    for (sr::Array<uint8_t>* bytes : {junk.Get(), empty.Get()})
    {
        sr::Ref<Texture2D> texture = sr::New<Texture2D>(4, 4);
        EXPECT_TRUE(texture->LoadImage(bytes));
        EXPECT_EQ(texture->get_width(), 8);
        EXPECT_EQ(texture->get_height(), 8);
    }
}

TEST_F(TexturesAndSpritesTest, ASpriteOfTheWholeTextureKeepsItsRectangle)
{
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(2, 2);
    ASSERT_TRUE(texture->LoadImage(PngOfSize(64, 48).Get()));
    // The rectangle is built from the getters after LoadImage, when they give 64 x 48. Read before
    // it, they would give the 2 x 2 of the constructor.
    const sr::Ref<Sprite> sprite = Sprite::Create(
        texture.Get(), Rect(0, 0, float(texture->get_width()), float(texture->get_height())), Vector2(0, 0));
    ASSERT_NE(sprite, nullptr);
    const Rect rect = sprite->get_rect();
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 64);
    EXPECT_EQ(rect.height, 48);
}

TEST_F(TexturesAndSpritesTest, ASpritePastTheTextureRaisesAndNoTextureGivesNone)
{
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(16, 16);
    // The rectangle starts at x 8 and is 16 wide, so it ends at 24, past the texture's 16. This
    // raises, while the missing texture below gives null without raising.
    EXPECT_THROW(Sprite::Create(texture.Get(), Rect(8, 0, 16, 16), Vector2(0, 0)), sr::ManagedException);
    EXPECT_EQ(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2(0, 0)), nullptr);
}

// Makes an array of equal colours. The count has to match the pixels of the block the caller
// writes, such as 1 for a 1 x 1 level.
sr::Ref<sr::Array<Color>> Colors(uintptr_t count, const Color& color)
{
    sr::Ref<sr::Array<Color>> colors = sr::Array<Color>::New(count);
    for (uintptr_t i = 0; i < count; ++i)
        (*colors)[i] = color;
    return colors;
}

TEST_F(TexturesAndSpritesTest, TheShortConstructorAsksForFourChannelsWithMipmapsInGammaSpace)
{
    using Create = ScriptApiTesting::RecordedCall<&ICALL_Texture2D_Internal_Create>;
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(4, 4);
    // These names refer to the record itself and are not copies, so creating another texture
    // before the checks would change what they compare.
    const auto& [twin, width, height, format, mipmap, linear, native] = Create::last;
    EXPECT_EQ(twin, texture.Get());
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    // The format is compared as a number because that value is what reaches the engine.
    EXPECT_EQ(int32_t(format), 5);
    EXPECT_TRUE(mipmap);
    EXPECT_FALSE(linear);
    EXPECT_EQ(native, sr::IntPtr{});
    EXPECT_EQ(int32_t(texture->get_format()), 5);

    // 4 x 4 has three levels (4, 2, 1): the third takes its one pixel, a fourth is none.
    texture->SetPixels(Colors(1, Color(1, 0, 0, 1)).Get(), 2);
    EXPECT_TRUE(m_Log.GetMessages().empty());
    // A level that does not exist raises nothing in the script. The engine's log message is the
    // only sign of it, so the test counts messages.
    texture->SetPixels(Colors(1, Color(1, 0, 0, 1)).Get(), 3);
    EXPECT_EQ(m_Log.CountMessage("Invalid mip level"), 1u);
}

TEST_F(TexturesAndSpritesTest, SetPixelsOfALevelSizesTheBlockByTheLowFiveBitsOfTheLevel)
{
    using SetPixels = ScriptApiTesting::RecordedCall<&ICALL_Texture2D_SetPixels>;
    // A side is shifted right by the level's low five bits and is at least 1. For level 33 that is
    // 33 & 31 = 1, giving 16 >> 1 = 8 and 4 >> 1 = 2. The texture has five levels (16, 8, 4, 2 and
    // 1 wide), so the engine reports 33 as invalid.
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(16, 4, TextureFormat::RGBA32, true);
    struct Case
    {
        int32_t level;
        int32_t width, height;
        bool levelExists;
    };
    // 4 >> 3 is 0, raised to 1; 33 sizes as level 1 and still goes to the engine as 33.
    const Case cases[] = {{0, 16, 4, true}, {3, 2, 1, true}, {33, 8, 2, false}};
    for (const Case& c : cases)
    {
        // Without clearing, a message from an earlier case would be counted in this one.
        m_Log.Clear();
        const sr::Ref<sr::Array<Color>> colors = Colors(uintptr_t(c.width * c.height), Color(0, 1, 0, 1));
        texture->SetPixels(colors.Get(), c.level);
        const auto& [self, x, y, width, height, passed, level] = SetPixels::last;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(width, c.width) << c.level;
        EXPECT_EQ(height, c.height) << c.level;
        // The script's own array goes down, not a copy of it.
        EXPECT_EQ(passed, colors.Get());
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(m_Log.CountMessage("Invalid mip level"), c.levelExists ? 0u : 1u) << c.level;
    }
    // The overload without a level means level 0, whose block is 16 x 4 = 64 pixels. Item 6 of the
    // record is the level.
    texture->SetPixels(Colors(64, Color(0, 0, 1, 1)).Get());
    EXPECT_EQ(std::get<6>(SetPixels::last), 0);
    texture->Apply();
    // The whole level is blue, so whichever neighbours the filter blends, the result is blue. Zero
    // green shows that the colours written in the loop are gone.
    const Color blue = texture->GetPixelBilinear(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(blue.b, 1.0f);
    EXPECT_FLOAT_EQ(blue.g, 0.0f);
}

TEST_F(TexturesAndSpritesTest, JpegWithoutAQualityIsQualitySeventyFive)
{
    using Encode = ScriptApiTesting::RecordedCall<&ICALL_Texture2D_EncodeToJPG>;
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(32, 32, TextureFormat::RGB24, false);
    // The white diagonal gives the picture detail that a low quality can lose, which the length
    // comparison at the end depends on.
    for (int32_t i = 0; i < 32; ++i)
        texture->SetPixel(i, 31 - i, Color(1, 1, 1, 1));
    const sr::Ref<sr::Array<uint8_t>> byDefault = texture->EncodeToJPG();
    // This has to be read before the two calls below, since each of them replaces the record.
    EXPECT_EQ(std::get<1>(Encode::last), 75);
    const sr::Ref<sr::Array<uint8_t>> at75 = texture->EncodeToJPG(75);
    const sr::Ref<sr::Array<uint8_t>> at5 = texture->EncodeToJPG(5);
    ASSERT_NE(byDefault, nullptr);
    ASSERT_GE(byDefault->Length(), 3u);
    // A JPEG stream opens with the start-of-image marker FF D8.
    EXPECT_EQ((*byDefault)[0], 0xFF);
    EXPECT_EQ((*byDefault)[1], 0xD8);
    // With both ends given, std::equal also compares the lengths, so arrays of different size
    // count as unequal and neither is read past its end.
    EXPECT_TRUE(std::equal(&(*byDefault)[0], &(*byDefault)[0] + byDefault->Length(), &(*at75)[0],
                           &(*at75)[0] + at75->Length()));
    // A different length at quality 5 shows that the argument reaches the encoder.
    EXPECT_NE(at5->Length(), byDefault->Length());
}

TEST_F(TexturesAndSpritesTest, ASpriteTakesTheDefaultsAndReadsThemBack)
{
    using Create = ScriptApiTesting::RecordedCall<&ICALL_Sprite_INTERNAL_CALL_Create>;
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(64, 32);
    // Only texture, rectangle and pivot are given. The scale, extrusion, mesh type and border
    // checked below are filled in by the short overload.
    const sr::Ref<Sprite> sprite = Sprite::Create(texture.Get(), Rect(8, 4, 32, 16), Vector2(0.5f, 0.25f));
    ASSERT_NE(sprite, nullptr);
    const auto& [source, rect, pivot, pixelsPerUnit, extrude, meshType, border] = Create::last;
    EXPECT_EQ(source, texture.Get());
    EXPECT_EQ(rect.x, 8);
    EXPECT_EQ(rect.width, 32);
    EXPECT_EQ(pivot.y, 0.25f);
    EXPECT_EQ(pixelsPerUnit, 100.0f);
    EXPECT_EQ(extrude, 0u);
    EXPECT_EQ(int32_t(meshType), 1);
    EXPECT_EQ(border.x, 0);
    EXPECT_EQ(border.y, 0);
    EXPECT_EQ(border.z, 0);
    EXPECT_EQ(border.w, 0);

    // From here on the values come from the sprite's own getters, not from the recorded call.
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    const Vector4 readBorder = sprite->get_border();
    EXPECT_EQ(readBorder.x + readBorder.y + readBorder.z + readBorder.w, 0);
    EXPECT_EQ(sprite->get_texture().Get(), texture.Get());
    // 32 x 16 pixels at 100 a unit, centred a quarter up.
    const Bounds bounds = sprite->get_bounds();
    // Extents are half the size: 32 / 100 / 2 = 0.16 and 16 / 100 / 2 = 0.08.
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 0.16f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.y, 0.08f);
    // x and y are the rectangle's low corner and z and w its high corner, as fractions of the
    // texture. Here the high corner is 8 + 32 = 40 of 64 and 4 + 16 = 20 of 32.
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite.Get());
    EXPECT_FLOAT_EQ(outer.x, 8.0f / 64);
    EXPECT_FLOAT_EQ(outer.y, 4.0f / 32);
    EXPECT_FLOAT_EQ(outer.z, 40.0f / 64);
    EXPECT_FLOAT_EQ(outer.w, 20.0f / 32);
}

TEST_F(TexturesAndSpritesTest, ASpritePastTheTextureNamesTheRectangleAndTheSize)
{
    sr::Ref<Texture2D> texture = sr::New<Texture2D>(16, 8);
    std::string message;
    // The rectangle is as large as the texture but starts at x 4, so it ends at 20, past 16.
    // RaisedClassName returns the managed class name and fills in the message.
    EXPECT_EQ(sr::RaisedClassName(
                  [&] { Sprite::Create(texture.Get(), Rect(4, 0, 16, 8), Vector2(0, 0)); }, &message),
              "System.ArgumentException");
    // The rectangle is written as floats with six decimals and the texture size as whole numbers,
    // so the text is part of what scripts can see.
    EXPECT_EQ(message, "Could not create sprite (4.000000, 0.000000, 16.000000, 8.000000) from a 16x8 texture.");
}

TEST_F(TexturesAndSpritesTest, AnExternalTextureRunsNoConstructorAndKeepsItsSixValues)
{
    using Create = ScriptApiTesting::RecordedCall<&ICALL_Texture2D_Internal_Create>;
    const sr::Ref<Texture2D> texture =
        Texture2D::CreateExternalTexture(8, 2, TextureFormat::Alpha8, false, true, sr::IntPtr{});
    // The external texture goes through the same engine function as the constructors. No mipmaps
    // and linear space are the opposite of the short constructor's values, so a default slipping
    // in would show.
    const auto& [twin, width, height, format, mipmap, linear, native] = Create::last;
    EXPECT_EQ(twin, texture.Get());
    EXPECT_EQ(int32_t(format), 1);
    EXPECT_FALSE(mipmap);
    EXPECT_TRUE(linear);
    EXPECT_EQ(texture->get_width(), 8);
    EXPECT_EQ(texture->get_height(), 2);
    EXPECT_EQ(int32_t(texture->get_format()), 1);
}

} // namespace
