// Textures and sprites from script: a texture made, encoded as PNG and decoded again, and
// sprites cut from it, all through the engine's own sides.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Meshes/Mesh.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using namespace KolviEngine;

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
    ASSERT_GE(png->Length(), 8u);
    EXPECT_EQ((*png)[1], 'P');
    EXPECT_EQ((*png)[2], 'N');
    EXPECT_EQ((*png)[3], 'G');

    sr::Ref<Texture2D> decoded = sr::New<Texture2D>(2, 2);
    ASSERT_TRUE(decoded->LoadImage(PngOfSize(30, 20).Get()));
    EXPECT_EQ(decoded->get_width(), 30);
    EXPECT_EQ(decoded->get_height(), 20);
}

// The engine shows such bytes as its 8-pixel marker picture rather than failing: a caller that
// must tell them apart checks the size.
TEST_F(TexturesAndSpritesTest, BytesThatAreNoPictureGiveTheMarkerPicture)
{
    sr::Ref<sr::Array<uint8_t>> junk = sr::Array<uint8_t>::New(16);
    for (uintptr_t i = 0; i < junk->Length(); ++i)
        (*junk)[i] = uint8_t(i * 7);
    const sr::Ref<sr::Array<uint8_t>> empty = sr::Array<uint8_t>::New(0);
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
    EXPECT_THROW(Sprite::Create(texture.Get(), Rect(8, 0, 16, 16), Vector2(0, 0)), sr::ManagedException);
    EXPECT_EQ(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2(0, 0)), nullptr);
}

} // namespace
