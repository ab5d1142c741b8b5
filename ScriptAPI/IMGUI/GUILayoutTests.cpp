// The layout engine and the GUILayout facade: the width and height arithmetic on hand-built
// groups, and real OnGUI passes of the engine's GUI module (layout event, then the event) for the
// facade, areas, mismatched passes, the exit exception and allocation-free repaints.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Application/ApplicationState.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

namespace LayoutTestTypes {

using GUIProbeTesting::g_OnGUI;
using GUIProbeTesting::GUIProbe;
constexpr const char* kLayoutTestAssembly = GUIProbeTesting::kGUIProbeAssembly;

namespace {

using KolviEngine::GUI;
using KolviEngine::GUIContent;
using KolviEngine::GUILayout;
using KolviEngine::GUILayoutContainer;
using KolviEngine::GUILayoutItem;
using KolviEngine::GUILayoutUtility;
using KolviEngine::GUIStyle;
using KolviEngine::GUIUtility;
using KolviEngine::Rect;
using ExitCall = ScriptApiTesting::RecordedCall<&ICALL_GUIUtility_Internal_ExitGUI>;
using LabelCall = ScriptApiTesting::RecordedCall<&ICALL_GUI_INTERNAL_CALL_DoLabel>;
using ButtonCall = ScriptApiTesting::RecordedCall<&ICALL_GUI_INTERNAL_CALL_DoButton>;

// The message of the exception of the class the call raised ("" when it raised nothing or another).
std::string RaisedMessage(const std::function<void()>& call, const char* className)
{
    std::string message;
    // The condition runs the call and fills the message before either branch is chosen, so the
    // text is complete when it is returned.
    return sr::RaisedClassName(call, &message) == className ? message : std::string();
}


// The margin getter gives the style's own offsets, so these setters change the style itself. Top
// and bottom stay at zero, which the group settings test relies on.
sr::Ref<GUIStyle> StyleWithMargin(int32_t left, int32_t right)
{
    sr::Ref<GUIStyle> style = sr::New<GUIStyle>();
    style->get_margin()->set_left(left);
    style->get_margin()->set_right(right);
    return style;
}

// The minimum and maximum width are the same, so a group has no room to shrink or grow the entry
// between limits. The height is always 10.
sr::Ref<GUILayoutItem> FixedEntry(float width, GUIStyle* style = nullptr)
{
    return sr::New<GUILayoutItem>(width, width, 10, 10, style);
}

// These tests build groups by hand and call the width steps directly, so they need no running GUI
// pass, skin or probe.
class LayoutGroupTest : public ScriptApiTesting::EngineTest
{
};

TEST_F(LayoutGroupTest, FacingMarginsGiveTheLargerGapAndAPlainGroupPassesTheOuterOnesOutward)
{
    sr::Ref<GUILayoutContainer> row = sr::New<GUILayoutContainer>();
    row->isVertical = false;
    const sr::Ref<GUIStyle> styles[] = {StyleWithMargin(3, 4), StyleWithMargin(8, 1), StyleWithMargin(2, 5)};
    for (const sr::Ref<GUIStyle>& style : styles)
        row->Add(FixedEntry(10, style.Get()).Get());

    // CalcWidth has to come before SetHorizontal: it collects the children's limits and the
    // group's outer margin, which the placement then works from.
    row->CalcWidth();
    EXPECT_EQ(row->m_GroupMargin->get_left(), 3);
    EXPECT_EQ(row->m_GroupMargin->get_right(), 5);
    // Three entries of 10 and the gaps max(4, 8) = 8 and max(1, 2) = 2 make 40. The outermost
    // margins, 3 and 5, are not part of this sum; they end up in the group margin instead.
    EXPECT_EQ(row->minWidth, 10 + 10 + 8 + 10 + 2.0f);

    row->SetHorizontal(0, row->minWidth);
    const Rect& first = (*row->entries)[0]->rect;
    const Rect& second = (*row->entries)[1]->rect;
    const Rect& third = (*row->entries)[2]->rect;
    EXPECT_EQ(second.x - first.get_xMax(), 8.0f) << "max(4, 8), not their sum";
    EXPECT_EQ(third.x - second.get_xMax(), 2.0f) << "max(1, 2)";
}

// A group's settings are its style's but for the margin, which is the group's own; asked to reset,
// the group margin first takes the style's, as when the group takes the style.
TEST_F(LayoutGroupTest, AGroupsSettingsAreItsStylesWithTheGroupMarginWhichAResetGivesTheStylesMargin)
{
    using KolviEngine::GUILayoutOffsets;
    const sr::Ref<GUIStyle> style = StyleWithMargin(2, 3);
    style->get_padding()->set_top(6);
    style->set_fixedWidth(40);
    const sr::Ref<GUILayoutContainer> group = sr::New<GUILayoutContainer>();
    // This reference looks at the group's own margin object, so it shows what each GroupSettings
    // call below did to it.
    KolviEngine::RectOffset& margin = *group->m_GroupMargin;
    margin.set_left(9);
    margin.set_bottom(7);

    // The expectation starts from all of the style's settings and replaces only the margin, so
    // losing the padding of 6 or the fixed width of 40 would also fail the comparison.
    KolviEngine::GUIStyleLayoutSettings expected = style->GetLayoutSettings();
    // The sides are stored in the order left, right, top, bottom, so a left of 9 and a bottom of 7
    // land in the first and last places.
    const int32_t groupSides[4] = {9, 0, 0, 7};
    std::memcpy(expected.margin, groupSides, sizeof groupSides);
    EXPECT_TRUE(group->GroupSettings(*style, false) == expected) << "the style's, with the group margin";
    EXPECT_EQ(GUILayoutOffsets::Of(margin), GUILayoutOffsets::Of(groupSides)) << "not reset";

    // The reset changes the group as well as the result: the 9 and 7 set above are overwritten by
    // the style's 2, 3, 0, 0.
    EXPECT_TRUE(group->GroupSettings(*style, true) == style->GetLayoutSettings()) << "the style's own margin";
    EXPECT_EQ(GUILayoutOffsets::Of(margin), (GUILayoutOffsets{2, 3, 0, 0}));

    // Dropping the margin may free the object, so the reference taken above must not be read after
    // this line.
    group->m_GroupMargin = nullptr;
    EXPECT_EQ(RaisedMessage([&] { group->GroupSettings(*style, false); }, "System.NullReferenceException"), "GetRef");
}

TEST_F(LayoutGroupTest, PlacementRoundsHalfToEvenAndTheRunningPositionKeepsTheUnroundedSizes)
{
    sr::Ref<GUILayoutContainer> row = sr::New<GUILayoutContainer>();
    row->isVertical = false;
    for (float width : {2.5f, 2.5f, 3.5f})
        row->Add(FixedEntry(width).Get());
    row->CalcWidth();
    // The unrounded positions are 0, 2.5 and 5, which round to 0, 2 and 5, and the widths 2.5, 2.5
    // and 3.5 round to 2, 2 and 4. Had the position advanced by rounded widths, the third entry
    // would start at 4.
    row->SetHorizontal(0, row->minWidth);

    const Rect expected[] = {{0, 0, 2, 0}, {2, 0, 2, 0}, {5, 0, 4, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*row->entries)[i]->rect.x, expected[i].x) << "entry " << i;
        EXPECT_EQ((*row->entries)[i]->rect.width, expected[i].width) << "entry " << i;
    }
}

TEST_F(LayoutGroupTest, WidthBetweenTheLimitsGivesEveryChildTheSameFractionAndTheRestGoesToStretching)
{
    sr::Ref<GUILayoutContainer> row = sr::New<GUILayoutContainer>();
    row->isVertical = false;
    sr::Ref<GUIStyle> fixedStyle = sr::New<GUIStyle>();
    // Without stretch, the maximum is a real upper limit for these two children, so any width past
    // it has to go elsewhere.
    fixedStyle->set_stretchWidth(false);
    row->Add(sr::New<GUILayoutItem>(10, 30, 10, 10, fixedStyle.Get()).Get());
    row->Add(sr::New<GUILayoutItem>(20, 60, 10, 10, fixedStyle.Get()).Get());
    row->CalcWidth();

    // The fraction is (60 - 30) / (90 - 30) = 0.5, so the children get 10 + 0.5 * 20 = 20 and 20 +
    // 0.5 * 40 = 40.
    row->SetHorizontal(0, 60); // half-way between 30 and 90
    EXPECT_EQ((*row->entries)[0]->rect.width, 20.0f);
    EXPECT_EQ((*row->entries)[1]->rect.width, 40.0f);

    // Its limits are both zero, so whatever width it ends up with comes purely from stretching,
    // which a new style allows.
    sr::Ref<GUILayoutItem> stretching = sr::New<GUILayoutItem>(0, 0, 10, 10, sr::New<GUIStyle>().Get());
    row->Add(stretching.Get());
    // The group's totals were computed without the new child, so they are computed again before
    // the next placement.
    row->CalcWidth();
    // The maxima add up to 30 + 60 + 0 = 90, which leaves 190 - 90 = 100 for the one child that
    // stretches.
    row->SetHorizontal(0, 190);
    EXPECT_EQ((*row->entries)[1]->rect.width, 60.0f) << "a child without stretch stops at its maximum";
    EXPECT_EQ(stretching->rect.width, 100.0f) << "the width beyond the maximum";
}

TEST_F(LayoutGroupTest, AFixedWidthStyleFixesTheGroupWhateverItsChildrenNeed)
{
    sr::Ref<GUIStyle> fixed = sr::New<GUIStyle>();
    fixed->set_fixedWidth(40);
    sr::Ref<GUILayoutContainer> group = sr::New<GUILayoutContainer>();
    group->set_style(fixed.Get());
    // The child asks for 300, far more than the style's 40, so the result shows which of the two
    // decides.
    group->Add(FixedEntry(300).Get());
    group->CalcWidth();
    EXPECT_EQ(group->minWidth, 40.0f);
    EXPECT_EQ(group->maxWidth, 40.0f);
    EXPECT_EQ(group->stretchWidth, 0);
}

TEST_F(LayoutGroupTest, AScrollGroupWiderInsideThanItsViewNeedsAHorizontalBar)
{
    sr::Ref<KolviEngine::GUILayoutScrollContainer> view = sr::New<KolviEngine::GUILayoutScrollContainer>();
    view->Add(FixedEntry(500).Get());
    view->CalcWidth();
    EXPECT_LE(view->minWidth, 32.0f) << "no option set a minimum";
    // The view gets 300 while its content needs 500. The content keeps its full width as the
    // client width, and the shortfall is what asks for the bar.
    view->SetHorizontal(0, 300);
    EXPECT_TRUE(view->needsHorizontalScrollbar);
    EXPECT_EQ(view->clientWidth, 500.0f);
    EXPECT_EQ(view->rect.width, 300.0f);
    EXPECT_EQ((*view->entries)[0]->rect.width, 500.0f);
}

TEST_F(LayoutGroupTest, OnlyLayoutGroupsCanBeCreatedAsGroups)
{
    // A plain layout item is a layout class but not a group, so it is the closest type that must
    // still be refused. A class derived from the group is accepted, and the object made is of
    // exactly that class.
    EXPECT_EQ(RaisedMessage([] { GUILayoutUtility::CreateLayoutContainerOfType(GUILayoutItem::Class()); },
                                "System.ArgumentException"),
              KolviEngine::kGUILayoutTexts.notAGroup);
    EXPECT_EQ(GUILayoutUtility::CreateLayoutContainerOfType(KolviEngine::GUILayoutScrollContainer::Class())->GetClass(),
              &KolviEngine::GUILayoutScrollContainer::Class());
}

TEST_F(LayoutGroupTest, TheExitExceptionItselfOrWrappedEndsThePassAndAnyOtherDoesNot)
{
    // The counter is read first and compared as a difference, so calls counted before this point
    // do not matter.
    const int exitsBefore = ExitCall::calls;
    sr::Ref<sr::Exception> exit = sr::New<KolviEngine::GUIExitException>();
    sr::Ref<sr::Exception> wrapper = sr::NewException(sr::InvalidOperationException::Class(), "wrapped");
    // The wrapper's own class says nothing about leaving the GUI; only the inner exception does,
    // so the search must go beyond the outermost one.
    wrapper->m_InnerException = exit;
    sr::Ref<sr::Exception> other = sr::NewException(sr::ArgumentException::Class(), "other");

    EXPECT_TRUE(GUIUtility::EndGUIFromException(exit.Get()));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(wrapper.Get()));
    EXPECT_EQ(ExitCall::calls - exitsBefore, 2);
    EXPECT_FALSE(GUIUtility::EndGUIFromException(other.Get()));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
    EXPECT_EQ(ExitCall::calls - exitsBefore, 2) << "nothing closed for the others";
}

TEST_F(LayoutGroupTest, TheCopyBufferIsTheProcesssOwnAndThePlayerHasNoWindows)
{
    GUIUtility::set_systemCopyBuffer(Text("abc"));
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "abc");
    EXPECT_EQ(GetSystemCopyBuffer(), "abc");
    // A null text empties the buffer, and reading it back gives an empty string and not null.
    GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "");

    EXPECT_EQ(GUILayoutUtility::Internal_GetWindowRect(3), Rect(0, 0, 0, 0));
    // Moving a window is accepted without an error but has no effect, as the same zero rectangle
    // before and after shows.
    GUILayoutUtility::Internal_MoveWindow(3, Rect(1, 2, 3, 4));
    EXPECT_EQ(GUILayoutUtility::Internal_GetWindowRect(3), Rect(0, 0, 0, 0));
}

// Real passes: one queued event through the probe's OnGUI, after its layout event.
class LayoutPassTest : public ScriptApiTesting::EngineTest
{
protected:
    LayoutPassTest() : EngineTest(&RegisterClasses, {kLayoutTestAssembly})
    {
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(800, 600);
        sr::Autorelease(NewGameObject("probe")->AddComponent<GUIProbe>());
        // The fixed 50 by 20 lets the tests state exact rectangles. Any change to it changes the
        // expected numbers in most of the pass tests below.
        m_Button = sr::New<GUIStyle>();
        m_Button->set_fixedWidth(50);
        m_Button->set_fixedHeight(20);
    }
    ~LayoutPassTest() override
    {
        // The test's lambda refers to locals that no longer exist by now, so it is dropped before
        // anything else is torn down.
        g_OnGUI = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        // The finalizers of the objects just destroyed run while the GUI module is still up.
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // One call runs the callback twice for each probe, first for the layout event and then for the
    // event itself.
    void Send(int64_t type, float x = 0, float y = 0)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        // An event that no control used stays in the queue after processing, so without this the
        // next Send would run it again.
        GetGUIEventManager().Clear();
    }
    static int32_t EventType() { return KolviEngine::Event::current()->get_type(); }
    // In a layout event this records an entry and in any other event it returns the rectangle laid
    // out for it, so both passes must call it in the same order.
    Rect Control() { return GUILayoutUtility::GetRect(GUIContent::none(), m_Button.Get(), nullptr); }

    sr::Ref<GUIStyle> m_Button;
};

TEST_F(LayoutPassTest, AFlexibleSpaceBetweenTwoButtonsPutsThemAtTheEndsOfTheirGroup)
{
    Rect left;
    Rect right;
    g_OnGUI = [&] {
        GUILayout::BeginArea(Rect(0, 0, 300, 100));
        GUILayout::BeginHorizontal();
        // Both rectangles are written in the layout pass and again in the repaint. The repaint
        // comes last, so the values checked are the ones laid out.
        left = Control();
        GUILayout::FlexibleSpace();
        right = Control();
        GUILayout::EndHorizontal();
        GUILayout::EndArea();
    };
    Send(KolviEngine::kEventRepaint);
    EXPECT_EQ(left, Rect(0, 0, 50, 20));
    // The two buttons take 100 of the 300, the flexible space takes the other 200, and the second
    // button starts at 50 + 200 = 250.
    EXPECT_EQ(right, Rect(250, 0, 50, 20));
}

// A layout event's label and button make no engine call of their own: the label draws in the
// repaint and does nothing in any other event, and the button's layout event only takes its
// control id, which the control start takes instead. The ids stay those of every other event, and
// the button still clicks.
TEST_F(LayoutPassTest, ALayoutLabelCallsTheEngineInRepaintsOnlyAndALayoutButtonKeepsItsIdInEveryEvent)
{
    // The recorded versions take the place of the engine's calls under the same names, so each
    // engine call by a control can be counted. The signatures in the strings must match the ones
    // the script side asks for.
    ScriptApiTesting::RegisterRecorded<&ICALL_GUI_INTERNAL_CALL_DoLabel>(
        "KolviEngine.GUI::INTERNAL_CALL_DoLabel(KolviEngine.Rect&,KolviEngine.GUIContent,System.IntPtr)");
    ScriptApiTesting::RegisterRecorded<&ICALL_GUI_INTERNAL_CALL_DoButton>(
        "KolviEngine.GUI::INTERNAL_CALL_DoButton(KolviEngine.Rect&,KolviEngine.GUIContent,System.IntPtr)");
    const sr::Ref<KolviEngine::GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    skin->get_button()->set_fixedWidth(50);
    skin->get_button()->set_fixedHeight(20);
    const sr::Ref<sr::String> text = sr::String::FromUtf8("Deal");
    struct Seen
    {
        int32_t type;
        int labels;  // engine label calls the control made
        int buttons; // engine button calls the control made
        int32_t idAfter;
        bool clicked;
    };
    std::vector<Seen> seen;
    Rect button;
    g_OnGUI = [&] {
        GUI::set_skin(skin.Get());
        // The two counters hold the totals at the start of the pass and are turned into this
        // pass's own counts at its end.
        Seen s{EventType(), LabelCall::calls, ButtonCall::calls, 0, false};
        GUILayout::BeginArea(Rect(0, 0, 300, 100));
        GUILayout::Label(text.Get());
        s.clicked = GUILayout::Button(text.Get());
        // This stands for the next control after the button. If the button took no id in some
        // event, this one would move up and get a different id there.
        s.idAfter = GUIUtility::GetControlID(17, KolviEngine::FocusType(2));
        // The label is entry 0 of the area and the button entry 1.
        button = (*GUILayoutUtility::current()->currentGroup->entries)[1]->rect; // the area is at the origin
        GUILayout::EndArea();
        s.labels = LabelCall::calls - s.labels;
        s.buttons = ButtonCall::calls - s.buttons;
        seen.push_back(s);
    };
    // The repaint comes first because the mouse events have to be aimed at the button's middle,
    // which is known only once it has been laid out.
    Send(KolviEngine::kEventRepaint);
    ASSERT_GT(button.height, 0);
    const float x = button.x + button.width / 2;
    const float y = button.y + button.height / 2;
    Send(KolviEngine::kEventMouseDown, x, y);
    Send(KolviEngine::kEventMouseUp, x, y);
    g_OnGUI = nullptr;

    const int32_t layout = KolviEngine::kEventLayout;
    // Three sends give six passes, each as type, label calls, button calls and clicked. The click
    // is reported only at the release, after the press hit the same button.
    const std::vector<std::tuple<int32_t, int, int, bool>> expected = {
        {layout, 0, 0, false}, {KolviEngine::kEventRepaint, 1, 1, false},
        {layout, 0, 0, false}, {KolviEngine::kEventMouseDown, 0, 1, false},
        {layout, 0, 0, false}, {KolviEngine::kEventMouseUp, 0, 1, true},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "pass " << i);
        EXPECT_EQ(std::make_tuple(seen[i].type, seen[i].labels, seen[i].buttons, seen[i].clicked), expected[i]);
        // A used event gives no ids; every other event gives the control after the button the same.
        const bool used = i % 2 == 1 && seen[i].type != KolviEngine::kEventRepaint;
        // The first pass is a layout event, so comparing with it shows that the shortcut taken in
        // layout events numbers controls just as the full call does. The press and the release are
        // the used events, at the indices 3 and 5.
        EXPECT_EQ(seen[i].idAfter, used ? -1 : seen[0].idAfter) << "the button took its id in every event";
    }
}

// A layout control's start compares the settings kept from the last layout event with its style's,
// bit for bit and in a layout event only: equal ones are kept and nothing is written; any
// difference, or none kept, writes the style's. A button takes its id either way.
TEST_F(LayoutPassTest, TheLayoutControlStartKeepsEqualSettingsAndWritesAnyOther)
{
    using Settings = KolviEngine::GUIStyleLayoutSettings;
    using Answer = KolviEngine::GUILayoutControlStart;
    const int32_t layout = KolviEngine::kEventLayout;
    const sr::Ref<GUIStyle> style = StyleWithMargin(2, 3);
    // This makes the engine call as a button's start would. The settings go in from out and come
    // back into it, so a caller can see whether the engine wrote them or left them alone.
    const auto start = [&](Settings* kept, Settings& out) {
        KolviEngine::GUILayoutControlQuery query;
        query.style = style->m_Native;
        query.compared = kept;
        query.button = true;
        query.settings = out;
        const auto answer = Answer(KolviEngine::InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_BeginLayoutControl(
            KolviEngine::Event::current().Get(), &query));
        out = query.settings;
        return answer;
    };
    // The change function edits a copy of the style's current settings, which is then handed over
    // as the kept ones. The last two fields are the answer expected and whether the settings must
    // have been written.
    struct Case
    {
        const char* change;
        std::function<void(Settings&)> keep; // what the kept settings differ in
        bool given;                          // whether any are kept
        int32_t event;
        Answer answer;
        bool written;
    };
    // Each changing row alters one field only, so a field missing from the comparison would show
    // up as kept settings in its own row. The signed zero row works because -0.0f equals 0.0f as a
    // number but has other bits, so only a comparison of bits tells them apart.
    const std::vector<Case> cases = {
        {"none", [](Settings&) {}, true, layout, Answer::KeptSettings, false},
        {"none kept", [](Settings&) {}, false, layout, Answer::InPass, true},
        {"a margin's first side", [](Settings& k) { k.margin[0] += 1; }, true, layout, Answer::InPass, true},
        {"a margin's second side", [](Settings& k) { k.margin[1] += 1; }, true, layout, Answer::InPass, true},
        {"a margin's third side", [](Settings& k) { k.margin[2] += 1; }, true, layout, Answer::InPass, true},
        {"a margin's last side", [](Settings& k) { k.margin[3] += 1; }, true, layout, Answer::InPass, true},
        {"a padding's first side", [](Settings& k) { k.padding[0] += 1; }, true, layout, Answer::InPass, true},
        {"a padding's second side", [](Settings& k) { k.padding[1] += 1; }, true, layout, Answer::InPass, true},
        {"a padding's third side", [](Settings& k) { k.padding[2] += 1; }, true, layout, Answer::InPass, true},
        {"a padding's last side", [](Settings& k) { k.padding[3] += 1; }, true, layout, Answer::InPass, true},
        {"the image position", [](Settings& k) { k.imagePosition = KolviEngine::ImagePosition::TextOnly; }, true, layout,
         Answer::InPass, true},
        {"the font style", [](Settings& k) { k.fontStyle += 1; }, true, layout, Answer::InPass, true},
        {"the anchor", [](Settings& k) { k.alignment += 1; }, true, layout, Answer::InPass, true},
        {"the width's stretch", [](Settings& k) { k.stretchWidth = !k.stretchWidth; }, true, layout, Answer::InPass,
         true},
        {"the height's stretch", [](Settings& k) { k.stretchHeight = !k.stretchHeight; }, true, layout, Answer::InPass,
         true},
        {"rich text", [](Settings& k) { k.richText = !k.richText; }, true, layout, Answer::InPass, true},
        {"the fixed height", [](Settings& k) { k.fixedHeight = 1; }, true, layout, Answer::InPass, true},
        {"a signed zero", [](Settings& k) { k.fixedWidth = -0.0f; }, true, layout, Answer::InPass, true},
        {"word wrap", [](Settings& k) { k.wordWrap = !k.wordWrap; }, true, layout, Answer::InPass, true},
        {"the measuring font", [](Settings& k) { k.measuringFontID += 1; }, true, layout, Answer::InPass, true},
        {"the font size", [](Settings& k) { k.fontSize += 1; }, true, layout, Answer::InPass, true},
        {"the scale", [](Settings& k) { k.pixelsPerPoint *= 2; }, true, layout, Answer::InPass, true},
        {"none, in a repaint", [](Settings&) {}, true, KolviEngine::kEventRepaint, Answer::InPass, false},
    };
    std::vector<int32_t> idsAfter;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        bool ran = false;
        g_OnGUI = [&] {
            // A send runs both a layout event and the repaint, and each case is about only one of
            // them.
            if (EventType() != c.event)
                return;
            ran = true;
            const Settings current = style->GetLayoutSettings();
            Settings kept = current;
            c.keep(kept);
            Settings out;
            // The output starts with a recognizable pattern, so settings the engine did not write
            // can be told from settings it wrote with the same values as before.
            std::memset(static_cast<void*>(&out), 0x5a, sizeof out); // a pattern no field holds
            const Settings untouched = out;
            EXPECT_EQ(start(c.given ? &kept : nullptr, out), c.answer);
            EXPECT_TRUE(out == (c.written ? current : untouched));
            if (c.event == layout)
                idsAfter.push_back(GUIUtility::GetControlID(17, KolviEngine::FocusType(2)));
        };
        Send(KolviEngine::kEventRepaint);
        // The expectations sit inside the callback, so a pass that never came would otherwise go
        // unnoticed and the case would pass.
        EXPECT_TRUE(ran);
    }
    g_OnGUI = nullptr;
    // Every case but the single repaint one adds an id.
    ASSERT_EQ(idsAfter.size(), cases.size() - 1);
    // The second entry comes from the case with nothing kept, where the settings were certainly
    // written.
    for (int32_t id : idsAfter)
        EXPECT_EQ(id, idsAfter[1]) << "the button took its id whether or not its settings were kept";
    Settings out;
    // The passes are over by now, so the same call has to say so and not answer as if a layout
    // were running.
    EXPECT_EQ(start(nullptr, out), Answer::OutsidePass);
}

TEST_F(LayoutPassTest, AWindowCallBackRunsWithTheWindowsSkinInItsOwnTreeAndThePreviousSkinComesBack)
{
    using KolviEngine::GUISkin;
    const sr::Ref<GUISkin> outer = KolviEngine::ScriptableObject::CreateInstance<GUISkin>();
    const sr::Ref<GUISkin> windowSkin = KolviEngine::ScriptableObject::CreateInstance<GUISkin>();
    const sr::Ref<GUISkin> replaced = KolviEngine::ScriptableObject::CreateInstance<GUISkin>();
    std::vector<int32_t> ids;
    std::vector<GUISkin*> skinsInside;
    std::vector<GUISkin*> skinsAfter;
    Rect inWindow;
    const auto callBack = sr::Func<void(int32_t)>::FromLambda([&](int32_t id) {
        ids.push_back(id);
        skinsInside.push_back(GUI::get_skin().Get());
        // The callback leaves another skin set and does not put the old one back, so restoring it
        // is entirely up to CallWindowDelegate.
        GUI::set_skin(replaced.Get());
        inWindow = Control();
    });
    g_OnGUI = [&] {
        GUI::set_skin(outer.Get());
        GUI::CallWindowDelegate(callBack.Get(), 3, windowSkin.Get(), 1, 120, 40, GUIStyle::none());
        skinsAfter.push_back(GUI::get_skin().Get());
    };
    Send(KolviEngine::kEventRepaint);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 3})) << "the layout pass, then the repaint";
    EXPECT_EQ(skinsInside, (std::vector<GUISkin*>{windowSkin.Get(), windowSkin.Get()}));
    EXPECT_EQ(skinsAfter, (std::vector<GUISkin*>{outer.Get(), outer.Get()})) << "whatever the call-back set";
    EXPECT_EQ(inWindow, Rect(0, 0, 50, 20)) << "from the corner of the window's own tree";
    // Both statics outlive the test, while the fixture destroys the skins, so they are cleared
    // here and later tests do not start with a dead skin.
    KolviEngine::GUISkin::current = nullptr;
    GUI::s_Skin = nullptr;
}

TEST_F(LayoutPassTest, SpacesAddAlongTheirGroupOnly)
{
    Rect below;
    Rect beside;
    g_OnGUI = [&] {
        GUILayout::BeginArea(Rect(0, 0, 300, 200));
        Control();
        GUILayout::Space(20);
        below = Control();
        GUILayout::BeginHorizontal();
        Control();
        GUILayout::Space(20);
        beside = Control();
        GUILayout::EndHorizontal();
        GUILayout::EndArea();
    };
    Send(KolviEngine::kEventRepaint);
    // The first control ends at 20 and the space adds 20, so this one starts at 40 and ends at 60,
    // where the row begins.
    EXPECT_EQ(below, Rect(0, 40, 50, 20)) << "20 of height, no width";
    // Inside the row the same space counts as width, so the second control starts at 50 + 20 = 70.
    EXPECT_EQ(beside, Rect(70, 60, 50, 20)) << "20 of width";
}

TEST_F(LayoutPassTest, AnAreaLaysItsChildrenOutFromItsCornerInsideAClipGroupOfItsSize)
{
    Rect child;
    KolviEngine::Vector2 localMouse;
    sr::Ref<GUILayoutContainer> area;
    g_OnGUI = [&] {
        GUILayout::BeginArea(Rect(100, 50, 300, 200));
        child = Control();
        // The mouse is sent to (110, 60) on the screen, and the area's corner is at (100, 50),
        // which leaves (10, 10).
        localMouse = KolviEngine::Event::current()->get_mousePosition();
        // The group is held by a reference so that its rectangle can still be read after the pass.
        area = GUILayoutUtility::current()->currentGroup;
        GUILayout::EndArea();
    };
    Send(KolviEngine::kEventRepaint, 110, 60);
    EXPECT_EQ(child, Rect(0, 0, 50, 20));
    EXPECT_EQ(area->rect, Rect(100, 50, 300, 200)) << "whatever the children ask for";
    EXPECT_EQ(localMouse.x, 10.0f) << "the clip group starts at the area's corner";
    EXPECT_EQ(localMouse.y, 10.0f);
}

TEST_F(LayoutPassTest, AnEventAskingForMoreRectanglesThanTheLayoutRecordedEndsThePassButClosesIt)
{
    int after = 0;
    g_OnGUI = [&] {
        GUILayout::BeginArea(Rect(0, 0, 300, 200));
        Control();
        Control();
        // The layout event records two entries, so this third request exists only in the repaint.
        // It raises there, and neither the counter nor EndArea below is reached.
        if (EventType() != KolviEngine::kEventLayout)
            Control();
        ++after;
        GUILayout::EndArea();
    };
    const int exitsBefore = ExitCall::calls;
    Send(KolviEngine::kEventRepaint);
    EXPECT_EQ(after, 1) << "the layout event only";
    // The entry number counts from zero, so entry 2 is the third one asked for, and event type 7
    // is the repaint.
    EXPECT_EQ(m_Log.CountMessage("ArgumentException: GUILayout: the pass asks for entry 2 of a group of 2 entries during event type 7."
                                 " The controls of this event do not match those of the layout event.\n"
                                 "The GUI pass is aborted."),
              1u);
    EXPECT_EQ(ExitCall::calls - exitsBefore, 2) << "both passes closed the engine side";
    EXPECT_EQ(m_Log.CountMessage("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                                 "balanced)"),
              1u)
        << "the aborted area's clip was never popped";
}

TEST_F(LayoutPassTest, ALayoutThatThrowsStillClosesTheEngineSideOfThePass)
{
    g_OnGUI = [] {
        // The callback itself finishes normally. The plain item breaks the layout step instead,
        // which expects each window entry to be a group and fails in the cast.
        if (EventType() == KolviEngine::kEventLayout)
            GUILayoutUtility::current()->windows->Add(sr::New<GUILayoutItem>().Get()); // not a group
    };
    const int exitsBefore = ExitCall::calls;
    Send(KolviEngine::kEventKeyDown);
    EXPECT_EQ(m_Log.CountMessage("InvalidCastException: Specified cast is not valid."), 1u);
    // One exit belongs to the layout pass whose layout failed and one to the key press that
    // follows it.
    EXPECT_EQ(ExitCall::calls - exitsBefore, 2);
}

TEST_F(LayoutPassTest, AGUIExitInOnGUIEndsThePassQuietly)
{
    g_OnGUI = [] {
        // The layout pass runs through normally, so the exception meets a pass that is already
        // past its layout.
        if (EventType() == KolviEngine::kEventRepaint)
            sr::Throw<KolviEngine::GUIExitException>();
    };
    const int exitsBefore = ExitCall::calls;
    Send(KolviEngine::kEventRepaint);
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
    EXPECT_EQ(ExitCall::calls - exitsBefore, 2) << "the layout's end and the exit";
}

TEST_F(LayoutPassTest, ARepaintThroughTheLayoutAllocatesNothing)
{
    // It starts at 1 so that the check for zero fails if the repaint never ran.
    size_t trackedBytes = 1;
    size_t liveBefore = 0;
    size_t liveAfter = 0;
    sr::Ref<GUIStyle> label = sr::New<GUIStyle>();
    g_OnGUI = [&] {
        const bool repaint = EventType() == KolviEngine::kEventRepaint;
        // Measuring starts only in the repaint, since the layout event before it may still make
        // entries and groups.
        if (repaint)
        {
            sr::ResetTrackedBytes();
            liveBefore = sr::LiveObjectCount();
        }
        GUILayout::BeginArea(Rect(0, 0, 300, 200));
        for (int i = 0; i < 5; ++i)
        {
            GUILayout::BeginHorizontal();
            GUI::Label(GUILayoutUtility::GetRect(GUIContent::none(), label.Get(), nullptr), GUIContent::none(),
                       label.Get());
            GUILayout::FlexibleSpace();
            Control();
            GUILayout::Space(4);
            GUILayout::EndHorizontal();
        }
        GUILayout::EndArea();
        if (repaint)
        {
            // The bytes catch objects that were made and freed again within the pass, which the
            // live object count alone would miss.
            trackedBytes = sr::TrackedBytesSinceCollection();
            liveAfter = sr::LiveObjectCount();
        }
    };
    Send(KolviEngine::kEventRepaint);
    EXPECT_EQ(trackedBytes, 0u);
    EXPECT_EQ(liveAfter, liveBefore);
}

TEST_F(LayoutPassTest, ALaterLayoutEventReusesTheOldEntriesAsNewOnesAndLeavesAGroupAScriptKeepsAlone)
{
    bool firstFrame = true;
    size_t liveAtStart = 0;
    size_t liveAtEnd = 0;
    sr::Ref<GUILayoutContainer> kept;
    const GUILayoutContainer* laterRow = nullptr; // not held, so that it can be reused
    Rect keptControl;
    Rect fixedControl;
    g_OnGUI = [&] {
        const bool layout = EventType() == KolviEngine::kEventLayout;
        if (layout)
            liveAtStart = sr::LiveObjectCount();
        GUILayout::BeginArea(Rect(10, 0, 300, 100));
        GUILayout::BeginHorizontal();
        // Holding this reference is what a script does when it stores a group. The group then has
        // a second owner, so the layout must not take it for reuse.
        if (layout && firstFrame)
            kept = GUILayoutUtility::current()->currentGroup;
        else if (layout)
            laterRow = GUILayoutUtility::current()->currentGroup.Get();
        const Rect first = Control();
        if (!layout && !firstFrame)
            keptControl = first;
        GUILayout::EndHorizontal();
        if (firstFrame)
        {
            GUILayout::BeginHorizontal();
            Control();
            sr::Ref<KolviEngine::GUILayoutConstraints> options;
            // The option is given in the layout event only. The repaint passes none and still gets
            // the width of 80, because it reads the entry the layout recorded.
            if (layout)
            {
                options = KolviEngine::GUILayoutConstraints::New(1);
                (*options)[0] = GUILayout::Width(80);
            }
            fixedControl = GUILayoutUtility::GetRect(GUIContent::none(), m_Button.Get(), options.Get());
            GUILayout::EndHorizontal();
        }
        GUILayout::EndArea();
        if (layout)
            liveAtEnd = sr::LiveObjectCount();
    };
    Send(KolviEngine::kEventRepaint);
    // The control before it takes 50 of the second row, the first row takes 20 of the height, and
    // the option's 80 wins over the style's fixed width of 50.
    EXPECT_EQ(fixedControl, Rect(50, 20, 80, 20));

    // From now on the panel has a single row, so the second frame needs fewer entries than the
    // first one left behind.
    firstFrame = false;
    Send(KolviEngine::kEventRepaint);
    // The second tree is made of the first one's entries (the last reused one had a width option);
    // from the third on, no layout event makes an object (a reused group's list has grown by then).
    Send(KolviEngine::kEventRepaint);
    // Both counts are overwritten by each layout event, so these are the third frame's.
    EXPECT_EQ(liveAtEnd, liveAtStart);
    // The entry that this control reuses must not bring the old option's width of 80 along, so it
    // has the style's 50 again.
    EXPECT_EQ(keptControl, Rect(0, 0, 50, 20));
    EXPECT_NE(laterRow, nullptr);
    // The later row's address is only compared and never followed, since nothing keeps that group
    // alive.
    EXPECT_NE(laterRow, kept.Get());
    // The group the script kept is still the first frame's row.
    ASSERT_EQ(kept->entries->Count(), 1);
    EXPECT_FALSE(kept->isVertical);
    EXPECT_EQ((*kept->entries)[0]->rect, Rect(0, 0, 50, 20));
}

// What the layout-cache tests' panel asks for; each case changes one thing of it.
struct PanelShape
{
    Rect area{0, 0, 300, 200};
    std::vector<float> widths{50, 30, 40}; // the first row's entries, 20 high
    bool rowVertical = false;
    bool secondRow = true;
    bool widthOption = false; // Width(80) on the first entry
    bool wrappedEntry = false;
    GUIStyle* entryStyle = nullptr;
    GUIStyle* rowStyle = nullptr; // the empty style when null
    // A nonzero value needs a row style of the case's own, as the panel writes the padding
    // straight into it.
    int32_t rowPaddingInside = 0;  // given the row style's left padding between the row's start and end
    std::vector<std::string> labels; // a row of measured labels in the skin's label style
    bool labelOption = false;        // Width(90) on the first label
    GUIStyle* labelRowStyle = nullptr; // the labels' row's, the empty style when null
};

// One change of a panel's shape, and whether it moves any rectangle.
struct ShapeChange
{
    const char* change;
    std::function<PanelShape()> shape; // may change a style in place, undone after the case
    bool movesSomething;
    int keptLabels = -1; // the labels whose start kept their entry in the changed frame; -1: not checked
};

// The start of each layout control, counting those that kept the last layout event's entry.
int g_KeptStarts = 0;
// It is registered under the engine call's name and passes every call on, so the layout behaves as
// usual and the tests only gain a count. Its signature has to stay the same as the engine call's.
int32_t CountKeptStarts(KolviEngine::Event* event, KolviEngine::GUILayoutControlQuery* query)
{
    const int32_t answer = ICALL_GUILayoutUtility_INTERNAL_CALL_Internal_BeginLayoutControl(event, query);
    g_KeptStarts += answer == int32_t(KolviEngine::GUILayoutControlStart::KeptSettings) ? 1 : 0;
    return answer;
}

// The layout asks for the screen's width through an internal call, which the fixture points at
// this number, so a case can resize the screen without touching the dispatcher.
int32_t g_ScreenWidth = 800;
int32_t ScreenWidthForTests() { return g_ScreenWidth; }

class LayoutCacheTest : public LayoutPassTest
{
protected:
    LayoutCacheTest()
    {
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &ScreenWidthForTests);
        g_ScreenWidth = 800;
        m_Entry = StyleWithMargin(2, 3);
        m_Row = sr::New<GUIStyle>();
        m_Wrapped = sr::New<GUIStyle>();
        m_Wrapped->set_wordWrap(true);
        TextRenderingPrivate::Font::StaticInitialize();
        InitializeTextRenderingModule();
        // The label skin needs a font, so it is made after the font class and the text module are
        // set up.
        m_Skin = LabelSkin();
        sr::RegisterInternalCall("KolviEngine.GUILayoutUtility::INTERNAL_CALL_Internal_BeginLayoutControl("
                                 "KolviEngine.Event,KolviEngine.GUILayoutControlQuery&)",
                                 &CountKeptStarts);
        // The panel runs once for each probe in the scene, so a second probe gets the same shape
        // in a layout tree of its own.
        g_OnGUI = [this] { Panel(); };
    }
    // The panel of the current shape; a repaint records every rectangle it hands out, by probe.
    void Panel()
    {
        const bool repaint = EventType() == KolviEngine::kEventRepaint;
        // The rectangles are kept apart by the id of the running probe. The lookup adds an empty
        // list at a probe's first pass.
        std::vector<Rect>& rects = m_Rects[GUIUtility::s_OriginalID];
        if (repaint)
            rects.clear();
        const auto note = [&](const Rect& rect) {
            // The layout event's return values are not laid out yet, so only the repaint's are
            // recorded.
            if (repaint)
                rects.push_back(rect);
        };
        GUIStyle* entryStyle = m_Shape.entryStyle ? m_Shape.entryStyle : m_Entry.Get();
        // Across the top of the screen, outside the area: its width follows the screen's.
        note(GUILayoutUtility::GetRect(10, 20, m_Entry.Get(), nullptr));
        note(GUILayoutUtility::ReserveRect(10, 2000, 20, 20, m_Entry.Get(), nullptr));
        GUILayout::BeginArea(m_Shape.area);
        note(GUILayoutUtility::current()->currentGroup->rect); // the area's own, in screen space
        // The row is opened directly and not through BeginHorizontal, so that a case can choose
        // its style, and its direction just after.
        const sr::Ref<GUILayoutContainer> row = GUILayoutUtility::OpenLayoutContainer(
            m_Shape.rowStyle ? m_Shape.rowStyle : GUIStyle::none(), nullptr, GUILayoutContainer::Class());
        row->isVertical = m_Shape.rowVertical;
        if (m_Shape.rowPaddingInside != 0)
            m_Shape.rowStyle->get_padding()->set_left(m_Shape.rowPaddingInside);
        for (size_t i = 0; i < m_Shape.widths.size(); ++i)
        {
            sr::Ref<KolviEngine::GUILayoutConstraints> options;
            if (i == 0 && m_Shape.widthOption && EventType() == KolviEngine::kEventLayout)
            {
                options = KolviEngine::GUILayoutConstraints::New(1);
                (*options)[0] = GUILayout::Width(80);
            }
            note(GUILayoutUtility::GetRect(m_Shape.widths[i], 20, entryStyle, options.Get()));
            // The space takes a place among the row's entries and moves the later ones, but it
            // hands out no rectangle and is not recorded.
            if (i == 0)
                GUILayout::Space(6);
        }
        if (m_Shape.wrappedEntry)
            note(GUILayoutUtility::GetRect(GUIContent::none(), m_Wrapped.Get(), nullptr));
        GUILayoutUtility::CloseLayoutContainer();
        if (m_Shape.secondRow)
        {
            GUILayout::BeginHorizontal();
            note(Control());
            GUILayout::FlexibleSpace();
            note(Control());
            GUILayout::EndHorizontal();
        }
        if (!m_Shape.labels.empty())
        {
            GUI::set_skin(m_Skin.Get());
            GUILayout::BeginHorizontal(GUIContent::none(),
                                       m_Shape.labelRowStyle ? m_Shape.labelRowStyle : GUIStyle::none(), nullptr);
            for (size_t i = 0; i < m_Shape.labels.size(); ++i)
            {
                sr::Ref<KolviEngine::GUILayoutConstraints> options;
                if (i == 0 && m_Shape.labelOption && EventType() == KolviEngine::kEventLayout)
                {
                    options = KolviEngine::GUILayoutConstraints::New(1);
                    (*options)[0] = GUILayout::Width(90);
                }
                GUILayout::Label(sr::Autorelease(sr::String::FromUtf8(m_Shape.labels[i].c_str())), options.Get());
                // Label returns no rectangle, so it is read from the row. The labels are the row's
                // only entries, which makes the label's index the entry's index as well.
                if (repaint) // the rectangle the label was drawn in: its entry's in the row
                    note((*GUILayoutUtility::current()->currentGroup->entries)[int32_t(i)]->rect);
            }
            GUILayout::EndHorizontal();
        }
        GUILayout::EndArea();
    }
    ~LayoutCacheTest() override { CleanupTextRenderingModule(); }
    // A skin whose labels measure their texts in a font of fixed-width glyphs and do not stretch.
    static sr::Ref<KolviEngine::GUISkin> LabelSkin()
    {
        sr::Ref<KolviEngine::GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
        LabelRecord(*skin).font = PPtr<TextRenderingPrivate::Font>(&texttest::MakeGridFont());
        // A stretching label would fill the row whatever it says. Without stretch its width
        // follows its text, so a stale measure shows up in the rectangles.
        skin->get_label()->set_stretchWidth(false);
        return skin;
    }
    static ::GUIStyle& LabelRecord(KolviEngine::GUISkin& skin)
    {
        // The handle in the script style is the address of the engine's own record. The reference
        // is good only while the skin and its label style live.
        return *reinterpret_cast<::GUIStyle*>(intptr_t(skin.get_label()->m_Native));
    }
    // One frame of the shape; the rectangles of the repaint of the probe the fixture made.
    std::vector<Rect> Frame(const PanelShape& shape)
    {
        m_Shape = shape;
        // The count covers one frame, so each check reads it before the next frame is drawn.
        g_KeptStarts = 0;
        Send(KolviEngine::kEventRepaint);
        // While only one probe has drawn, its id is the one to remember. Once a second probe has
        // joined, the remembered id stays as it was, so the results still come from the older
        // probe.
        if (m_Rects.size() == 1)
            m_KeptProbe = m_Rects.begin()->first;
        return m_Rects[m_KeptProbe];
    }
    // Those of the other probe's.
    const std::vector<Rect>& OtherProbesRects()
    {
        // The map is ordered by id, and either probe may have the smaller one. With exactly two
        // entries, the other probe is whichever end is not the remembered one.
        return m_Rects.begin()->first == m_KeptProbe ? m_Rects.rbegin()->second : m_Rects.begin()->second;
    }
    // Each change, after two frames of the base, gives the rectangles a second probe's first layout
    // of the changed shape gives, and the next unchanged frame agrees.
    void ExpectEachLaidOutAsATreeBuiltForIt(const PanelShape& base, const std::vector<ShapeChange>& cases)
    {
        for (const ShapeChange& c : cases)
        {
            SCOPED_TRACE(c.change);
            const std::vector<Rect> before = Frame(base);
            // The first base frame may have to build the tree, and the second must find it
            // unchanged, so every case starts from a tree that is really being kept.
            ASSERT_EQ(Frame(base), before);
            // A base without labels expects zero here, so the panel's entries made through GetRect
            // do not count as kept starts.
            EXPECT_EQ(g_KeptStarts, int(base.labels.size())) << "an identical frame keeps every label's entry";
            // The change is made before the new probe draws, so both probes see the same styles
            // and screen width in the next frame.
            const PanelShape changed = c.shape();
            KolviEngine::GameObject* fresh = NewGameObject("fresh");
            sr::Autorelease(fresh->AddComponent<GUIProbe>());
            // This one frame lays the changed shape out twice, in the old probe's kept tree and in
            // the new probe's fresh one.
            const std::vector<Rect> kept = Frame(changed);
            if (c.keptLabels >= 0)
            {
                EXPECT_EQ(g_KeptStarts, c.keptLabels) << "kept by the probe made before (the new one keeps none)";
            }
            ASSERT_EQ(m_Rects.size(), 2u);
            EXPECT_EQ(kept, OtherProbesRects()) << "as the new probe's first layout";
            // When the flag is off, nothing is claimed about the earlier frame. Removing an entry,
            // for instance, already makes the list shorter.
            if (c.movesSomething)
            {
                EXPECT_NE(kept, before);
            }
            EXPECT_EQ(Frame(changed), kept) << "the next frame, unchanged";
            // With three labels this is 6 for the two probes together. An option on the first
            // label costs each probe one kept start, which leaves 4.
            EXPECT_EQ(g_KeptStarts, 2 * int(changed.labels.size()) - (changed.labelOption ? 2 : 0))
                << "each probe keeps every label's entry again, but one given options";

            KolviEngine::Object::DestroyImmediate(fresh);
            // The new probe's rectangles are removed as well, so the next case starts with one
            // probe again and its check for two holds.
            std::erase_if(m_Rects, [this](const auto& probe) { return probe.first != m_KeptProbe; });
            // Changes made to a style in place would carry over into the next case, so the styles
            // a case may have edited are made anew and the screen gets its width back.
            m_Entry = StyleWithMargin(2, 3);
            m_Skin = LabelSkin();
            g_ScreenWidth = 800;
        }
    }

    int32_t m_KeptProbe = 0;
    PanelShape m_Shape;
    std::map<int32_t, std::vector<Rect>> m_Rects;
    sr::Ref<GUIStyle> m_Entry;
    sr::Ref<GUIStyle> m_Row;
    sr::Ref<GUIStyle> m_Wrapped;
    sr::Ref<KolviEngine::GUISkin> m_Skin;
};

TEST_F(LayoutCacheTest, AFrameAskingForTheSameEntriesKeepsTheLastLayoutsRectangles)
{
    const std::vector<Rect> laidOut = Frame({});
    // The eight are the two across the top, the area's own, the row's three entries and the two
    // controls of the second row.
    ASSERT_EQ(laidOut.size(), 8u);
    EXPECT_EQ(Frame({}), laidOut) << "compared with the first frame's tree";
    // Nothing lays the tree out again while it is unchanged: a rectangle changed behind its back stays.
    GUILayoutContainer& area = static_cast<GUILayoutContainer&>(*(*GUILayoutUtility::current()->windows->entries)[0]);
    // The first window entry is the area and its first entry is the row, whose first entry is
    // number 3 in the recorded list.
    GUILayoutContainer& row = static_cast<GUILayoutContainer&>(*(*area.entries)[0]);
    (*row.entries)[0]->rect = Rect(1, 2, 3, 4);
    EXPECT_EQ(Frame({})[3], Rect(1, 2, 3, 4));
    // One unit more in a single width is enough to make the layout run again, and that replaces
    // the rectangle planted above.
    PanelShape wider;
    wider.widths[0] = 51;
    EXPECT_NE(Frame(wider)[3], Rect(1, 2, 3, 4)) << "a change lays it out again";
}

// A frame that asks for something else than the last one gives the rectangles a tree built anew
// for it gives (a second probe's, whose first frame it is), and the next unchanged frame agrees.
TEST_F(LayoutCacheTest, AFrameAskingForSomethingElseIsLaidOutAsATreeBuiltForItWouldBe)
{
    const PanelShape base;
    // This is a different object with equal settings, so the case shows that replacing a style by
    // such a twin moves nothing.
    sr::Ref<GUIStyle> sameSettings = StyleWithMargin(2, 3);
    sr::Ref<GUIStyle> padded = sr::New<GUIStyle>();
    // The styles the cases edit in place belong to the fixture, which replaces them after each
    // case. The padded style is edited by its own case only, so it needs no undoing.
    ExpectEachLaidOutAsATreeBuiltForIt(base, {
        {"an entry added", [&] { PanelShape s = base; s.widths.push_back(25); return s; }, true},
        {"an entry removed", [&] { PanelShape s = base; s.widths.pop_back(); return s; }, false},
        {"two entries swapped", [&] { PanelShape s = base; std::swap(s.widths[0], s.widths[1]); return s; }, true},
        {"a size", [&] { PanelShape s = base; s.widths[1] = 31; return s; }, true},
        {"another style, same settings", [&] { PanelShape s = base; s.entryStyle = sameSettings.Get(); return s; },
         false},
        {"a style's margin", [&] { m_Entry->get_margin()->set_left(9); return base; }, true},
        {"a style's fixed width", [&] { m_Entry->set_fixedWidth(33); return base; }, true},
        {"a style's stretch", [&] { m_Entry->set_stretchWidth(false); return base; }, true},
        {"an option", [&] { PanelShape s = base; s.widthOption = true; return s; }, true},
        {"a group's direction", [&] { PanelShape s = base; s.rowVertical = true; return s; }, true},
        {"a group's padding", [&] { PanelShape s = base; padded->get_padding()->set_left(7); s.rowStyle = padded.Get();
                                    return s; }, true},
        {"a group removed", [&] { PanelShape s = base; s.secondRow = false; return s; }, false},
        {"the area moved", [&] { PanelShape s = base; s.area = Rect(10, 20, 300, 200); return s; }, true},
        {"the area resized", [&] { PanelShape s = base; s.area = Rect(0, 0, 200, 200); return s; }, true},
        {"the screen", [&] { g_ScreenWidth = 500; return base; }, true},
        {"a word-wrapped entry", [&] { PanelShape s = base; s.wrappedEntry = true; return s; }, false},
    });
}

// The same for a row of measured labels, whose kept measures stand only for the same text and style.
TEST_F(LayoutCacheTest, AFrameWhoseLabelsChangeIsLaidOutAsATreeBuiltForItWould)
{
    PanelShape base;
    base.labels = {"Coins", "Level 12", "Fold"};
    const std::vector<Rect> laidOut = Frame(base);
    // The eight rectangles of the plain panel come first, then the three labels at 8, 9 and 10.
    ASSERT_EQ(laidOut.size(), 11u);
    // "Level 12" has eight characters and "Fold" four, so in a font of equal glyph widths the
    // first must be wider.
    EXPECT_GT(laidOut[9].width, laidOut[10].width) << "measured by their texts";
    sr::Ref<GUIStyle> paddedRow = sr::New<GUIStyle>();
    paddedRow->get_padding()->set_left(5);
    // The last number is how many labels keep their entry, and entries are matched by position. A
    // new first text leaves 2 of 3, a swap of the first two leaves 1, and removing the first
    // shifts every label and leaves 0. A change to the shared label style leaves 0 too, while a
    // change to the row's style leaves all 3.
    ExpectEachLaidOutAsATreeBuiltForIt(base, {
        {"a label's text", [&] { PanelShape s = base; s.labels[0] = "Coins and more"; return s; }, true, 2},
        {"two labels swapped", [&] { PanelShape s = base; std::swap(s.labels[0], s.labels[1]); return s; }, true, 1},
        {"a label added", [&] { PanelShape s = base; s.labels.push_back("Deal"); return s; }, true, 3},
        {"a label removed", [&] { PanelShape s = base; s.labels.erase(s.labels.begin()); return s; }, true, 0},
        {"the label style's padding", [&] { m_Skin->get_label()->get_padding()->set_left(9); return base; }, true, 0},
        {"the label style's font", [&] { LabelRecord(*m_Skin).font = PPtr<TextRenderingPrivate::Font>(); return base; },
         true, 0},
        {"the label style's font size (the grid font has one size)",
         [&] { m_Skin->get_label()->set_fontSize(20); return base; }, false, 0},
        {"the label style's margin", [&] { m_Skin->get_label()->get_margin()->set_right(7); return base; }, true, 0},
        {"the label style's fixed width", [&] { m_Skin->get_label()->set_fixedWidth(33); return base; }, true, 0},
        {"a label's option", [&] { PanelShape s = base; s.labelOption = true; return s; }, true, 2},
        {"the labels' row's style", [&] { PanelShape s = base; s.labelRowStyle = paddedRow.Get(); return s; }, true, 3},
    });
}

// A group's end reads its style's settings as they stand then: a change a script makes between the
// group's start and its end lays the tree out again in that very frame.
TEST_F(LayoutCacheTest, AGroupsStyleChangedInsideTheGroupIsLaidOutAsATreeBuiltForIt)
{
    // The style starts without padding, so the base frames are laid out at zero and the case's 7
    // arrives only after the row has been opened with the old value.
    const sr::Ref<GUIStyle> rowStyle = sr::New<GUIStyle>();
    PanelShape base;
    base.rowStyle = rowStyle.Get();
    ExpectEachLaidOutAsATreeBuiltForIt(base, {
        {"the row's padding, inside the row", [&] { PanelShape s = base; s.rowPaddingInside = 7; return s; }, true},
    });
}

TEST_F(LayoutPassTest, LayoutCallsOutsideAPassRaiseTheOnGUIError)
{
    // RaisedMessage gives an empty text for any other exception class, so each line checks the
    // class and the message together.
    EXPECT_EQ(RaisedMessage([this] { GUILayoutUtility::GetRect(GUIContent::none(), m_Button.Get(), nullptr); },
                                "System.ArgumentException"),
              KolviEngine::kOutsideGUIPass);
    EXPECT_EQ(RaisedMessage([] { GUILayout::Space(3); }, "System.ArgumentException"), KolviEngine::kOutsideGUIPass);
    // The text is null, yet the error is the one about the pass, so the pass is checked before the
    // arguments matter.
    EXPECT_EQ(RaisedMessage([] { GUILayout::Label(nullptr); }, "System.ArgumentException"), KolviEngine::kOutsideGUIPass);
    EXPECT_EQ(RaisedMessage([] { GUILayout::Button(nullptr); }, "System.ArgumentException"),
              KolviEngine::kOutsideGUIPass);
    EXPECT_EQ(RaisedMessage([] { GUILayout::HorizontalSlider(0, 0, 1); }, "System.ArgumentException"),
              KolviEngine::kOutsideGUIPass);
}

} // namespace
} // namespace LayoutTestTypes
