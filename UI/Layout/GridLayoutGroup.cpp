/*
 * Arranges a layout group's children in a grid of equal cells. The two input passes turn the child
 * count and the constraint into a width and a height request; the two setting passes then write
 * the children's rects. The horizontal setting pass writes only anchors and sizes, and the
 * vertical one places the children on both axes. With the flexible constraint the rows depend on
 * the group's current width, so the width has to be settled before the vertical passes run.
 */
#include "UI/Layout/GridLayoutGroup.h"

#include <cmath>
#include <limits>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"

namespace KolviEngine::UI {

namespace GridLayout {
KV_ENUM(Corner, kUINamespace, "GridLayoutGroup/Corner", kUIAssembly)
{
    e.Member("UpperLeft", Corner::UpperLeft);
    e.Member("UpperRight", Corner::UpperRight);
    e.Member("LowerLeft", Corner::LowerLeft);
    e.Member("LowerRight", Corner::LowerRight);
}
KV_ENUM(Axis, kUINamespace, "GridLayoutGroup/Axis", kUIAssembly)
{
    e.Member("Horizontal", Axis::Horizontal);
    e.Member("Vertical", Axis::Vertical);
}
KV_ENUM(Constraint, kUINamespace, "GridLayoutGroup/Constraint", kUIAssembly)
{
    e.Member("Flexible", Constraint::Flexible);
    e.Member("FixedColumnCount", Constraint::FixedColumnCount);
    e.Member("FixedRowCount", Constraint::FixedRowCount);
}
} // namespace GridLayout

// A value written straight to a field does not go through the setters. The passes therefore read
// the constraint count through get_constraintCount, which clamps again, and not from
// m_ConstraintCount.
KV_REFLECT(GridLayoutGroup, kUINamespace, "GridLayoutGroup", kUIAssembly)
{
    KV_F(m_StartCorner).Private().Attr<SerializeField>();
    KV_F(m_StartAxis).Private().Attr<SerializeField>();
    KV_F(m_CellSize).Private().Attr<SerializeField>();
    KV_F(m_Spacing).Private().Attr<SerializeField>();
    KV_F(m_Constraint).Private().Attr<SerializeField>();
    KV_F(m_ConstraintCount).Private().Attr<SerializeField>();
    KV_M(get_constraintCount);
    KV_M(set_constraintCount);
    KV_M(CalculateLayoutInputVertical);
    KV_M(SetLayoutHorizontal);
    KV_M(SetLayoutVertical);
}

namespace {
// The ceiling taken 0.001 below the exact quotient, so rounding never adds a row or column.
int32_t CeilOfQuotient(int32_t count, int32_t per)
{
    // 6 cells at 3 a line give 1.999 and so 2 lines; 7 give 2.332 and so 3. A count of 0 gives 0
    // lines.
    return Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(per) - 0.001f);
}
} // namespace

void GridLayoutGroup::set_constraintCount(int32_t value)
{
    // Clamped before it is stored, so 0 or -3 becomes 1: the count is used as a divisor in the
    // passes.
    SetProperty(m_ConstraintCount, std::max(1, value));
}

int32_t GridLayoutGroup::CellsFitting(int32_t axis, float space) const
{
    const float step = m_CellSize.get_Item(axis) + m_Spacing.get_Item(axis);
    // Cells that take no room, or whose negative spacing cancels their size, would divide by zero
    // or give a negative count. The huge result stands for "no limit"; callers only divide by it
    // or clamp it to the child count.
    if (step <= 0)
        return std::numeric_limits<int32_t>::max();
    // n cells have n - 1 gaps, so one spacing is added to let each cell count as a full step. With
    // cells of 100, spacing 10 and no padding, a space of 320 gives 330 / 110 = 3 cells. The 0.001
    // keeps rounding from losing an exact fit.
    const float inner = space - static_cast<float>(PaddingOfAxis(axis)) + m_Spacing.get_Item(axis) + 0.001f;
    return std::max(1, Mathf::FloorToInt(inner / step));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t count = get_rectChildren().Count();
    int32_t minColumns = 1, preferredColumns = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount:
        minColumns = preferredColumns = get_constraintCount();
        break;
    case Constraint::FixedRowCount:
        minColumns = preferredColumns = CeilOfQuotient(count, get_constraintCount());
        break;
    case Constraint::Flexible:
        minColumns = 1;
        // Aims at a roughly square grid: 10 children prefer 4 columns, though 1 column is accepted
        // as the minimum.
        preferredColumns = Mathf::CeilToInt(std::sqrt(static_cast<float>(count)));
        break;
    }
    const float padding = static_cast<float>(PaddingOfAxis(0));
    const float step = m_CellSize.x + m_Spacing.x;
    // One spacing is taken off because the last column has no gap after it.
    SetLayoutInputForAxis(padding + step * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + step * static_cast<float>(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    // Unlike the horizontal pass, this one does not call the base class and works on the children
    // as they are already listed.
    const int32_t count = get_rectChildren().Count();
    int32_t minRows = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount:
        minRows = CeilOfQuotient(count, get_constraintCount());
        break;
    case Constraint::FixedRowCount:
        minRows = get_constraintCount();
        break;
    case Constraint::Flexible:
    {
        // Without a positive step every cell fits one row.
        const int32_t cellsX = CellsFitting(0, rectTransform()->get_rect().width);
        // For 10 children of 100 by 100 without spacing, a width of 250 fits 2 columns and so asks
        // for 5 rows, 500 high plus padding.
        minRows = Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(cellsX));
        break;
    }
    }
    const float minSpace =
        static_cast<float>(PaddingOfAxis(1)) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    // Minimum and preferred are the same: once the columns are known the row count leaves no
    // choice.
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    sr::List<sr::Ref<RectTransform>>& children = get_rectChildren();
    if (axis == 0)
    {
        // Sizes only; positions follow once the heights are known.
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            RectTransform* child = children[i].Get();
            // Both anchors sit at the parent's upper left corner; with coinciding anchors the size
            // delta is the size itself.
            child->set_anchorMin(Vector2::get_up());
            child->set_anchorMax(Vector2::get_up());
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }
    const int32_t count = children.Count();
    const Rect rect = rectTransform()->get_rect();
    int32_t cellsX = 1, cellsY = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumnCount:
        cellsX = get_constraintCount();
        cellsY = CeilOfQuotient(count, cellsX);
        break;
    case Constraint::FixedRowCount:
        cellsY = get_constraintCount();
        cellsX = CeilOfQuotient(count, cellsY);
        break;
    case Constraint::Flexible:
        cellsX = CellsFitting(0, rect.width);
        cellsY = CellsFitting(1, rect.height);
        break;
    }
    // Relies on the numeric values of Corner: odd ones are on the right, and 2 and 3 are at the
    // bottom. LowerLeft, 2, gives cornerX 0 and cornerY 1.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t perMain = 0, actualX = 0, actualY = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        // perMain is the number of cells in a line before the next line starts. The actual counts
        // drop columns and rows that would stay empty, so alignment works on the occupied block: 5
        // children in a 4 by 3 grid use 4 columns and 2 rows. The clamp to the child count also
        // brings an unlimited cellsX down to a usable number.
        perMain = cellsX;
        actualX = Mathf::Clamp(cellsX, 1, count);
        actualY = Mathf::Clamp(cellsY, 1, Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(perMain)));
    }
    else
    {
        perMain = cellsY;
        actualY = Mathf::Clamp(cellsY, 1, count);
        actualX = Mathf::Clamp(cellsX, 1, Mathf::CeilToInt(static_cast<float>(count) / static_cast<float>(perMain)));
    }
    const Vector2 required(static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_Spacing.x,
                           static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_Spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int32_t i = 0; i < count; ++i)
    {
        // With 4 cells a line, child 6 lands in column 2 of row 1 when filling by rows, and in
        // column 1 of row 2 when filling by columns.
        int32_t posX = m_StartAxis == Axis::Horizontal ? i % perMain : i / perMain;
        int32_t posY = m_StartAxis == Axis::Horizontal ? i / perMain : i % perMain;
        // Mirrored within the used columns, not the available ones. From a right corner with 4
        // columns, child 0 goes to column 3, and a partly filled last row keeps to the right.
        if (cornerX == 1)
            posX = actualX - 1 - posX;
        if (cornerY == 1)
            posY = actualY - 1 - posY;
        SetChildAlongAxis(children[i].Get(), 0, start.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(posX),
                          m_CellSize.x);
        SetChildAlongAxis(children[i].Get(), 1, start.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(posY),
                          m_CellSize.y);
    }
}

} // namespace KolviEngine::UI
