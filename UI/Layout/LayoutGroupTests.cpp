// Rows, columns and grids placing their children, the layout element's overrides and the two
// fitters, in the running engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "UI/Layout/GridLayoutGroup.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"
#include "UI/Layout/LayoutUtility.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

// Both test components are registered under this assembly name, and the fixture is constructed
// with the same one.
constexpr const char* kLayoutGroupTestAssembly = "LayoutGroupTests.dll";

// Reports fixed sizes at priority 0, as a graphic (a text, an image) does.
class FixedSizeElement final : public UserBehaviour, public ILayoutElement
{
    KV_CLASS(FixedSizeElement, UserBehaviour)
public:
    // Each number serves both axes: a preferred size of 50 is a preferred width of 50 and a
    // preferred height of 50.
    float min = 0, preferred = 0, flexible = 0;
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return min; }
    float get_preferredWidth() override { return preferred; }
    float get_flexibleWidth() override { return flexible; }
    float get_minHeight() override { return min; }
    float get_preferredHeight() override { return preferred; }
    float get_flexibleHeight() override { return flexible; }
    int32_t get_layoutPriority() override { return 0; }
};
KV_REFLECT(FixedSizeElement, "Tests", "FixedSizeElement", kLayoutGroupTestAssembly)
{
    b.Implements<ILayoutElement>();
}

// Has no opinion on any size; runs the given changes from its layout calls.
class HierarchyChanger final : public UserBehaviour, public ILayoutElement, public ILayoutSelfController
{
    KV_CLASS(HierarchyChanger, UserBehaviour)
public:
    // Callbacks for the horizontal input pass and the horizontal control pass. Each one runs once
    // and must be set again for another run.
    std::function<void()> onHorizontalInput, onSetHorizontal;
    void CalculateLayoutInputHorizontal() override
    {
        // The member is emptied before the callback runs, so a later pass, or one started from
        // inside the callback, does not make the change a second time.
        if (onHorizontalInput)
            std::exchange(onHorizontalInput, nullptr)();
    }
    void CalculateLayoutInputVertical() override {}
    // A negative size defers to the other elements, so adding this component to a row leaves the
    // sizes of its FixedSizeElement in force.
    float get_minWidth() override { return -1; }
    float get_preferredWidth() override { return -1; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return 0; }
    void SetLayoutHorizontal() override
    {
        if (onSetHorizontal)
            std::exchange(onSetHorizontal, nullptr)();
    }
    void SetLayoutVertical() override {}
};
KV_REFLECT(HierarchyChanger, "Tests", "HierarchyChanger", kLayoutGroupTestAssembly)
{
    b.Implements<ILayoutElement>();
    b.Implements<ILayoutSelfController>();
}

namespace {

// Builds small hierarchies and measures where the children end up. Positions are measured from the
// parent's left and top edges, so the expected numbers can be compared directly with padding,
// spacing and cell steps.
class LayoutGroupTest : public Testing::UITest
{
protected:
    LayoutGroupTest() : UITest(kLayoutGroupTestAssembly) {}

    // A rectangle of the size, anchored at its parent's lower-left corner.
    GameObject* NewSizedRect(const char* name, float width, float height, GameObject* parent = nullptr)
    {
        GameObject* object = NewRectObject(name, parent);
        RectTransform* rect = RectOf(object);
        // With both anchors at one point, the size delta is the size itself. Anchors set apart
        // would add their span of the parent to it.
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_zero());
        rect->set_sizeDelta(Vector2(width, height));
        return object;
    }
    GameObject* NewChild(GameObject* parent, float min, float preferred, float flexible)
    {
        // The size of 1 by 1 differs from what the groups assign in these tests, so a child that
        // was not placed can be told by its width of 1.
        GameObject* child = NewSizedRect("child", 1, 1, parent);
        const sr::Ref<FixedSizeElement> element = child->AddComponent<FixedSizeElement>();
        element->min = min;
        element->preferred = preferred;
        element->flexible = flexible;
        return child;
    }
    static void SetPadding(LayoutGroup& group, int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        // This writes into the group's existing offset object and does not go through set_padding,
        // so the setter's comparison and marking are not run. The tests that use it force a
        // rebuild afterwards.
        group.get_padding()->set_left(left);
        group.get_padding()->set_right(right);
        group.get_padding()->set_top(top);
        group.get_padding()->set_bottom(bottom);
    }
    // Distance of the child's left edge from its parent's left edge, and of its top from the
    // parent's top (the groups dock children at those edges).
    static float LeftOf(GameObject* child)
    {
        RectTransform* rect = RectOf(child);
        const Rect parent = sr::As<RectTransform>(rect->get_parent().Get())->get_rect();
        // The local position runs from the parent's pivot to the child's, and rect.x from a pivot
        // to its own left edge. With centred pivots, a parent 300 wide has x = -150 and a child 50
        // wide in its middle has x = -25, so the distance is 0 - 25 + 150 = 125.
        return rect->get_localPosition().x + rect->get_rect().x - parent.x;
    }
    static float TopOf(GameObject* child)
    {
        RectTransform* rect = RectOf(child);
        const Rect parent = sr::As<RectTransform>(rect->get_parent().Get())->get_rect();
        // The y axis points up, so the top edge is yMax and the child's is subtracted from the
        // parent's. With centred pivots, a child 50 high in the middle of a parent 200 high gives
        // 100 - 25 = 75.
        return parent.get_yMax() - (rect->get_localPosition().y + rect->get_rect().get_yMax());
    }
    static float WidthOf(GameObject* object) { return RectOf(object)->get_rect().width; }
    static float HeightOf(GameObject* object) { return RectOf(object)->get_rect().height; }
    // Lays out at once, without waiting for the update that handles marked rectangles.
    static void Rebuild(GameObject* root) { LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(root)); }
};

TEST_F(LayoutGroupTest, ARowShrinksTowardsTheMinimumAndSharesSurplusByFlexibleSize)
{
    struct Case
    {
        const char* what;
        float width;
        bool forceExpand;
        float totalFlexible, childWidth, secondAt;
    };
    // The padding of 20 and spacing of 5 leave the children what remains. At 300, the surplus over
    // the preferred 125 is 175, so force-expand gives each child 50 + 87.5 = 137.5 and the second
    // starts at 10 + 137.5 + 5 = 152.5. At 80, (80 - 65) / (125 - 65) = 0.25, so each child gets
    // 20 + 0.25 * 30 = 27.5 and the second starts at 42.5.
    const Case cases[] = {
        {"preferred sizes, the run aligned at the padding", 300, false, 0, 50, 65},
        {"force-expand shares the surplus of 175", 300, true, 2, 137.5f, 152.5f},
        {"80 wide: a quarter of the way from minimum to preferred", 80, false, 0, 27.5f, 42.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* object = NewSizedRect("row", c.width, 100);
        const sr::Ref<HorizontalLayoutGroup> group = object->AddComponent<HorizontalLayoutGroup>();
        SetPadding(*group, 10, 10, 0, 0);
        group->set_spacing(5);
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childAlignment(TextAnchor::UpperLeft);
        GameObject* first = NewChild(object, 20, 50, 0);
        GameObject* second = NewChild(object, 20, 50, 0);
        Rebuild(object);
        // The minimum is 10 + 20 + 5 + 20 + 10 = 65, and the preferred width is the same sum with
        // 50 for each 20. Neither depends on the row's own width, so they hold for all three
        // cases.
        EXPECT_EQ(group->get_minWidth(), 65);
        EXPECT_EQ(group->get_preferredWidth(), 125);
        // The children ask for no flexible size themselves. Force-expand counts each of them as 1,
        // which makes the total 2.
        EXPECT_EQ(group->get_flexibleWidth(), c.totalFlexible);
        EXPECT_FLOAT_EQ(WidthOf(first), c.childWidth);
        EXPECT_FLOAT_EQ(WidthOf(second), c.childWidth);
        EXPECT_FLOAT_EQ(LeftOf(first), 10);
        EXPECT_FLOAT_EQ(LeftOf(second), c.secondAt);
    }
}

TEST_F(LayoutGroupTest, AColumnCentresANarrowChildAcrossAndAlignsTheRunAlong)
{
    GameObject* object = NewSizedRect("column", 300, 200);
    const sr::Ref<VerticalLayoutGroup> group = object->AddComponent<VerticalLayoutGroup>();
    group->set_childAlignment(TextAnchor::MiddleCenter);
    // With force-expand across, the child would be stretched to the column's 300 and there would
    // be nothing to centre.
    group->set_childForceExpandWidth(false);
    group->set_childForceExpandHeight(false);
    GameObject* child = NewChild(object, 10, 50, 0);
    Rebuild(object);
    EXPECT_FLOAT_EQ(WidthOf(child), 50) << "its preferred width, less than the inner width";
    // The surplus across is 300 - 50 = 250 and the centre factor 0.5, so the left edge is at 125.
    // Along the column, (200 - 50) * 0.5 = 75.
    EXPECT_FLOAT_EQ(LeftOf(child), 125) << "centred across";
    EXPECT_FLOAT_EQ(TopOf(child), 75) << "the run centred along";
}

TEST_F(LayoutGroupTest, AGroupWithoutChildrenReportsItsPaddingAndNoFlexibleSize)
{
    GameObject* row = NewSizedRect("row", 300, 100);
    const sr::Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    SetPadding(*group, 10, 10, 3, 4);
    group->set_spacing(5);
    Rebuild(row);
    // Spacing belongs between children. Taking off one trailing spacing with no child there would
    // give 15 in place of 10 + 10.
    EXPECT_EQ(group->get_minWidth(), 20) << "no spacing subtracted";
    EXPECT_EQ(group->get_preferredWidth(), 20);
    EXPECT_EQ(group->get_flexibleWidth(), 0);
    // The height is the top and bottom padding, 3 + 4, with nothing added for the missing
    // children.
    EXPECT_EQ(group->get_minHeight(), 7);
    EXPECT_EQ(group->get_preferredHeight(), 7);
    EXPECT_EQ(group->get_flexibleHeight(), 0);
}

TEST_F(LayoutGroupTest, IgnoredAndInactiveChildrenAreNeitherMeasuredNorMoved)
{
    GameObject* row = NewSizedRect("row", 300, 100);
    const sr::Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    group->set_childForceExpandWidth(false);
    GameObject* ignored = NewChild(row, 0, 70, 0);
    ignored->AddComponent<LayoutElement>()->set_ignoreLayout(true);
    GameObject* inactive = NewChild(row, 0, 80, 0);
    inactive->SetActive(false);
    GameObject* placed = NewChild(row, 0, 50, 0);
    // A position that the row would not assign, so a child moved by mistake shows up in the checks
    // below.
    RectOf(ignored)->set_anchoredPosition(Vector2(123, 45));
    Rebuild(row);
    EXPECT_EQ(group->get_preferredWidth(), 50) << "only the placed child measured";
    EXPECT_FLOAT_EQ(LeftOf(placed), 0) << "first in the run";
    EXPECT_EQ(RectOf(ignored)->get_anchoredPosition().x, 123) << "the ignored child stays where it was";
    EXPECT_EQ(RectOf(ignored)->get_anchoredPosition().y, 45);
    // Both keep the width of 1 from NewChild. Had the row placed them, they would have their
    // preferred 70 and 80.
    EXPECT_EQ(WidthOf(ignored), 1);
    EXPECT_EQ(WidthOf(inactive), 1);

    // The new element's ignore flag starts as false, so the child now has one ignorer for and one
    // against and is taken in. Its own sizes are -1, so the FixedSizeElement's 70 still counts,
    // and 70 + 50 = 120.
    ignored->AddComponent<LayoutElement>(); // one ignorer that keeps it in is enough
    Rebuild(row);
    EXPECT_EQ(group->get_preferredWidth(), 120);
}

// A grid of 320 by 320 with seven cells of 100 and gaps of 10. Three cells and two gaps make 3 *
// 100 + 2 * 10 = 320, which is the exact fit, so a rounding slip in the column count would drop a
// column. Seven cells then need three rows, the last holding one cell.
class GridTest : public LayoutGroupTest
{
protected:
    GridTest()
    {
        m_Grid = NewSizedRect("grid", 320, 320);
        m_Group = m_Grid->AddComponent<GridLayoutGroup>();
        m_Group->set_cellSize(Vector2(100, 100));
        m_Group->set_spacing(Vector2(10, 10));
        for (int i = 0; i < 7; ++i)
            m_Cells.push_back(NewSizedRect("cell", 1, 1, m_Grid));
    }
    GameObject* m_Grid;
    sr::Ref<GridLayoutGroup> m_Group;
    std::vector<GameObject*> m_Cells;
};

TEST_F(GridTest, AFlexibleGridFillsRowsOfAsManyCellsAsFitExactly)
{
    Rebuild(m_Grid);
    struct Cell
    {
        int index;
        float left, top;
    };
    // Cells step by 100 + 10 = 110. Cell 2 is the last of its row at 2 * 110 = 220, cell 3 wraps
    // to the start of the second row, and cell 6 is alone in the third.
    for (const Cell& cell : {Cell{0, 0, 0}, Cell{2, 220, 0}, Cell{3, 0, 110}, Cell{4, 110, 110}, Cell{6, 0, 220}})
    {
        SCOPED_TRACE(cell.index);
        EXPECT_FLOAT_EQ(LeftOf(m_Cells[cell.index]), cell.left);
        EXPECT_FLOAT_EQ(TopOf(m_Cells[cell.index]), cell.top);
        EXPECT_FLOAT_EQ(WidthOf(m_Cells[cell.index]), 100);
        EXPECT_FLOAT_EQ(HeightOf(m_Cells[cell.index]), 100);
    }
    // Three rows take 3 * 110 - 10 = 320, the last gap being taken off. The same sum holds for the
    // three columns.
    EXPECT_FLOAT_EQ(m_Group->get_minHeight(), 320) << "three rows at this width";
    EXPECT_FLOAT_EQ(m_Group->get_preferredWidth(), 320) << "three columns preferred for seven cells";
    // As with the layout element, a negative value leaves the question to other elements.
    EXPECT_EQ(m_Group->get_flexibleWidth(), -1) << "no opinion on flexibility";
}

TEST_F(GridTest, ALowerRightStartPutsTheFirstCellInTheLastColumnOfTheLastRow)
{
    m_Group->set_startCorner(GridLayoutGroup::Corner::LowerRight);
    Rebuild(m_Grid);
    // Cells 0 to 2 fill the bottom row from right to left, cells 3 to 5 the middle one, and cell 6
    // starts the top row. The last column and the last row both begin at 2 * 110 = 220.
    EXPECT_FLOAT_EQ(LeftOf(m_Cells[0]), 220);
    EXPECT_FLOAT_EQ(TopOf(m_Cells[0]), 220);
    EXPECT_FLOAT_EQ(LeftOf(m_Cells[6]), 220) << "the seventh fills the first row's right end";
    EXPECT_FLOAT_EQ(TopOf(m_Cells[6]), 0);
}

TEST_F(GridTest, AFixedColumnCountStoresAtLeastOneAndSetsTheRows)
{
    m_Group->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
    // A count of 0 would leave no column to put cells in, so the setter stores 1.
    m_Group->set_constraintCount(0);
    EXPECT_EQ(m_Group->get_constraintCount(), 1);
    Rebuild(m_Grid);
    // With one column, cell 6 has six cells above it: 6 * 110 = 660.
    EXPECT_FLOAT_EQ(TopOf(m_Cells[6]), 660) << "one column of seven";
    EXPECT_FLOAT_EQ(m_Group->get_minHeight(), 7 * 110 - 10);

    // The horizontal step is the cell width plus the spacing, -10 + 10 = 0, which is what the
    // number of fitting cells would be divided by.
    m_Group->set_cellSize(Vector2(-10, 0)); // no positive step: every cell fits, nothing divides by 0
    // The switch to Flexible matters here: the fixed count would not need the width, so the zero
    // step would go untested.
    m_Group->set_constraint(GridLayoutGroup::Constraint::Flexible);
    Rebuild(m_Grid);
    // A NaN from a division of zero by zero would spread into the sizes and positions, so those
    // are what is checked.
    EXPECT_FALSE(std::isnan(m_Group->get_minHeight()));
    EXPECT_FALSE(std::isnan(LeftOf(m_Cells[6])));
}

TEST_F(GridTest, AStoredColumnCountBelowOneLaysOutAsOneColumn)
{
    // Covers zero and a negative count. The second round loads over the same group, replacing the
    // fields left by the first.
    for (const int32_t stored : {0, -3})
    {
        SCOPED_TRACE(stored);
        // The stored fields, read as a load reads them (the setter is not called).
        JsonValue fields = JsonObject();
        AddJsonMember(fields, "m_Constraint", JsonValue(int32_t(GridLayoutGroup::Constraint::FixedColumnCount)));
        AddJsonMember(fields, "m_ConstraintCount", JsonValue(stored));
        JsonReadTransfer reader(fields, "GridLayoutGroup");
        ReadScriptObjectFromJson(*m_Group, reader, nullptr);
        // The count reads as 1 although the setter, with its own lower bound, was not run for the
        // loaded value.
        EXPECT_EQ(m_Group->get_constraintCount(), 1);
        Rebuild(m_Grid);
        EXPECT_FLOAT_EQ(TopOf(m_Cells[6]), 660) << "one column of seven";
        EXPECT_FLOAT_EQ(m_Group->get_minHeight(), 7 * 110 - 10);
    }
}

// The layout element and the fitters.

TEST_F(LayoutGroupTest, ALayoutElementsOpinionWinsOverAGraphicsAndMinusOneDefersToIt)
{
    GameObject* object = NewSizedRect("text", 10, 10);
    object->AddComponent<FixedSizeElement>()->preferred = 200;
    const sr::Ref<LayoutElement> element = object->AddComponent<LayoutElement>();
    // The layout element has priority 1 and the fixed element 0, so 120 wins although 200 is
    // larger. Size decides between elements of equal priority.
    element->set_preferredWidth(120);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 120);
    // The element is still present and enabled, but a negative value is passed over and the lower
    // priority is asked.
    element->set_preferredWidth(-1);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 200);
}

TEST_F(LayoutGroupTest, EveryElementOfAnObjectWithManyCountsAndADisabledOneDoesNot)
{
    // More elements than a search holds in itself: the later ones are read all the same.
    GameObject* object = NewSizedRect("crowded", 10, 10);
    sr::Vector<sr::Ref<LayoutElement>> elements;
    // The widths run from 10 to 120 in the order of adding, so the largest belongs to the last
    // element. A search that stopped early would report a smaller number.
    for (int i = 1; i <= 12; ++i)
    {
        elements.push_back(object->AddComponent<LayoutElement>());
        elements.back()->set_preferredWidth(float(10 * i));
    }
    for (const int round : {0, 1})
    {
        SCOPED_TRACE(round); // the second round reuses what the first one kept
        EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 120) << "the twelfth, largest, wins";
        EXPECT_EQ(LayoutUtility::GetSizes(RectOf(object), 0).preferred, 120);
    }
    // The eleventh element, at 110, is now the largest of those enabled.
    elements.back()->set_enabled(false);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), 110) << "a disabled element has no say";
    // No component is added, removed or switched here; just a value changes, from 30 to 500. Kept
    // parts may be reused, but their sizes have to be read anew.
    elements[2]->set_preferredWidth(500);
    EXPECT_EQ(LayoutUtility::GetSizes(RectOf(object), 0).preferred, 500);
}

// The kept parts and live states of an object are the answer only while nothing changed in the
// hierarchy: each kind of change since the last query (an element added, disabled, enabled or
// destroyed, the object or a parent deactivated or activated, a new parent) is seen by the next.
TEST_F(LayoutGroupTest, KeptLayoutPartsAreTakenAgainAfterEveryKindOfChange)
{
    GameObject* parent = NewSizedRect("parent", 100, 100);
    GameObject* other = NewSizedRect("other", 100, 100);
    GameObject* object = NewSizedRect("measured", 10, 10, parent);
    object->AddComponent<LayoutElement>()->set_preferredWidth(40);
    // Declared outside the steps because the lambdas share it by reference: one step creates the
    // element and later ones disable, enable and destroy it.
    sr::Ref<LayoutElement> wider;
    struct Step
    {
        const char* change;
        std::function<void()> make;
        float preferred;
    };
    // Each step starts from the state the previous one left, so their order cannot be changed
    // freely. An inactive object, whether through itself or through a parent, has no element that
    // counts and reports 0.
    const Step steps[] = {
        {"none yet", [] {}, 40},
        {"a wider element added", [&] { (wider = object->AddComponent<LayoutElement>())->set_preferredWidth(90); }, 90},
        {"it is disabled", [&] { wider->set_enabled(false); }, 40},
        {"it is enabled", [&] { wider->set_enabled(true); }, 90},
        {"the parent deactivated", [&] { parent->SetActive(false); }, 0},
        {"the parent activated", [&] { parent->SetActive(true); }, 90},
        {"the object deactivated", [&] { object->SetActive(false); }, 0},
        {"the object activated", [&] { object->SetActive(true); }, 90},
        {"a new parent, inactive", [&] {
             // Deactivated before the move, so for the measured object the new parent is the whole
             // change.
             other->SetActive(false);
             RectOf(object)->SetParent(TransformOf(other), false);
         }, 0},
        {"the old parent back", [&] { RectOf(object)->SetParent(TransformOf(parent), false); }, 90},
        {"the wider one destroyed", [&] { Object::DestroyImmediate(wider.Get(), false); }, 40},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.make();
        // The first query has to notice the change. The second, with nothing changed in between,
        // may use what the first one kept and must give the same answer.
        for (int query = 0; query < 2; ++query)
            EXPECT_EQ(LayoutUtility::GetPreferredWidth(RectOf(object)), step.preferred);
    }
}

// The passes keep each rectangle's children with the hierarchy state version: what a layout call
// changes is seen by the rest of the same rebuild, as when every child is asked of the engine.
TEST_F(LayoutGroupTest, AChangeMadeByALayoutCallIsSeenByTheRestOfTheRebuild)
{
    struct Case
    {
        const char* change;
        std::function<void(HierarchyChanger&, GameObject* const* rows)> arrange;
        float preferredHeight; // the column's
        float tops[3], widths[3]; // of the rows still active
    };
    // Three rows of 30 stand at 0, 30 and 60 in a column 300 wide, and each is stretched to that
    // width. Every case but the first changes the hierarchy from inside a layout call, and the
    // numbers are those expected at the end of that same rebuild.
    const Case cases[] = {
        {"nothing", [](HierarchyChanger&, GameObject* const*) {}, 90, {0, 30, 60}, {300, 300, 300}},
        {"the last row deactivated by the first one's horizontal input",
         [](HierarchyChanger& changer, GameObject* const* rows) {
             // The column must come to 2 * 30 = 60, so it has to gather its children after the
             // first row's input call and not trust the list kept from the previous rebuild.
             changer.onHorizontalInput = [last = rows[2]] { last->SetActive(false); };
         },
         60, {0, 30, 0}, {300, 300, 0}}, // the last row is neither measured nor placed
        {"the last row made the first sibling by the first one's horizontal input",
         [](HierarchyChanger& changer, GameObject* const* rows) {
             // The order becomes last, first, second, so the first row moves to 30, the second to
             // 60 and the last to 0. The total height stays 90.
             changer.onHorizontalInput = [last = rows[2]] { RectOf(last)->SetAsFirstSibling(); };
         },
         90, {30, 60, 0}, {300, 300, 300}},
        {"a fitter given to the second row while the first one sets its width",
         [](HierarchyChanger& changer, GameObject* const* rows) {
             changer.onSetHorizontal = [second = rows[1]] {
                 // The column has already given the second row its 300. The new fitter must still
                 // get its turn in this pass and bring the width to the row's preferred 30; the
                 // tops do not change.
                 second->AddComponent<ContentSizeFitter>()->set_horizontalFit(FitMode::PreferredSize);
             };
         },
         90, {0, 30, 60}, {300, 30, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        GameObject* column = NewSizedRect("column", 300, 200);
        const sr::Ref<VerticalLayoutGroup> group = column->AddComponent<VerticalLayoutGroup>();
        // Otherwise the rows would share the column's spare height of 200 - 90 = 110 and the tops
        // would not be multiples of 30.
        group->set_childForceExpandHeight(false);
        GameObject* rows[3];
        for (GameObject*& row : rows)
            row = NewChild(column, 0, 30, 0);
        Rebuild(column);
        const sr::Ref<HierarchyChanger> changer = rows[0]->AddComponent<HierarchyChanger>();
        Rebuild(column); // the children kept as they now stand
        // This step just installs the callback. The change itself happens within the rebuild on
        // the next line.
        c.arrange(*changer, rows);
        Rebuild(column);
        EXPECT_EQ(group->get_preferredHeight(), c.preferredHeight);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            // For a deactivated row, the zeros in the case table are fillers and not expected
            // values.
            if (!rows[i]->get_activeInHierarchy())
                continue;
            EXPECT_FLOAT_EQ(TopOf(rows[i]), c.tops[i]);
            EXPECT_FLOAT_EQ(WidthOf(rows[i]), c.widths[i]);
        }
    }
}

TEST_F(LayoutGroupTest, AContentSizeFitterSizesItsRectangleKeepingTheAnchors)
{
    GameObject* parent = NewSizedRect("parent", 500, 500);
    GameObject* object = NewSizedRect("fitted", 10, 10, parent);
    RectOf(object)->set_anchorMin(Vector2(0.2f, 0.3f));
    // The anchors span 0.2 of the parent's 500 on each axis, which is 100. The size is that span
    // plus the size delta, so the rectangle starts out 110 by 110.
    RectOf(object)->set_anchorMax(Vector2(0.4f, 0.5f));
    object->AddComponent<FixedSizeElement>()->preferred = 150;
    const sr::Ref<ContentSizeFitter> fitter = object->AddComponent<ContentSizeFitter>();
    fitter->set_horizontalFit(FitMode::PreferredSize);
    // Runs the regular update, so this also covers that setting the fit mode marks the rectangle
    // for rebuild.
    CanvasUpdateRegistry::instance().PerformUpdate();
    // The fitter has to reach 150 through the size delta, 150 - 100 = 50, because the anchors keep
    // their span of 100.
    EXPECT_FLOAT_EQ(WidthOf(object), 150);
    EXPECT_FLOAT_EQ(HeightOf(object), 100 + 10) << "unconstrained: the anchors' span and the size delta";
    EXPECT_EQ(RectOf(object)->get_anchorMin().x, 0.2f);
    EXPECT_EQ(RectOf(object)->get_anchorMax().x, 0.4f);
}

TEST_F(LayoutGroupTest, AnAspectRatioFitterSetsTheOtherSideOrFitsItsParent)
{
    struct Case
    {
        const char* what;
        AspectMode mode;
        float ratio;
        float width, height, deltaX, deltaY;
    };
    // Every ordered comparison with NaN is false, so a check for a ratio of 0 or below would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fitting a square into 400 by 200 gives 200 by 200, and covering the parent gives 400 by 400.
    // The deltas in those two cases are relative to the whole parent: 200 - 400 = -200 across when
    // fitting, and 400 - 200 = 200 down when covering. In the other cases the anchors stay at one
    // point, so delta and size are equal.
    const Case cases[] = {
        {"the width controls the height", AspectMode::WidthControlsHeight, 2, 300, 150, 300, 150},
        {"ratio 0 keeps the size", AspectMode::WidthControlsHeight, 0, 300, 40, 300, 40},
        {"a negative ratio keeps the size", AspectMode::HeightControlsWidth, -1, 300, 40, 300, 40},
        {"a ratio not a number keeps the size", AspectMode::FitInParent, nan, 300, 40, 300, 40},
        {"fits inside the parent", AspectMode::FitInParent, 1, 200, 200, -200, 0},
        {"covers the parent", AspectMode::EnvelopeParent, 1, 400, 400, 0, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* parent = NewSizedRect("parent", 400, 200);
        GameObject* object = NewSizedRect("fitted", 300, 40, parent);
        const sr::Ref<AspectRatioFitter> fitter = object->AddComponent<AspectRatioFitter>();
        // The ratio is set while the mode is still None. With the mode first, the initial ratio of
        // 1 would already have changed the size, and the cases that keep 300 by 40 would fail.
        fitter->set_aspectRatio(c.ratio);
        fitter->set_aspectMode(c.mode);
        // No rebuild is called in between: the fitter works directly from its setters.
        EXPECT_FLOAT_EQ(WidthOf(object), c.width);
        EXPECT_FLOAT_EQ(HeightOf(object), c.height);
        EXPECT_FLOAT_EQ(RectOf(object)->get_sizeDelta().x, c.deltaX);
        EXPECT_FLOAT_EQ(RectOf(object)->get_sizeDelta().y, c.deltaY);
    }
}

TEST_F(LayoutGroupTest, DisablingALayoutElementRebuildsItsGroupAtTheNextUpdate)
{
    GameObject* row = NewSizedRect("row", 300, 100);
    const sr::Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    // With force-expand, the first child would get a share of the surplus even without a preferred
    // width, and the second would not move to 0.
    group->set_childForceExpandWidth(false);
    GameObject* first = NewSizedRect("first", 1, 1, row);
    // This is the first child's sole source of sizes; it has no FixedSizeElement to fall back on
    // once the element is disabled.
    const sr::Ref<LayoutElement> element = first->AddComponent<LayoutElement>();
    element->set_preferredWidth(50);
    GameObject* second = NewChild(row, 0, 50, 0);
    CanvasUpdateRegistry::instance().PerformUpdate();
    // Stops the test if the starting layout is wrong, since the move to 0 below would then prove
    // nothing.
    ASSERT_FLOAT_EQ(LeftOf(second), 50);
    // Disabling has to mark the row by itself, as no setter is called and no rebuild is forced
    // before the update.
    element->set_enabled(false);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FLOAT_EQ(LeftOf(second), 0) << "the first child no longer asks for width";
}

} // namespace
} // namespace KolviEngine::UI
