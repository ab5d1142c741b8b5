/*
 * Tests the module's start and cleanup through what they install: the published interface, the
 * frame hook and the global callbacks. The first test fills the layout cache and empties it by
 * three routes, then checks that cleanup removes the hooks. The second checks that the graphics
 * start drops a dynamic font's cached glyphs. Both pair start with cleanup, since the module and
 * the callback lists are global and would carry over into later tests.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
using namespace TextRenderingPrivate;

class TextRenderingModuleTest : public texttest::TextTest
{
};

TEST_F(TextRenderingModuleTest, StartInstallsTheInterfaceAndTheFrameHookAndEndRemovesThem)
{
    InitializeTextRenderingModule();
    TextRendering::ITextRendering* module = GetITextRendering();
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, GetPlayerLoopHooks().TextRenderingFrameStart);

    Font& font = MakeGridFont();
    const std::u16string text = u"abc";
    TextMeshRequest request;
    request.text = text.data();
    request.length = 3;
    request.font = &font;
    TextMeshGenerator* entry = module->GetTextMeshGenerator(request);
    ASSERT_NE(nullptr, entry);
    // Both results fit an advance of 10 per character: the caret at index 2 stands at x 20, and a
    // width of 25 holds two characters, as a third would need 30.
    EXPECT_EQ(20.0f, module->GetCursorPosition(*entry, Rectf(0, 0, 100, 100), 2).x);
    EXPECT_EQ(2, module->GetCharacterIndexAtWidth(&font, text.data(), 3, 0, 0, 25));
    // The cached layouts go with a scene load that replaced the scenes, and with old age.
    GlobalCallbacks::Get().resetAfterSceneLoad.Invoke();
    EXPECT_EQ(0u, CountTextMeshGeneratorsForTests());
    // And before the graphics device is destroyed, since they hold device meshes.
    module->GetTextMeshGenerator(request);
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Invoke();
    EXPECT_EQ(0u, CountTextMeshGeneratorsForTests());
    EXPECT_TRUE(GlobalCallbacks::Get().afterGraphicsInitialized.IsRegistered(&ResetAllFontTextures));
    // The layout is requested again because the previous step emptied the cache; without it the
    // last count would be 0 with no ageing at all.
    module->GetTextMeshGenerator(request);
    // Six frames pass without a use of the layout, enough for the hook to collect it.
    m_Frames.frame += 6;
    GetPlayerLoopHooks().TextRenderingFrameStart();
    EXPECT_EQ(0u, CountTextMeshGeneratorsForTests());

    CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, GetITextRendering());
    EXPECT_EQ(nullptr, GetPlayerLoopHooks().TextRenderingFrameStart);
    EXPECT_FALSE(GlobalCallbacks::Get().resetAfterSceneLoad.IsRegistered(&ClearTextMeshGenerators));
    EXPECT_FALSE(GlobalCallbacks::Get().beforeGfxDeviceDestroy.IsRegistered(&ClearTextMeshGenerators));
    EXPECT_FALSE(GlobalCallbacks::Get().afterGraphicsInitialized.IsRegistered(&ResetAllFontTextures));
}

TEST_F(TextRenderingModuleTest, ResettingEveryFontTextureEmptiesTheDynamicFontsGlyphCaches)
{
    Font& font = MakeDynamicFont("Arial", 16);
    const std::u16string text = u"AB";
    ASSERT_TRUE(font.RequestCharacters(text.data(), 2, 16, 0, {}, 1.0f));
    // Proves the glyph was cached, so that its absence after the callback is due to the reset.
    ASSERT_TRUE(font.IsCharacterCached('A', 16, 0));
    InitializeTextRenderingModule();
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    EXPECT_FALSE(font.IsCharacterCached('A', 16, 0));
    CleanupTextRenderingModule();
}
} // namespace
