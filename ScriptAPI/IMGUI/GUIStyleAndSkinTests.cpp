// Styles over the engine's style records and skins over styles, some in real OnGUI passes of the
// engine's GUI module: the defaults of a new record, the cached state and offset views and their
// lifetimes, the rounding and padding rules, and the skin's case-insensitive name table with its
// error style, warnings and errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace StyleTestTypes {

using GUIProbeTesting::g_OnGUI;
using GUIProbeTesting::GUIProbe;
constexpr const char* kStyleTestAssembly = GUIProbeTesting::kGUIProbeAssembly;

namespace {

using KolviEngine::Color;
using KolviEngine::GUISkin;
using KolviEngine::GUIStyle;
using KolviEngine::GUIStyleState;
using KolviEngine::kGUISkinSlotNames;
using KolviEngine::kGUITexts;
using KolviEngine::Vector2;

::GUIStyleState& EngineState(GUIStyleState* state)
{
    return *reinterpret_cast<::GUIStyleState*>(intptr_t(state->m_Native));
}

class GUIStyleTest : public ScriptApiTesting::EngineTest
{
protected:
    GUIStyleTest() : EngineTest(&RegisterClasses, {kStyleTestAssembly})
    {
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        TextRenderingPrivate::Font::StaticInitialize();
    }
    ~GUIStyleTest() override
    {
        g_OnGUI = nullptr;
        GUISkin::current = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterTextureClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    // Runs the OnGUI of a probe for one queued key event: its layout pass, then the key pass.
    void RunPasses(std::function<void()> onGUI)
    {
        sr::Autorelease(NewGameObject("probe")->AddComponent<GUIProbe>());
        g_OnGUI = std::move(onGUI);
        InputEvent key(0);
        key.type = KolviEngine::kEventKeyDown;
        key.keyCode = 97;
        GetGUIEventManager().QueueEvent(key);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        g_OnGUI = nullptr;
    }
    sr::Ref<GUISkin> NewSkin(const char* name)
    {
        sr::Ref<GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<GUISkin>();
        skin->set_name(Text(name));
        return skin;
    }
    size_t Logged(LogType type) const
    {
        size_t count = 0;
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            count += message.type == type;
        return count;
    }
};

TEST_F(GUIStyleTest, ANewStyleHasRichTextAndStretchesInWidthOnlyWithOpaqueBlackTextInEveryState)
{
    auto style = sr::New<GUIStyle>();
    EXPECT_TRUE(style->get_richText());
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_FALSE(style->get_wordWrap());
    EXPECT_EQ(style->get_fixedWidth(), 0.0f);
    EXPECT_EQ(style->get_fontSize(), 0);
    EXPECT_EQ(style->get_name()->ToUtf8(), "");
    for (int32_t i = 0; i < 8; ++i)
    {
        const ::GUIStyleState& state = EngineState(style->GetState(i).Get());
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1)) << "state " << i;
        EXPECT_FALSE(state.HasBackground());
        EXPECT_EQ(style->GetState(i)->get_background().Get(), nullptr);
    }
    EXPECT_EQ(style->get_padding()->get_left(), 0);

    // A copy takes every field, name included, into a record of its own.
    style->set_name(Text("Original"));
    style->get_padding()->set_left(6);
    auto copy = sr::New<GUIStyle>(style.Get());
    EXPECT_EQ(copy->get_name()->ToUtf8(), "Original");
    EXPECT_EQ(copy->get_padding()->get_left(), 6);
    copy->get_padding()->set_left(1);
    EXPECT_EQ(style->get_padding()->get_left(), 6);
}

TEST_F(GUIStyleTest, AStateIsMadeOnceAndAssigningAnotherCopiesItsColourIntoTheSameObject)
{
    auto style = sr::New<GUIStyle>();
    sr::Ref<GUIStyleState> hover = style->get_hover();
    EXPECT_EQ(style->get_hover().Get(), hover.Get());
    EXPECT_NE(style->get_normal().Get(), hover.Get());

    auto red = sr::New<GUIStyleState>();
    red->set_textColor(Color(1, 0, 0, 1));
    style->set_hover(red.Get());
    EXPECT_EQ(style->get_hover().Get(), hover.Get());
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    red->set_textColor(Color(0, 1, 0, 1));
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1)) << "a copy, not a link";

    EXPECT_EQ(sr::RaisedClassName([&] { style->set_hover(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    // Offsets the same way.
    auto wide = sr::New<KolviEngine::RectOffset>(1, 2, 3, 4);
    sr::Ref<KolviEngine::RectOffset> margin = style->get_margin();
    style->set_margin(wide.Get());
    EXPECT_EQ(style->get_margin().Get(), margin.Get());
    EXPECT_EQ(margin->get_horizontal(), 3);
    EXPECT_EQ(margin->get_vertical(), 7);
}

TEST_F(GUIStyleTest, AStateOutlivesItsStylesLastReferenceAndBothGoOnceTheStateDoes)
{
    sr::GCHandle styleHandle = sr::kInvalidGCHandle;
    sr::Ref<GUIStyleState> state;
    {
        sr::PoolScope pool;
        auto style = sr::New<GUIStyle>();
        styleHandle = sr::NewGCHandle(style.Get(), sr::GCHandleKind::Weak);
        state = style->get_onActive();
    }
    sr::CollectGarbage();
    sr::RunPendingFinalizers();
    ASSERT_NE(sr::GetGCHandleTarget(styleHandle), nullptr) << "the state keeps its style";
    state->set_textColor(Color(0, 0, 1, 1));
    EXPECT_EQ(EngineState(state.Get()).textColor, ColorRGBAf(0, 0, 1, 1));

    state = nullptr;
    sr::CollectGarbage();
    sr::RunPendingFinalizers();
    EXPECT_EQ(sr::GetGCHandleTarget(styleHandle), nullptr) << "the style and its cached state form a cycle";
    sr::FreeGCHandle(styleHandle);
}

TEST_F(GUIStyleTest, TheLineHeightRoundsHalfToEven)
{
    TextRenderingPrivate::Font& font = texttest::MakeGridFont();
    auto* twin = static_cast<KolviEngine::Font*>(ToScriptObject(&font));
    auto style = sr::New<GUIStyle>();
    style->set_font(twin);
    EXPECT_EQ(style->get_font().Get(), twin);
    for (const auto& [spacing, rounded] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.6f, 13.0f}})
    {
        font.m_LineSpacing = spacing;
        EXPECT_EQ(style->get_lineHeight(), rounded) << spacing;
    }
}

TEST_F(GUIStyleTest, TheScreenSizeAddsThePaddingAndRoundsUpUnlessASizeIsFixed)
{
    auto style = sr::New<GUIStyle>();
    sr::Ref<KolviEngine::RectOffset> padding = style->get_padding();
    padding->set_left(1);
    padding->set_right(2);
    padding->set_top(3);
    padding->set_bottom(4);
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(14, 12));
    style->set_fixedWidth(50);
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(50, 12));
    style->set_fixedHeight(7.5f);
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(50, 7.5f));
}

TEST_F(GUIStyleTest, ASkinFindsStylesIgnoringCaseAndACustomStyleReplacesABuiltInOne)
{
    sr::Ref<GUISkin> skin = NewSkin("Plain");
    sr::Ref<GUIStyle> button = skin->FindStyle(Text("bUtToN"));
    ASSERT_NE(button.Get(), nullptr);
    EXPECT_EQ(button.Get(), skin->get_button().Get());
    EXPECT_EQ(button->get_name()->ToUtf8(), kGUISkinSlotNames[1]);
    EXPECT_EQ(skin->FindStyle(Text("label")).Get(), skin->get_label().Get());

    auto custom = sr::New<GUIStyle>();
    custom->set_name(Text("BUTTON"));
    auto mine = sr::New<GUIStyle>();
    mine->set_name(Text("MyPanel"));
    auto styles = KolviEngine::ArrayOf<GUIStyle>::New(3);
    (*styles)[0] = custom;
    (*styles)[2] = mine;
    skin->set_customStyles(styles.Get());
    EXPECT_EQ(skin->FindStyle(Text("button")).Get(), custom.Get());
    EXPECT_EQ(skin->FindStyle(Text("mypanel")).Get(), mine.Get());
    EXPECT_EQ(skin->FindStyle(Text("nothing")).Get(), nullptr);

    // Renaming does not change the table until it is rebuilt.
    mine->set_name(Text("Renamed"));
    EXPECT_EQ(skin->FindStyle(Text("renamed")).Get(), nullptr);
    skin->Refresh();
    EXPECT_EQ(skin->FindStyle(Text("renamed")).Get(), mine.Get());

    size_t styleCount = 0;
    skin->ForEachStyle([&](GUIStyle*) { ++styleCount; });
    EXPECT_EQ(styleCount, kGUISkinSlotNames.size() + 1) << "the custom button replaced the built-in one";
}

TEST_F(GUIStyleTest, AnUnknownStyleGivesTheErrorStyleAndOneWarningNamingStyleSkinAndEvent)
{
    sr::Ref<GUISkin> skin = NewSkin("Arcade");
    std::vector<GUIStyle*> found;
    m_Log.Clear();
    RunPasses([&] {
        if (KolviEngine::Event::current()->get_type() == KolviEngine::kEventLayout)
            found.push_back(skin->GetStyle(Text("Missing")).Get());
    });
    ASSERT_EQ(found.size(), 1u);
    GUIStyle* error = GUISkin::get_errorStyle();
    EXPECT_EQ(found[0], error);
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(EngineState(error->get_normal().Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(Logged(kLogTypeWarning), 1u);
    EXPECT_EQ(m_Log.CountMessage(std::string(kGUITexts.missingStyleBefore) + "Missing" +
                                 kGUITexts.missingStyleInSkin + "Arcade" + kGUITexts.missingStyleDuring + "Layout"),
              1u);
    size_t styleCount = 0;
    skin->ForEachStyle([&](GUIStyle* style) {
        ++styleCount;
        EXPECT_NE(style, error);
    });
    EXPECT_EQ(styleCount, kGUISkinSlotNames.size()) << "the table is unchanged";
}

TEST_F(GUIStyleTest, ADestroyedSkinLogsOneErrorAndFindsNothing)
{
    sr::Ref<GUISkin> skin = NewSkin("Gone");
    ASSERT_NE(skin->FindStyle(Text("box")).Get(), nullptr);
    KolviEngine::Object::DestroyImmediate(skin.Get());
    m_Log.Clear();
    EXPECT_EQ(skin->FindStyle(Text("box")).Get(), nullptr);
    EXPECT_EQ(Logged(kLogTypeError), 1u);
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.deadSkinLookup), 1u);
}

TEST_F(GUIStyleTest, AStyleByNameComesFromTheCurrentSkinOrIsTheErrorStyle)
{
    m_Log.Clear();
    EXPECT_EQ(GUIStyle::FromName(Text("box")).Get(), GUISkin::get_errorStyle());
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.noCurrentSkin), 1u);

    sr::Ref<GUISkin> skin = NewSkin("Current");
    skin->MakeCurrent();
    EXPECT_EQ(GUIStyle::FromName(Text("BOX")).Get(), skin->GetSlot(1).Get());
}

TEST_F(GUIStyleTest, InAPassStylesMeasureThroughTheEngineAndANullContentDrawsNothing)
{
    auto style = sr::New<GUIStyle>();
    style->set_fixedWidth(50);
    style->set_fixedHeight(20);
    std::vector<Vector2> sizes;
    m_Log.Clear();
    RunPasses([&] {
        sizes.push_back(style->CalcSize(KolviEngine::GUIContent::Temp(Text("abc")).Get()));
        style->Draw(KolviEngine::Rect(0, 0, 10, 10), nullptr, 7);
    });
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], Vector2(50, 20));
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.nullContentDraw), 2u) << "one error a pass, no exception";
}

} // namespace
} // namespace StyleTestTypes
