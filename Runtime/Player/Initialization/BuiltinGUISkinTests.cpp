// The built-in skin as the content writer stores it and the started player reads it back: the
// GUI's default skin with its twenty styles, their images and the default font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/Tool/BuiltinFont.h"
#include "Content/Tool/BuiltinGameSkin.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace
{
// Starts a player from data built in memory and fetches the skin through the internal call behind
// the script GUI. Types in KolviEngine are the script side, those with a leading :: the native
// side, and Record crosses from one to the other.
class BuiltinGUISkinTest : public PlayerScriptTest
{
protected:
    // Called by each test that wants the skin rather than from SetUp, so that the last test can
    // start a player without it.
    void StartWithSkin()
    {
        PlayerDataDescription description = MinimalPlayerData();
        description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
            static_cast<AssemblyManager&>(object).SetAssemblyNames({kEngineScriptAssembly});
        });
        // The skin and its styles refer to this font, so the player data needs both.
        AddBuiltinDefaultFont(description);
        AddBuiltinGameSkin(description);
        StartPlayer(description);
    }

    // Null when the skin cannot be loaded, so tests check the result before using it.
    static KolviEngine::GUISkin* DefaultSkin()
    {
        return static_cast<KolviEngine::GUISkin*>(ICALL_GUIUtility_Internal_GetDefaultSkin(0));
    }

    // The script object keeps the address of its native record as an integer. The style must not
    // be null, and the reference is to the live record, not a copy, so it lasts no longer than
    // that record.
    static ::GUIStyle& Record(KolviEngine::GUIStyle* style)
    {
        return *reinterpret_cast<::GUIStyle*>(intptr_t(style->m_Native));
    }

    // A state without an image gives an empty string, so tests can compare names without checking
    // for null first.
    static std::string ImageName(const ::GUIStyleState& state)
    {
        Texture2D* texture = state.background;
        return texture ? texture->GetName() : "";
    }
};

TEST_F(BuiltinGUISkinTest, TheDefaultSkinIsTheBuiltinSkinWithItsTwentyNamedStylesLoadedOnce)
{
    // Created before the player starts, so that messages logged while starting are captured too.
    LogCapture log;
    StartWithSkin();
    ASSERT_TRUE(IsRuntimeInitialized());
    KolviEngine::GUISkin* skin = DefaultSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(DefaultSkin(), skin) << "remembered, not loaded again";
    // The skin the script call returns and the one the engine remembers must be the same object,
    // not two equal ones.
    EXPECT_EQ(static_cast<sr::Object*>(skin), GetDefaultGUISkin());
    for (int32_t slot = 1; slot <= int32_t(KolviEngine::kGUISkinSlotNames.size()); ++slot)
    {
        // Slots count from 1 and the name table from 0: slot 1 is checked against entry 0 and slot
        // 20 against entry 19.
        const sr::Ref<KolviEngine::GUIStyle> style = skin->GetSlot(slot);
        ASSERT_TRUE(style) << "slot " << slot;
        EXPECT_EQ(Record(style.Get()).name, KolviEngine::kGUISkinSlotNames[size_t(slot - 1)]);
    }
    // The least player data brings no shaders: only the skin's own trouble counts here.
    for (const CapturedLogMessage& message : log.GetMessages())
        if (message.type == kLogTypeException || message.message.find("GameSkin") != std::string::npos ||
            message.message.find("GUI") != std::string::npos)
            ADD_FAILURE() << "logged: " << message.message;
}

TEST_F(BuiltinGUISkinTest, AStyleReadBackKeepsItsImagesOffsetsLayoutAndTheSkinsFont)
{
    StartWithSkin();
    KolviEngine::GUISkin* skin = DefaultSkin();
    ASSERT_NE(skin, nullptr);
    // The reference returned by get_button ends with this statement; the record stays usable
    // because the skin still holds the style.
    const ::GUIStyle& button = Record(skin->get_button().Get());
    EXPECT_EQ(ImageName(button.normal), "GameSkin/button.png");
    EXPECT_EQ(ImageName(button.hover), "GameSkin/button hover.png");
    EXPECT_EQ(ImageName(button.active), "GameSkin/button active.png");
    EXPECT_EQ(ImageName(button.focused), "") << "a state without an image stays without one";
    EXPECT_EQ(ImageName(button.onNormal), "GameSkin/button on.png");
    EXPECT_EQ(button.padding, (RectOffset{6, 6, 3, 3}));
    EXPECT_EQ(button.border, (RectOffset{4, 4, 4, 4}));
    EXPECT_EQ(button.alignment, 4);
    EXPECT_EQ(button.clipping, 1);
    // Hover and normal have different text colours, 1.0 and 0.9 in red, so a reader that mixed up
    // the states would fail here.
    EXPECT_FLOAT_EQ(button.hover.textColor.r, 1.0f);
    EXPECT_FLOAT_EQ(button.normal.textColor.r, 0.9f);

    const ::GUIStyle& label = Record(skin->get_label().Get());
    EXPECT_TRUE(label.wordWrap);
    // Complements the button: a style can come back with no image even in its normal state.
    EXPECT_FALSE(label.normal.HasBackground());
    const ::GUIStyle& thumb = Record(skin->get_horizontalSliderThumb().Get());
    EXPECT_FLOAT_EQ(thumb.fixedWidth, 10.0f);
    EXPECT_FLOAT_EQ(thumb.fixedHeight, 12.0f);
    EXPECT_FALSE(thumb.stretchWidth);

    TextRenderingPrivate::Font* font = button.font;
    ASSERT_NE(font, nullptr);
    // Compares addresses: the style must point at the built-in font resource itself, not at a
    // second copy of it.
    EXPECT_EQ(static_cast<::Object*>(font), GetBuiltinResources()->GetResource(kClassID_Font, "Arial.ttf"));
    const sr::Ref<KolviEngine::Font> scriptFont = skin->get_button()->get_font();
    // Turns the script font back into its engine object, so that both sides can be compared by
    // address.
    EXPECT_EQ(EngineObjectOrNull<::Object>(scriptFont.Get()), font) << "the script side sees the same font";
    EXPECT_EQ(EngineObjectOrNull<::Object>(skin->get_font().Get()), font) << "the skin's own font";
}

TEST_F(BuiltinGUISkinTest, EachSkinImageIsASquareOfItsFillInsideItsEdge)
{
    StartWithSkin();
    KolviEngine::GUISkin* skin = DefaultSkin();
    ASSERT_NE(skin, nullptr);
    Texture2D* box = Record(skin->GetSlot(1).Get()).normal.background;
    ASSERT_NE(box, nullptr);
    // Stops the test on a different width, since the buffer size and the row step below are both
    // computed from this constant.
    ASSERT_EQ(box->GetDataWidth(), kGameSkinImageSide);
    std::vector<ColorRGBA32> pixels(size_t(kGameSkinImageSide * kGameSkinImageSide));
    ASSERT_TRUE(box->GetPixels32(0, pixels.data(), int32_t(pixels.size())));
    // Pixels lie row after row, so a step in y skips one whole image side.
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y * kGameSkinImageSide + x)]; };
    EXPECT_EQ(at(0, 0), ColorRGBA32(90, 90, 90, 230)) << "corner";
    // This column and the next one checked are neighbours: the last of the edge and the first of
    // the fill. The row is half way up, so only the left edge can colour them.
    EXPECT_EQ(at(kGameSkinImageEdge - 1, kGameSkinImageSide / 2), ColorRGBA32(90, 90, 90, 230)) << "edge";
    EXPECT_EQ(at(kGameSkinImageEdge, kGameSkinImageSide / 2), ColorRGBA32(38, 38, 38, 204)) << "fill";
    EXPECT_EQ(at(kGameSkinImageSide / 2, kGameSkinImageSide / 2), ColorRGBA32(38, 38, 38, 204)) << "middle";
}

TEST_F(BuiltinGUISkinTest, WithoutTheSkinInTheBuiltinResourcesThereIsNoDefaultSkinAndOneMessage)
{
    LogCapture log;
    PlayerDataDescription description = MinimalPlayerData();
    AddBuiltinDefaultFont(description);
    StartPlayer(description);
    EXPECT_EQ(DefaultSkin(), nullptr);
    // The second request is deliberate: it must fail as well, but without logging the message
    // again.
    EXPECT_EQ(DefaultSkin(), nullptr);
    // Each comparison adds 0 or 1, so this counts the messages whose whole text matches.
    int messages = 0;
    for (const CapturedLogMessage& message : log.GetMessages())
        messages += message.message == "The resource GameSkin/GameSkin.guiskin could not be loaded from the resource file!";
    EXPECT_EQ(messages, 1);
}
} // namespace
