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
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

namespace StyleTestTypes {

using GUIProbeTesting::g_OnGUI;
using GUIProbeTesting::GUIProbe;
// Exercises styles and skins through their script methods and checks the results against the
// engine's native records, the captured log and recorded internal calls. The fixture starts the
// IMGUI module and clears shared state on the way in and out. Tests that need a current event hand
// a callback to RunPasses, which queues an input event and lets the dispatcher call the probe's
// OnGUI. Such a callback runs twice, for layout and then for the event, and the expected counts
// depend on that.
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
    // Reads the native state behind a script view, so a test sees what the engine stored and not
    // what a getter reports. The result points into the style's record, so the style or view must
    // stay alive while it is used.
    return *reinterpret_cast<::GUIStyleState*>(intptr_t(state->m_Native));
}

// Shared setup for the tests: modules, a way to run GUI passes, and helpers for skins and log
// counts. The current skin, the callback and the event queue are global, so they are reset between
// tests.
class GUIStyleTest : public ScriptApiTesting::EngineTest
{
protected:
    GUIStyleTest() : EngineTest(&RegisterClasses, {kStyleTestAssembly})
    {
        InitializeIMGUIModule();
        // Events left by an earlier test would otherwise be dispatched in this one's first pass.
        GetGUIEventManager().Clear();
        TextRenderingPrivate::Font::StaticInitialize();
    }
    ~GUIStyleTest() override
    {
        // The callback and the current skin go first, so that they hold no script objects when the
        // live objects are destroyed.
        g_OnGUI = nullptr;
        GUISkin::current = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        // Finalisers call into the engine to free style records, so they run before the IMGUI
        // module is shut down.
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    // Registers the engine classes the tests create; the fixture's constructor hands it to the
    // base class by address.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterTextureClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    // Runs the OnGUI of a probe (made on the first run) for one queued event, a key event unless
    // told otherwise, the pointer at (x, y): its layout pass, then the event's pass.
    void RunPasses(std::function<void()> onGUI, int64_t type = KolviEngine::kEventKeyDown, float x = 0, float y = 0)
    {
        // One probe serves all runs of a test. A second one would also receive OnGUI and call the
        // callback again, doubling the expected counts.
        if (!m_HasProbe)
            sr::Autorelease(NewGameObject("probe")->AddComponent<GUIProbe>());
        m_HasProbe = true;
        // The callback is reached through a global, because the probe's OnGUI is called by the
        // dispatcher and takes no argument from here.
        g_OnGUI = std::move(onGUI);
        InputEvent event(0);
        event.type = type;
        event.keyCode = 97;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        // Runs both passes before returning, so callbacks may capture the test's locals by
        // reference.
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        GetGUIEventManager().Clear(); // an unused event would stay queued for the next run
        // Dropped at once, since the callback may refer to locals that end with the caller.
        g_OnGUI = nullptr;
    }
    bool m_HasProbe = false;
    // Gives the skin a name because the missing-style warning quotes it.
    sr::Ref<GUISkin> NewSkin(const char* name)
    {
        sr::Ref<GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<GUISkin>();
        skin->set_name(Text(name));
        return skin;
    }
    size_t Logged(LogType type) const
    {
        size_t count = 0;
        // Counts messages of one type; each comparison adds 1 or 0.
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            count += message.type == type;
        return count;
    }
};

// Pins the defaults of a new record, which layout and drawing start from, and then checks that a
// copy is independent.
TEST_F(GUIStyleTest, ANewStyleHasRichTextAndStretchesInWidthOnlyWithOpaqueBlackTextInEveryState)
{
    auto style = sr::New<GUIStyle>();
    EXPECT_TRUE(style->get_richText());
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_FALSE(style->get_wordWrap());
    EXPECT_EQ(style->get_fixedWidth(), 0.0f);
    // Zero is the unset value for sizes, as it is for the fixed width above.
    EXPECT_EQ(style->get_fontSize(), 0);
    EXPECT_EQ(style->get_name()->ToUtf8(), "");
    for (int32_t i = 0; i < 8; ++i)
    {
        // The reference stays valid after the temporary is gone, because the style keeps the view
        // in its cache.
        const ::GUIStyleState& state = EngineState(style->GetState(i).Get());
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1)) << "state " << i;
        EXPECT_FALSE(state.HasBackground());
        // The script getter must agree with the native flag: no texture shows up as null.
        EXPECT_EQ(style->GetState(i)->get_background().Get(), nullptr);
    }
    EXPECT_EQ(style->get_padding()->get_left(), 0);

    // A copy takes every field, name included, into a record of its own.
    style->set_name(Text("Original"));
    style->get_padding()->set_left(6);
    auto copy = sr::New<GUIStyle>(style.Get());
    EXPECT_EQ(copy->get_name()->ToUtf8(), "Original");
    EXPECT_EQ(copy->get_padding()->get_left(), 6);
    // The write goes through the copy's own padding view; had the views been copied with the
    // record, the original's 6 would become 1.
    copy->get_padding()->set_left(1);
    EXPECT_EQ(style->get_padding()->get_left(), 6);
}

// Callers may hold on to a state, so assigning must change the existing object and not replace it.
TEST_F(GUIStyleTest, AStateIsMadeOnceAndAssigningAnotherCopiesItsColourIntoTheSameObject)
{
    auto style = sr::New<GUIStyle>();
    sr::Ref<GUIStyleState> hover = style->get_hover();
    EXPECT_EQ(style->get_hover().Get(), hover.Get());
    // Guards against two indices sharing a cache entry.
    EXPECT_NE(style->get_normal().Get(), hover.Get());

    auto red = sr::New<GUIStyleState>();
    red->set_textColor(Color(1, 0, 0, 1));
    style->set_hover(red.Get());
    EXPECT_EQ(style->get_hover().Get(), hover.Get());
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    // Changes the source after the assignment; the style must keep the red it copied.
    red->set_textColor(Color(0, 1, 0, 1));
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1)) << "a copy, not a link";

    // Null is refused before the engine is called, which is why the colour checked next is still
    // red.
    EXPECT_EQ(sr::RaisedClassName([&] { style->set_hover(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(EngineState(hover.Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    // Offsets the same way.
    auto wide = sr::New<KolviEngine::RectOffset>(1, 2, 3, 4);
    sr::Ref<KolviEngine::RectOffset> margin = style->get_margin();
    style->set_margin(wide.Get());
    // The view fetched before the assignment is still the style's own and reads the new values: 1
    // + 2 across and 3 + 4 down.
    EXPECT_EQ(style->get_margin().Get(), margin.Get());
    EXPECT_EQ(margin->get_horizontal(), 3);
    EXPECT_EQ(margin->get_vertical(), 7);
}

// Checks both sides of the lifetime rule: a view keeps its style and record, yet their references
// to each other don't leak them.
TEST_F(GUIStyleTest, AStateOutlivesItsStylesLastReferenceAndBothGoOnceTheStateDoes)
{
    sr::GCHandle styleHandle = sr::kInvalidGCHandle;
    sr::Ref<GUIStyleState> state;
    {
        // Autoreleased references made in this block end with the pool, leaving the state as the
        // one intended holder of the style.
        sr::PoolScope pool;
        auto style = sr::New<GUIStyle>();
        // A weak handle lets the test see whether the style is alive without keeping it alive.
        styleHandle = sr::NewGCHandle(style.Get(), sr::GCHandleKind::Weak);
        state = style->get_onActive();
    }
    sr::CollectGarbage();
    // Run here too, so that a style wrongly found dead would already have freed its record before
    // the state is used.
    sr::RunPendingFinalizers();
    ASSERT_NE(sr::GetGCHandleTarget(styleHandle), nullptr) << "the state keeps its style";
    // A write through the view has to reach a record that still exists, although no local refers
    // to the style any more.
    state->set_textColor(Color(0, 0, 1, 1));
    EXPECT_EQ(EngineState(state.Get()).textColor, ColorRGBAf(0, 0, 1, 1));

    // With the last outside reference gone, style and state hold just each other, so reference
    // counts alone can't free them and a collection is needed.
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
    // Two ties and one plain case: 12.5 goes down to the even 12, 13.5 up to the even 14, and 12.6
    // to the nearest, 13. Rounding halves up would fail on the first.
    for (const auto& [spacing, rounded] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.6f, 13.0f}})
    {
        // Changed on the native font between reads, so a line height remembered by the style would
        // show as a failure.
        font.m_LineSpacing = spacing;
        EXPECT_EQ(style->get_lineHeight(), rounded) << spacing;
    }
}

// Fixes one axis at a time, to show that they are decided separately.
TEST_F(GUIStyleTest, TheScreenSizeAddsThePaddingAndRoundsUpUnlessASizeIsFixed)
{
    auto style = sr::New<GUIStyle>();
    sr::Ref<KolviEngine::RectOffset> padding = style->get_padding();
    padding->set_left(1);
    padding->set_right(2);
    padding->set_top(3);
    padding->set_bottom(4);
    // Across, 10.2 + 1 + 2 = 13.2 rounds up to 14; down, 5 + 3 + 4 is exactly 12 and stays.
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(14, 12));
    style->set_fixedWidth(50);
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(50, 12));
    style->set_fixedHeight(7.5f);
    // A fixed size is neither padded nor rounded, so the fraction survives.
    EXPECT_EQ(style->CalcScreenSize(Vector2(10.2f, 5)), Vector2(50, 7.5f));
}

using MeasureCall = ScriptApiTesting::RecordedCall<&ICALL_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints>;

// A layout event measures an entry's content once; the next frame's entry at the same place takes
// that size while its style, text and font stay, and measures again when any of them changes.
TEST_F(GUIStyleTest, ALayoutEntryKeepsItsMeasuredSizeUntilItsStyleTextOrFontChanges)
{
    // Puts a recording version of the internal call in place, so that the test can count how often
    // layout really measures.
    ScriptApiTesting::RegisterRecorded<&ICALL_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints>(
        "KolviEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints");
    auto style = sr::New<GUIStyle>();
    // With stretching on, the layout could give the entry more width than its content needs, and
    // the comparison with CalcSize would fail.
    style->set_stretchWidth(false);
    auto font = sr::Ref<KolviEngine::Font>(static_cast<KolviEngine::Font*>(ToScriptObject(&texttest::MakeGridFont())));
    sr::Ref<sr::String> text = Text("Coins");
    sr::Ref<KolviEngine::Texture2D> image;
    sr::Ref<GUISkin> skin; // the pass's skin when set: its font is the default one
    // One frame: the measures it made and whether the key event's rectangle has the size the
    // style gives the content now.
    const auto frame = [&] {
        // The counter keeps running across frames, so a frame's measures are the difference
        // between before and after.
        const int before = MeasureCall::calls;
        bool sized = false;
        RunPasses([&] {
            if (skin)
                KolviEngine::GUI::set_skin(skin.Get());
            const sr::Ref<KolviEngine::GUIContent> content =
                image ? KolviEngine::GUIContent::Temp(image.Get()) : KolviEngine::GUIContent::Temp(text.Get());
            const KolviEngine::Rect rect = KolviEngine::GUILayoutUtility::GetRect(content.Get(), style.Get(), nullptr);
            // The layout pass only collects entries; the rectangle is compared in the event's
            // pass, when the sizes have been settled.
            if (KolviEngine::Event::current()->get_type() != KolviEngine::kEventLayout)
                sized = Vector2(rect.width, rect.height) == style->CalcSize(content.Get());
        });
        // Checked in all frames, so a kept size that has gone stale fails even if the number of
        // measures is right.
        EXPECT_TRUE(sized);
        return MeasureCall::calls - before;
    };
    EXPECT_EQ(frame(), 1) << "the first frame";
    EXPECT_EQ(frame(), 0) << "nothing changed";
    // The changes add up, so their order matters. An equal text in a new string costs nothing,
    // since the characters count and not the object; wrap is already off, so setting it again
    // changes nothing; and a skin without a font leaves the default font as it was. The last two
    // cases show that an image is measured in each frame.
    const struct
    {
        const char* change;
        std::function<void()> make;
        int measures;
    } cases[] = {
        {"the same text in another string", [&] { text = Text("Coins"); }, 0},
        {"another text", [&] { text = Text("Level 12"); }, 1},
        {"the font", [&] { style->set_font(font.Get()); }, 1},
        {"the font size", [&] { style->set_fontSize(20); }, 1},
        {"the font style", [&] { style->set_fontStyle(KolviEngine::FontStyle(1)); }, 1},
        {"the padding through its offset", [&] { style->get_padding()->set_left(7); }, 1},
        {"the word wrap off again", [&] { style->set_wordWrap(false); }, 0},
        {"rich text", [&] { style->set_richText(false); }, 1},
        {"the anchor", [&] { style->set_alignment(KolviEngine::TextAnchor(4)); }, 1},
        {"a fixed width", [&] { style->set_fixedWidth(90); }, 1},
        {"the font taken away", [&] { style->set_font(nullptr); }, 1},
        {"a skin without a font", [&] { skin = KolviEngine::ScriptableObject::CreateInstance<GUISkin>(); }, 0},
        {"the skin's font, the default one", [&] { skin->set_font(font.Get()); }, 1},
        {"the default font taken away", [&] { skin->set_font(nullptr); }, 1},
        {"an image content, never kept", [&] { image = sr::New<KolviEngine::Texture2D>(4, 3); }, 1},
        {"the same image", [] {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_EQ(frame(), c.measures);
    }
}

// GetLayoutSettings fills its record separately from the getters, so a field added to one or read
// in the wrong order would go unnoticed without this comparison.
TEST_F(GUIStyleTest, TheLayoutSettingsAreWhatTheGettersGiveInOneRead)
{
    auto style = sr::New<GUIStyle>();
    const auto expectAsGetters = [&style](const char* when) {
        SCOPED_TRACE(when);
        const KolviEngine::GUIStyleLayoutSettings settings = style->GetLayoutSettings();
        EXPECT_EQ(settings.fixedWidth, style->get_fixedWidth());
        EXPECT_EQ(settings.fixedHeight, style->get_fixedHeight());
        EXPECT_EQ(settings.stretchWidth, style->get_stretchWidth());
        EXPECT_EQ(settings.stretchHeight, style->get_stretchHeight());
        EXPECT_EQ(settings.wordWrap, style->get_wordWrap());
        EXPECT_EQ(settings.imagePosition, style->get_imagePosition());
        EXPECT_EQ(settings.fontSize, style->get_fontSize());
        EXPECT_EQ(settings.fontStyle, int32_t(style->get_fontStyle()));
        EXPECT_EQ(settings.alignment, int32_t(style->get_alignment()));
        EXPECT_EQ(settings.richText, style->get_richText());
        const sr::Ref<KolviEngine::RectOffset> margin = style->get_margin();
        const sr::Ref<KolviEngine::RectOffset> padding = style->get_padding();
        // The array order is left, right, top, bottom. The margins set below all differ, so two
        // swapped entries can't pass.
        EXPECT_EQ(std::vector<int32_t>(std::begin(settings.margin), std::end(settings.margin)),
                  (std::vector<int32_t>{margin->get_left(), margin->get_right(), margin->get_top(),
                                        margin->get_bottom()}));
        EXPECT_EQ(std::vector<int32_t>(std::begin(settings.padding), std::end(settings.padding)),
                  (std::vector<int32_t>{padding->get_left(), padding->get_right(), padding->get_top(),
                                        padding->get_bottom()}));
    };
    expectAsGetters("a new style");
    style->set_fixedWidth(40.5f);
    // A negative height must come through unchanged; this read doesn't clamp it.
    style->set_fixedHeight(-3);
    style->set_stretchWidth(false);
    style->set_stretchHeight(true);
    style->set_wordWrap(true);
    style->set_imagePosition(KolviEngine::ImagePosition(2));
    style->set_fontSize(17);
    style->set_fontStyle(KolviEngine::FontStyle(2));
    style->set_alignment(KolviEngine::TextAnchor(5));
    style->set_richText(false);
    sr::Ref<KolviEngine::RectOffset> margin = style->get_margin();
    margin->set_left(1);
    margin->set_right(-2);
    margin->set_top(3);
    margin->set_bottom(4);
    style->get_padding()->set_bottom(9);
    expectAsGetters("every setting changed");
    // Covers assigning a whole offset, a different path from writing through the style's own view.
    auto other = sr::New<GUIStyle>();
    other->get_margin()->set_top(11);
    style->set_margin(other->get_margin().Get());
    expectAsGetters("a margin assigned from another style");
}

// Covers the name table: folding of case, custom styles over built-in ones, and when a rename
// takes effect.
TEST_F(GUIStyleTest, ASkinFindsStylesIgnoringCaseAndACustomStyleReplacesABuiltInOne)
{
    sr::Ref<GUISkin> skin = NewSkin("Plain");
    sr::Ref<GUIStyle> button = skin->FindStyle(Text("bUtToN"));
    ASSERT_NE(button.Get(), nullptr);
    EXPECT_EQ(button.Get(), skin->get_button().Get());
    // The names array counts from 0 and slots from 1, so the button is slot 2 and name 1.
    EXPECT_EQ(button->get_name()->ToUtf8(), kGUISkinSlotNames[1]);
    EXPECT_EQ(skin->FindStyle(Text("label")).Get(), skin->get_label().Get());

    auto custom = sr::New<GUIStyle>();
    custom->set_name(Text("BUTTON"));
    auto mine = sr::New<GUIStyle>();
    mine->set_name(Text("MyPanel"));
    // Entry 1 is left null on purpose: building the table has to pass over a gap.
    auto styles = KolviEngine::ArrayOf<GUIStyle>::New(3);
    (*styles)[0] = custom;
    (*styles)[2] = mine;
    skin->set_customStyles(styles.Get());
    // "BUTTON" and "Button" fold to the same key, so the custom style takes the built-in one's
    // place.
    EXPECT_EQ(skin->FindStyle(Text("button")).Get(), custom.Get());
    EXPECT_EQ(skin->FindStyle(Text("mypanel")).Get(), mine.Get());
    EXPECT_EQ(skin->FindStyle(Text("nothing")).Get(), nullptr);

    // Renaming does not change the table until it is rebuilt.
    mine->set_name(Text("Renamed"));
    // The table still holds the key from when it was built; Refresh is what picks up the new name.
    EXPECT_EQ(skin->FindStyle(Text("renamed")).Get(), nullptr);
    skin->Refresh();
    EXPECT_EQ(skin->FindStyle(Text("renamed")).Get(), mine.Get());

    size_t styleCount = 0;
    skin->ForEachStyle([&](GUIStyle*) { ++styleCount; });
    // Twenty slots with the button's entry taken over, plus the panel, make 21; a separate entry
    // for the custom button would make 22.
    EXPECT_EQ(styleCount, kGUISkinSlotNames.size() + 1) << "the custom button replaced the built-in one";
}

TEST_F(GUIStyleTest, AnUnknownStyleGivesTheErrorStyleAndOneWarningNamingStyleSkinAndEvent)
{
    sr::Ref<GUISkin> skin = NewSkin("Arcade");
    std::vector<GUIStyle*> found;
    m_Log.Clear();
    RunPasses([&] {
        // The callback runs in two passes; looking up in the layout pass alone keeps it to one
        // warning and fixes the event name in the text.
        if (KolviEngine::Event::current()->get_type() == KolviEngine::kEventLayout)
            found.push_back(skin->GetStyle(Text("Missing")).Get());
    });
    ASSERT_EQ(found.size(), 1u);
    GUIStyle* error = GUISkin::get_errorStyle();
    EXPECT_EQ(found[0], error);
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(EngineState(error->get_normal().Get()).textColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(Logged(kLogTypeWarning), 1u);
    // The pieces join to: No GUIStyle named 'Missing' in the GUISkin 'Arcade' during the event
    // Layout.
    EXPECT_EQ(m_Log.CountMessage(std::string(kGUITexts.missingStyleBefore) + "Missing" +
                                 kGUITexts.missingStyleInSkin + "Arcade" + kGUITexts.missingStyleDuring + "Layout"),
              1u);
    size_t styleCount = 0;
    // The error style must not have been stored under the missing name, or the next lookup would
    // find it and give no warning.
    skin->ForEachStyle([&](GUIStyle* style) {
        ++styleCount;
        EXPECT_NE(style, error);
    });
    EXPECT_EQ(styleCount, kGUISkinSlotNames.size()) << "the table is unchanged";
}

TEST_F(GUIStyleTest, ADestroyedSkinLogsOneErrorAndFindsNothing)
{
    sr::Ref<GUISkin> skin = NewSkin("Gone");
    // Builds the table and proves the name is there, so the null found after the skin is destroyed
    // comes from its destruction.
    ASSERT_NE(skin->FindStyle(Text("box")).Get(), nullptr);
    // The script object stays reachable through the local reference, which is how a lookup on a
    // destroyed skin can happen at all.
    KolviEngine::Object::DestroyImmediate(skin.Get());
    m_Log.Clear();
    EXPECT_EQ(skin->FindStyle(Text("box")).Get(), nullptr);
    EXPECT_EQ(Logged(kLogTypeError), 1u);
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.deadSkinLookup), 1u);
}

// Covers both branches of FromName: first without a current skin, which the fixture's teardown
// makes sure of, then with one.
TEST_F(GUIStyleTest, AStyleByNameComesFromTheCurrentSkinOrIsTheErrorStyle)
{
    m_Log.Clear();
    EXPECT_EQ(GUIStyle::FromName(Text("box")).Get(), GUISkin::get_errorStyle());
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.noCurrentSkin), 1u);

    sr::Ref<GUISkin> skin = NewSkin("Current");
    skin->MakeCurrent();
    // Slot 1 is the box; asking in capitals shows that FromName ignores case just as the skin
    // does.
    EXPECT_EQ(GUIStyle::FromName(Text("BOX")).Get(), skin->GetSlot(1).Get());
}

TEST_F(GUIStyleTest, InAPassStylesMeasureThroughTheEngineAndANullContentDrawsNothing)
{
    auto style = sr::New<GUIStyle>();
    // With both sizes fixed the expected result is 50 by 20, whatever the text or font.
    style->set_fixedWidth(50);
    style->set_fixedHeight(20);
    std::vector<Vector2> sizes;
    m_Log.Clear();
    RunPasses([&] {
        sizes.push_back(style->CalcSize(KolviEngine::GUIContent::Temp(Text("abc")).Get()));
        style->Draw(KolviEngine::Rect(0, 0, 10, 10), nullptr, 7);
    });
    // One size from the layout pass and one from the event's pass. Both also show that the null
    // draw did not cut the callback short.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], Vector2(50, 20));
    EXPECT_EQ(m_Log.CountMessage(kGUITexts.nullContentDraw), 2u) << "one error a pass, no exception";
}


using CursorCall = ScriptApiTesting::RecordedCall<&ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawCursor>;
using SelectionCall = ScriptApiTesting::RecordedCall<&ICALL_GUIStyle_Internal_DrawWithTextSelection>;

// Checks the event filter and the flash timing separately: the number of calls shows whether the
// caret was drawn, and its colour whether it was visible.
TEST_F(GUIStyleTest, TheCaretDrawsOnlyInRepaintsInTheCursorColourWhileItsFlashShowsIt)
{
    const sr::Ref<GUISkin> skin = NewSkin("Caret");
    const sr::Ref<GUIStyle> style = sr::New<GUIStyle>();
    struct Case
    {
        const char* what;
        int64_t type;
        float speed;
        float sincePress;
        int draws;
        float alpha;
    };
    const Case cases[] = {
        {"a key event draws no caret", KolviEngine::kEventKeyDown, 0, 0, 0, 0},
        {"speed 0 always shows it", KolviEngine::kEventRepaint, 0, 0.7f, 1, 1},
        {"the first half of a flash shows it", KolviEngine::kEventRepaint, 1, 2.25f, 1, 1},
        {"the second half hides it", KolviEngine::kEventRepaint, 1, 2.75f, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        skin->get_settings()->set_cursorFlashSpeed(c.speed);
        const int before = CursorCall::calls;
        RunPasses(
            [&] {
                KolviEngine::GUI::set_skin(skin.Get());
                // Sets the clock relative to the engine's last recorded press, so the time since
                // then is exactly the case's value. With speed 1, 2.25 falls a quarter into a
                // flash and 2.75 three quarters in.
                ScriptApiTesting::g_RealtimeSeconds = ICALL_GUIStyle_Internal_GetCursorFlashOffset() + c.sincePress;
                style->DrawCursor(KolviEngine::Rect(1, 2, 30, 10), KolviEngine::GUIContent::Temp(Text("abc")).Get(), 5, 2);
            },
            c.type);
        // A repaint run has a layout pass as well, so a count of 1 also shows that layout drew
        // nothing. The hidden half still counts as a draw, with a clear colour.
        ASSERT_EQ(CursorCall::calls - before, c.draws);
        // Without a draw, the last recorded call does not belong to this case.
        if (!c.draws)
            continue;
        const auto& [target, position, content, index, color] = CursorCall::last;
        EXPECT_EQ(target, style->m_Native);
        EXPECT_EQ(position.width, 30.0f);
        EXPECT_EQ(index, 2);
        EXPECT_EQ(color.a, c.alpha);
        EXPECT_EQ(color.r, c.alpha) << "white while shown, clear while hidden";
    }
}

// Unlike the caret, the selection isn't limited to repaints; the record passed to the engine is
// checked field by field.
TEST_F(GUIStyleTest, ATextSelectionDrawsInEveryPassWithItsRecordFilledFromTheControlsState)
{
    const sr::Ref<GUISkin> skin = NewSkin("Selection");
    const sr::Ref<GUIStyle> style = sr::New<GUIStyle>();
    // Speed 0 keeps the cursor colour visible, so its alpha doesn't depend on the clock.
    skin->get_settings()->set_cursorFlashSpeed(0);
    struct Case
    {
        const char* what;
        float x, y;
        int32_t hot;
        int32_t hover, active;
    };
    const Case cases[] = {
        {"pointer inside, the control hot", 15, 25, 7, 1, 1},
        {"pointer outside, another control hot", 300, 25, 8, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = SelectionCall::calls;
        RunPasses(
            [&] {
                KolviEngine::GUI::set_skin(skin.Get());
                KolviEngine::GUIUtility::set_hotControl(c.hot);
                // The control id is 7, so hot control 7 makes it active and 8 doesn't. The
                // rectangle spans x 10 to 110 and y 20 to 40: (15, 25) is inside, while x 300 is
                // outside.
                style->DrawWithTextSelection(KolviEngine::Rect(10, 20, 100, 20),
                                             KolviEngine::GUIContent::Temp(Text("hello")).Get(), 7, 1, 4, true);
            },
            KolviEngine::kEventKeyDown, c.x, c.y);
        EXPECT_EQ(SelectionCall::calls - before, 2) << "the layout pass draws too";
        const auto& [self, content, a] = SelectionCall::last;
        EXPECT_EQ(self, style.Get());
        EXPECT_EQ(a.target, style->m_Native);
        EXPECT_EQ(a.position.x, 10.0f);
        EXPECT_EQ(a.firstPos, 1);
        EXPECT_EQ(a.lastPos, 4);
        EXPECT_EQ(a.cursorColor.a, 1.0f);
        EXPECT_EQ(a.selectionColor.r, 0.5f) << "the skin's selection colour";
        EXPECT_EQ(a.isHover, c.hover);
        EXPECT_EQ(a.isActive, c.active);
        EXPECT_EQ(a.on, 0);
        EXPECT_EQ(a.hasKeyboardFocus, 0) << "the keyboard control is another";
        EXPECT_EQ(a.drawSelectionAsComposition, 1);
    }
    // The hot control is shared state, and a value left here could make a control active in a
    // later test.
    KolviEngine::GUIUtility::set_hotControl(0);
}

TEST_F(GUIStyleTest, CaretPositionsIndicesAndFittingCharactersComeFromTheStylesFontLayout)
{
    // The module is started in this test and not in the fixture, because these measurements need
    // real glyph layout.
    InitializeTextRenderingModule();
    const sr::Ref<GUIStyle> style = sr::New<GUIStyle>();
    // Sets the font directly in the native record, so the test depends on the engine's layout and
    // not on set_font.
    reinterpret_cast<::GUIStyle*>(intptr_t(style->m_Native))->font = PPtr<TextRenderingPrivate::Font>(&texttest::MakeGridFont());
    const KolviEngine::Rect rect(5, 5, 200, 20);
    KolviEngine::GUIContent* content = KolviEngine::GUIContent::Temp(Text("abcd")).Get();
    const Vector2 second = style->GetCursorPixelPosition(rect, content, 2);
    const Vector2 third = style->GetCursorPixelPosition(rect, content, 3);
    EXPECT_EQ(third.x - second.x, 10.0f) << "one grid glyph";
    // The point lies one pixel past the third caret position, well short of the next one 10 pixels
    // on, so the index found is 3 again.
    EXPECT_EQ(style->GetCursorStringIndex(rect, content, Vector2(third.x + 1, third.y + 1)), 3);
    // At 10 pixels a glyph, three take 30 and a fourth would need 40, more than the 35 allowed.
    EXPECT_EQ(style->GetNumCharactersThatFitWithinWidth(Text("abcdef"), 35), 3);
    CleanupTextRenderingModule();
}

// Calls the internal functions directly, since a constructed style passes its own record pointer
// and wouldn't reach this check.
TEST_F(GUIStyleTest, TheTextCallsOnANullStylePointerRaiseGetRef)
{
    KolviEngine::Rect rect(0, 0, 10, 10);
    Vector2 point(0, 0);
    KolviEngine::Color color(1, 1, 1, 1);
    const std::function<void()> calls[] = {
        [&] { ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(sr::IntPtr{}, &rect, nullptr, 0, &color); },
        [&] { ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(sr::IntPtr{}, &rect, nullptr, 0, false); },
        [&] { ICALL_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(sr::IntPtr{}, &rect, nullptr, 0, &point); },
        [&] { ICALL_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(sr::IntPtr{}, &rect, nullptr, &point); },
        [&] { ICALL_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(sr::IntPtr{}, nullptr, 10); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        // Declared inside the loop so that a message from one call can't satisfy the check for the
        // next.
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(calls[i], &message), "System.NullReferenceException") << i;
        EXPECT_EQ(message, "GetRef") << i;
    }
}

} // namespace
} // namespace StyleTestTypes
