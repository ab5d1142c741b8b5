/*
 * Checks what styles compute and how controls react to events, without looking at pixels. The
 * fixture holds one display's GUI state, the control state shared with it and a style using the
 * grid font; a test adjusts the style, sets an event and calls the function under test. Tests that
 * need control ids wrap each event in BeginOnGUI and EndOnGUI with one id list, so a button keeps
 * its id from event to event. A test that removes the text module installs it again before it
 * ends, because the fixture's destructor cleans it up.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
// Styles measured with the grid font: every glyph 10 wide, line spacing 10.
class GUIStyleTest : public texttest::TextTest
{
protected:
    // Leaves a test ready to measure: module installed, font set and a repaint event at the origin
    // with fresh clips. Tests of input replace that event with their own.
    GUIStyleTest()
    {
        InitializeTextRenderingModule();
        style.font = PPtr<Font>(&MakeGridFont());
        SetEvent(kGUIRepaint, 0, 0);
    }
    ~GUIStyleTest() override { CleanupTextRenderingModule(); }

    // The tests use the texture's size, its id and the fact that it exists, so no texels are
    // written.
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemFont);
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        return texture;
    }

    // Replaces the type and the mouse position and drops any pushed clips. The character is not
    // touched, so a key test sets it afterwards.
    void SetEvent(int64_t type, float x, float y)
    {
        state.currentEvent->type = type;
        state.currentEvent->mousePosition[0] = x;
        state.currentEvent->mousePosition[1] = y;
        // Comes last, so the clip stack is handed an event that already has the new position.
        state.clip.ResetClips(*state.currentEvent);
    }

    // Declared before the state, which is built with a reference to it: members are constructed in
    // declaration order. Tests read the hot control here after passing only the state.
    GUISharedControlState shared;
    DisplayGUIState state{0, shared};
    GUIStyle style;
};

// The colour a script sets on the GUI reaches the drawn text and textures through these bytes.
TEST(GUIColorToBytes, ChannelsAreClampedAndRoundedAndNotANumberGivesZero)
{
    // Not-a-number fails every comparison, so it can slip through a clamp, and converting it to an
    // integer is undefined in C++; it needs an answer of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A half shows the rounding: 0.5 * 255 is 127.5 and becomes 128, where cutting off the
    // fraction would give 127.
    const struct
    {
        ColorRGBAf color;
        ColorRGBA32 expected;
    } cases[] = {
        {ColorRGBAf(nan, nan, nan, nan), ColorRGBA32(0, 0, 0, 0)},
        {ColorRGBAf(1.0f, nan, 0.5f, nan), ColorRGBA32(255, 0, 128, 0)},
        {ColorRGBAf(-1.0f, 2.0f, 0.0f, 1.0f), ColorRGBA32(0, 255, 0, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUIColorToBytes(c.color), c.expected);
}

// With both sides fixed neither the text nor the padding counts: the long label would need far
// more than 50, and the padding of 5 is not added on top.
TEST_F(GUIStyleTest, FixedSizeWinsForAnyContent)
{
    style.fixedWidth = 50;
    style.fixedHeight = 20;
    style.padding = RectOffset{5, 5, 5, 5};
    for (const GUIContent& content : {GUIContent{}, GUIContent{u"a long label", u"", 0}})
        EXPECT_EQ(CalcSize(state, style, content), Vector2f(50, 20));
}

// Padding adds 4 + 4 to the width and 2 + 2 to the height, so three glyphs of 10 measure 38 across
// and empty content 8 x 14.
TEST_F(GUIStyleTest, SizeIsContentPlusPadding)
{
    style.padding = RectOffset{4, 4, 2, 2};
    EXPECT_EQ(GetLineHeight(style), 10.0f);
    EXPECT_EQ(CalcSize(state, style, GUIContent{}), Vector2f(8, 10 + 4)) << "empty content is one line high";
    const Vector2f text = CalcSize(state, style, GUIContent{u"abc", u"", 0});
    EXPECT_EQ(text.x, 30.0f + 8.0f);
    EXPECT_GT(text.y, 4.0f);
    // At width 100 there is ample room for the 30 units of text, so the height must equal the one
    // from CalcSize.
    EXPECT_EQ(CalcHeight(state, style, GUIContent{u"abc", u"", 0}, 100), text.y);
}

// The previous test gets a line height of 10 with no size set; a size of 20 doubles it, and 900 is
// held at 500.
TEST_F(GUIStyleTest, FontSizeScalesTheLineHeight)
{
    style.fontSize = 20;
    EXPECT_EQ(GetLineHeight(style), 20.0f);
    style.fontSize = 900;
    EXPECT_EQ(GetLineHeight(style), 500.0f) << "sizes are capped at 500";
}

TEST_F(GUIStyleTest, WordWrapLowersTheMinimumWidthTo32)
{
    style.padding = RectOffset{3, 2, 0, 0};
    const GUIContent content{u"a rather long line of text", u"", 0};
    // Both results are written through references, so values no measure can give show that they
    // were really set.
    float minWidth = -1, maxWidth = -1;
    CalcMinMaxWidth(state, style, content, minWidth, maxWidth);
    // Without wrapping the line cannot be narrowed, so both widths are the full one: 26 characters
    // of 10 plus the padding of 3 + 2.
    EXPECT_EQ(minWidth, maxWidth);
    EXPECT_EQ(maxWidth, 260.0f + 5.0f);
    style.wordWrap = true;
    CalcMinMaxWidth(state, style, content, minWidth, maxWidth);
    // Wrapping replaces the text's share of the minimum by 32, with padding still added, giving
    // 37. The maximum stays that of the unbroken line.
    EXPECT_EQ(minWidth, 32.0f + 5.0f);
    EXPECT_EQ(maxWidth, 260.0f + 5.0f);
}

TEST_F(GUIStyleTest, MeasuresAreZeroWithoutTheTextModule)
{
    CleanupTextRenderingModule();
    // Two different values, so that a function that writes, zeroes or swaps them is noticed.
    float minWidth = 7, maxWidth = 9;
    CalcMinMaxWidth(state, style, GUIContent{u"abc", u"", 0}, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 7.0f);
    EXPECT_EQ(maxWidth, 9.0f);
    EXPECT_EQ(CalcSize(state, style, GUIContent{u"abc", u"", 0}).x, 0.0f);
    // The fixture's destructor cleans the module up, so it is installed again here.
    InitializeTextRenderingModule();
}

TEST_F(GUIStyleTest, ImageLeftOfTextShrinksToTheWidthConstraint)
{
    Texture2D* image = MakeTexture(40, 20);
    const GUIContent content{u"ab", u"", image->GetInstanceID()};
    // The measured width is the plain sum of image and text; the one-unit gap that
    // LayoutGUIContent leaves between them is not part of it.
    const Vector2f free = CalcSize(state, style, content);
    EXPECT_EQ(free.x, 40.0f + 20.0f);
    // Only the width is constrained, as a height of 0 counts as absent.
    const Vector2f constrained = CalcSizeWithConstraints(state, style, content, Vector2f(40, 0));
    // 20 units remain beside the text: the image keeps its 2:1 aspect at 20 x 10.
    EXPECT_EQ(constrained.x, 40.0f);
}

TEST_F(GUIStyleTest, StateSelectionNeedsABackground)
{
    Texture2D* texture = MakeTexture(4, 4);
    GUIStyle s;
    // Active and focused have a background in every case, while hover gets or loses its own case
    // by case.
    s.active.background = PPtr<Texture2D>(texture);
    s.focused.background = PPtr<Texture2D>(texture);
    struct Case
    {
        const char* name;
        bool hoverHasBackground;
        bool isHover, isActive, focus, enabled;
        // The result is a reference into the style, so states are told apart by address; several
        // of them hold equal values.
        const GUIStyleState* expected;
    };
    const Case cases[] = {
        {"hover without background", false, true, false, false, true, &s.normal},
        {"hover with background", true, true, false, false, true, &s.hover},
        {"active while hovered", true, true, true, false, true, &s.active},
        {"focused", false, false, false, true, true, &s.focused},
        {"disabled shows normal", true, true, true, true, false, &s.normal},
    };
    for (const Case& c : cases)
    {
        s.hover.background = c.hoverHasBackground ? PPtr<Texture2D>(texture) : PPtr<Texture2D>();
        EXPECT_EQ(&SelectStyleState(s, c.isHover, c.isActive, false, c.focus, c.enabled), c.expected) << c.name;
    }
    // "On" states fall back to onNormal, and one without a background to normal.
    EXPECT_EQ(&SelectStyleState(s, true, false, true, false, true), &s.normal);
    // The last case left hover with a background, so the check above also shows that a control
    // that is on does not borrow the hover state of one that is off.
    s.onNormal.background = PPtr<Texture2D>(texture);
    EXPECT_EQ(&SelectStyleState(s, true, false, true, false, true), &s.onNormal);
}

TEST_F(GUIStyleTest, DisabledGUIDrawsAtHalfAlpha)
{
    style.normal.background = PPtr<Texture2D>(MakeTexture(4, 4));
    style.normal.textColor = ColorRGBAf(1, 0, 0, 1);
    // Left, right, top, bottom. The rect is first rounded to (10, 21, 50, 20), then grows outward:
    // x is 10 - 1, y is 21 - 3, the width 50 + 1 + 2 and the height 20 + 3 + 4.
    style.overflow = RectOffset{1, 2, 3, 4};
    const GUIContent content{u"ab", u"", 0};
    for (int32_t enabled : {1, 0})
    {
        state.enabled = enabled;
        const GUIStyleDrawPlan plan = PlanStyleDraw(state, style, Rectf(10.4f, 20.6f, 50, 20), content, false, false,
                                                    false, false);
        // Stops here if the plan is culled, since the other fields would then hold only their
        // defaults.
        ASSERT_FALSE(plan.culled);
        EXPECT_EQ(plan.rect, Rectf(10, 21, 50, 20));
        EXPECT_EQ(plan.backgroundRect, Rectf(9, 18, 53, 27));
        EXPECT_EQ(plan.backgroundColor.a, enabled ? 1.0f : 0.5f);
        // Disabling halves the alpha and leaves the colour channels as they are.
        EXPECT_EQ(plan.textColor, ColorRGBAf(1, 0, 0, enabled ? 1.0f : 0.5f));
        EXPECT_EQ(plan.content.textRect.width, 20.0f);
    }
}

// The clip ends at y = 100, and culling is strict: a control starting at 101 is dropped, one
// starting at 100 is kept. The clip needs no pop, as each test has a fixture of its own.
TEST_F(GUIStyleTest, ControlsBelowTheVisibleAreaAreCulled)
{
    Vector2f scroll, offset;
    state.clip.Push(*state.currentEvent, Rectf(0, 0, 100, 100), scroll, offset, false);
    EXPECT_TRUE(PlanStyleDraw(state, style, Rectf(0, 101, 10, 10), GUIContent{}, false, false, false, false).culled);
    EXPECT_FALSE(PlanStyleDraw(state, style, Rectf(0, 100, 10, 10), GUIContent{}, false, false, false, false).culled)
        << "touching the edge still draws";
}

TEST(GUIContentLayout, AnchorsAndImagePositions)
{
    const Rectf area(0, 0, 100, 50);
    struct Case
    {
        const char* name;
        Vector2f image, text;
        int32_t position, anchor;
        Rectf imageRect, textRect;
    };
    // Anchors count row by row from 0 at the top left to 8 at the bottom right; 4 centres, so the
    // text starts at (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. Above the text, the image is
    // centred on its width: (20 - 10) / 2 = 5. The lone image of 200 x 50 is halved to fit the
    // width of 100, keeping its shape. A position outside the enumeration yields two empty rects.
    const Case cases[] = {
        {"centred text", {}, {20, 10}, kImageLeft, 4, {}, {40, 20, 20, 10}},
        {"bottom right text", {}, {20, 10}, kImageLeft, 8, {}, {80, 40, 20, 10}},
        {"text one unit right of the image", {10, 10}, {20, 10}, kImageLeft, 0, {0, 0, 10, 10}, {11, 0, 20, 10}},
        {"image above text", {10, 10}, {20, 10}, kImageAbove, 0, {5, 0, 10, 10}, {0, 10, 20, 10}},
        {"image only shrinks to fit", {200, 50}, {20, 10}, kImageOnly, 0, {0, 0, 100, 25}, {}},
        {"unknown position", {10, 10}, {20, 10}, 7, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        const GUIContentLayout layout = LayoutGUIContent(area, c.image, c.text, c.position, c.anchor, Vector2f());
        EXPECT_EQ(layout.imageRect, c.imageRect) << c.name;
        EXPECT_EQ(layout.textRect, c.textRect) << c.name;
    }
}

TEST_F(GUIStyleTest, ButtonClicksOnceWhenReleasedInside)
{
    const Rectf button(10, 10, 50, 20);
    // One list for all events: the release must reach the same control id that the press made hot.
    ControlIDList list;
    struct Case
    {
        float upX;
        bool clicked;
    };
    for (const Case& c : {Case{20, true}, Case{200, false}})
    {
        // Cleared by hand, or the click of the first case would still be set when the second
        // expects 0.
        state.changed = 0;
        SetEvent(kGUIMouseDown, 20, 20);
        BeginOnGUI(state, list);
        EXPECT_FALSE(DoButton(state, button, GUIContent{}, style));
        // The press is consumed, makes the button hot and is not yet a click.
        EXPECT_EQ(state.currentEvent->type, kGUIUsed);
        EXPECT_NE(shared.hotControl, 0);
        EndOnGUI(state);

        SetEvent(kGUIMouseUp, c.upX, 20);
        BeginOnGUI(state, list);
        // A release outside gives no click but still lets go of the hot control; otherwise the
        // button would keep the mouse.
        EXPECT_EQ(DoButton(state, button, GUIContent{}, style), c.clicked) << c.upX;
        EXPECT_EQ(state.changed, c.clicked ? 1 : 0);
        EXPECT_EQ(shared.hotControl, 0);
        EndOnGUI(state);

        // No control is hot any more, so this release finds no press to complete, even inside the
        // rect.
        SetEvent(kGUIMouseUp, c.upX, 20);
        BeginOnGUI(state, list);
        EXPECT_FALSE(DoButton(state, button, GUIContent{}, style)) << "a second release is not a click";
        EndOnGUI(state);
    }
}

TEST_F(GUIStyleTest, SpaceClicksTheFocusedButton)
{
    ControlIDList list;
    SetEvent(kGUILayout, 0, 0);
    BeginOnGUI(state, list);
    // Takes an id in a layout event with the button's own hint, so that the button drawn in the
    // next event gets the same one and counts as focused.
    const int32_t id = GetNextControlID(state, kButtonHint, kGUIFocusNone, nullptr);
    EndOnGUI(state);
    state.keyboardControl = id;
    SetEvent(kGUIKeyDown, 0, 0);
    // Set after SetEvent, just before the button reads the event.
    state.currentEvent->character = u' ';
    BeginOnGUI(state, list);
    EXPECT_TRUE(DoButton(state, Rectf(0, 0, 10, 10), GUIContent{}, style));
    EXPECT_EQ(state.changed, 1);
    EndOnGUI(state);
}

TEST_F(GUIStyleTest, HoveredButtonRecordsItsTooltip)
{
    ControlIDList list;
    SetEvent(kGUIRepaint, 20, 20);
    BeginOnGUI(state, list);
    DoButton(state, Rectf(10, 10, 50, 20), GUIContent{u"", u"press me", 0}, style);
    // Must hold before the next line dereferences it.
    ASSERT_TRUE(state.mouseTooltip);
    EXPECT_EQ(*state.mouseTooltip, u"press me");
    EXPECT_EQ(state.mouseUsed, 1);
    EndOnGUI(state);
}
// Text index and position are checked in both directions. Padding puts the content at (14, 22),
// the content offset moves the first caret to x = 15, and index 5 is e, one glyph into the second
// line.
TEST_F(GUIStyleTest, CursorPositionsAndIndicesFollowTheContentArea)
{
    style.padding = RectOffset{4, 4, 2, 2};
    style.contentOffset = Vector2f(1, 0);
    style.clipOffset = Vector2f(0, 3);
    const Rectf rect(10, 20, 200, 50);
    const GUIContent content{u"abc\nde", u"", 0};
    // The content area starts at (14, 22); glyphs are 10 wide, lines 10 high.
    const Vector2f start = GetCursorPixelPosition(state, style, rect, content, 0);
    EXPECT_EQ(GetCursorPixelPosition(state, style, rect, content, 2), start + Vector2f(20, 0));
    EXPECT_EQ(GetCursorPixelPosition(state, style, rect, content, 5), start + Vector2f(10, 10)) << "second line";
    EXPECT_EQ(start.x, 14.0f + 1.0f);
    // One unit into a glyph ten wide is still nearest to the caret before it, so each position
    // leads back to its index. Index 3, the line break, is left out.
    for (int32_t index : {0, 1, 2, 4, 5})
        EXPECT_EQ(GetCursorStringIndex(state, style, rect, content,
                                       GetCursorPixelPosition(state, style, rect, content, index) + Vector2f(1, 1)),
                  index);
    // Of 46 units 8 are padding; the remaining 38 hold three glyphs of 10. Counting the padding as
    // room would give 4.
    EXPECT_EQ(GetNumCharactersThatFitWithinWidth(style, u"abcdef", 38 + 8), 3) << "padding is not text room";

    // The same calls without the module must answer with zeros.
    CleanupTextRenderingModule();
    EXPECT_EQ(GetCursorPixelPosition(state, style, rect, content, 2), Vector2f());
    EXPECT_EQ(GetCursorStringIndex(state, style, rect, content, Vector2f(40, 30)), 0);
    EXPECT_EQ(GetNumCharactersThatFitWithinWidth(style, u"abcdef", 100), 0);
    InitializeTextRenderingModule();
}

// The two cases that must not record come first: once a tooltip is set it would hide a wrong
// result in them.
TEST_F(GUIStyleTest, LabelDrawsOnlyOnRepaintAndRecordsItsTooltip)
{
    const GUIContent content{u"ab", u"label tip", 0};
    SetEvent(kGUIMouseDown, 15, 15);
    DoLabel(state, Rectf(10, 10, 50, 20), content, style);
    EXPECT_FALSE(state.mouseTooltip) << "not on mouse-down";
    SetEvent(kGUIRepaint, 100, 15);
    DoLabel(state, Rectf(10, 10, 50, 20), content, style);
    EXPECT_FALSE(state.mouseTooltip) << "the mouse is outside";
    SetEvent(kGUIRepaint, 15, 15);
    DoLabel(state, Rectf(10, 10, 50, 20), content, style);
    ASSERT_TRUE(state.mouseTooltip);
    EXPECT_EQ(*state.mouseTooltip, u"label tip");
}
} // namespace
