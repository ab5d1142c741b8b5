#pragma once
// Cells of one fixed size, filled row by row or column by column from a start corner; the number
// of columns follows the width (flexible) or a fixed column or row count.
#include <algorithm>

#include "UI/Layout/LayoutGroup.h"

namespace KolviEngine::UI {

// The grid's settings, registered as nested in the grid's script class.
namespace GridLayout {
enum class Corner : int32_t
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
enum class Axis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};
enum class Constraint : int32_t
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};
KV_ENUM_DECL(Corner);
KV_ENUM_DECL(Axis);
KV_ENUM_DECL(Constraint);
} // namespace GridLayout

class GridLayoutGroup final : public LayoutGroup
{
    KV_CLASS(GridLayoutGroup, LayoutGroup)
public:
    using Corner = GridLayout::Corner;
    using Axis = GridLayout::Axis;
    using Constraint = GridLayout::Constraint;

    Corner get_startCorner() const { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() const { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() const { return m_CellSize; }
    void set_cellSize(const Vector2& value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() const { return m_Spacing; }
    void set_spacing(const Vector2& value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() const { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    // A stored count below 1 (the setter never makes one) reads as 1.
    int32_t get_constraintCount() const { return std::max(1, m_ConstraintCount); }
    // At least 1.
    void set_constraintCount(int32_t value);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    template <class>
    friend class sr::ClassBuilder;
    void SetCellsAlongAxis(int32_t axis);
    // How many cells of the axis fit in `space`; an exact fit of cells and gaps counts.
    int32_t CellsFitting(int32_t axis, float space) const;

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;
};
} // namespace KolviEngine::UI
