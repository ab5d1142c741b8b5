/*
 * Keeps the table's past rounds as rows of signed bytes, one value per area, and draws a window of
 * kColumns rows on a grid. SetRows stores the rows, finds the last one in use and shows the window
 * ending there; Scroll moves that end row and shows again. HistoryData decides which rows are
 * visible, while HistoryGridView reduces values to signs and remembers what each cell shows, so
 * only changed cells are touched.
 */
#include "Game/Games/BankerAreas/History.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TablePanels.h"

namespace BankerAreas
{
KV_REFLECT(HistoryGridView, "Kolvi.Game.BankerAreas", "HistoryGridView", GameCore::kGameAssembly)
{
    KV_M(Start);
    b.Trace(&HistoryGridView::cells);
}

// Reads history.size() bytes, so the caller has to supply the full block, unused rows included.
// Counting comes before showing because the window ends at lastRow.
void HistoryData::SetRows(const int8_t* bytes)
{
    std::memcpy(history.data(), bytes, history.size());
    CountRows();
    shownRow = lastRow;
    Show();
}

void HistoryData::CountRows()
{
    lastRow = -1;
    for (int32_t row = 0; row < kRows; ++row)
    {
        const int8_t* round = history.data() + size_t(row) * kAreaCount;
        // The first row of zeros ends the history, and whatever follows it is not counted. With
        // rows 0 to 2 filled and row 3 zero, lastRow is 2; with row 0 zero it stays -1, and Show
        // gives the tip instead of a grid.
        if (std::all_of(round, round + kAreaCount, [](int8_t value) { return value == 0; }))
            break;
        lastRow = row;
    }
}

void HistoryData::Show()
{
    if (shownRow < 0 || shownRow >= kRows)
        return TableTip::Show(std::string(kNoRounds) + " " + std::to_string(shownRow));
    const sr::Ref<HistoryGridView> grid = TableView<HistoryGridView>();
    if (!grid)
        return;
    HistoryGridView::Window window;
    window.fill(HistoryGridView::kKept);
    int32_t row = shownRow;
    // Fills from the right: the shown row goes in the last column and older rows to its left. When
    // the rows run out first, the remaining columns stay kKept and the grid leaves them alone.
    for (int32_t column = kColumns - 1; column >= 0 && row >= 0; --column, --row)
        for (size_t area = 0; area < kAreaCount; ++area)
            window[area * size_t(kColumns) + size_t(column)] = history[size_t(row) * kAreaCount + area];
    grid->SetWindow(window);
}

void HistoryData::Scroll(int32_t direction)
{
    // Stepping back stops at row kColumns - 1, where the window begins exactly at row 0. A
    // direction of 0 counts as back. At either end the row stays put and Show still runs.
    if (direction <= 0 && shownRow >= kColumns)
        --shownRow;
    else if (direction > 0 && shownRow < lastRow)
        ++shownRow;
    Show();
}

void HistoryData::ShowCell(int32_t area, int32_t column, int8_t value)
{
    if (const sr::Ref<HistoryGridView> grid = TableView<HistoryGridView>())
        grid->SetCell(area, column, value);
}

void HistoryGridView::Start()
{
    for (size_t area = 0; area < kAreaCount; ++area)
        for (size_t column = 0; column < size_t(HistoryData::kColumns); ++column)
            cells[area * HistoryData::kColumns + column] = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(
                get_transform().Get(), "Area" + std::to_string(area) + "Cell" + std::to_string(column + 1), "HistoryGridView");
    // This marker has to differ from -1, 0 and 1, or SetCell would skip the first draw of that
    // sign.
    drawn.fill(kNotDrawn);
}

void HistoryGridView::SetWindow(const Window& values)
{
    Window signs;
    // Only the sign selects a picture, so 5 and 1 compare as equal. kKept is passed through
    // unchanged to be skipped below.
    for (size_t cell = 0; cell < values.size(); ++cell)
        signs[cell] = values[cell] == kKept ? kKept : int8_t(values[cell] > 0 ? 1 : values[cell] < 0 ? -1 : 0);
    if (signs == drawn)
        return;
    for (size_t cell = 0; cell < signs.size(); ++cell)
        if (signs[cell] != kKept && signs[cell] != drawn[cell])
            SetCell(int32_t(cell / size_t(HistoryData::kColumns)), int32_t(cell % size_t(HistoryData::kColumns)), int8_t(values[cell]));
}

void HistoryGridView::SetCell(int32_t area, int32_t column, int8_t value)
{
    if (area < 0 || area >= int32_t(kAreaCount) || column < 0 || column >= HistoryData::kColumns)
        return;
    const size_t cell = size_t(area) * HistoryData::kColumns + size_t(column);
    const int8_t sign = int8_t(value > 0 ? 1 : value < 0 ? -1 : 0);
    // A window shown again redraws nothing: a sprite set anew would rebuild the cell's graphic.
    if (drawn[cell] == sign)
        return;
    KolviEngine::UI::Image* image = cells[cell].Get();
    if (!image)
        return;
    if (sign == 0)
    {
        GameCore::SetActiveIfDifferent(image->get_gameObject().Get(), false);
        // Recorded only once the cell has really changed; the early returns for a missing image or
        // picture leave the old entry, so the next call tries again.
        drawn[cell] = sign;
        return;
    }
    GameCore::SetActiveIfDifferent(image->get_gameObject().Get(), true);
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    const int32_t picture = sign > 0 ? 0 : 1;
    // Without its picture the cell stays undrawn, so a later show sets it.
    if (!resources || picture >= resources->historySprites->Count())
        return;
    KolviEngine::Sprite* sprite = (*resources->historySprites)[picture].Get();
    if (image->get_sprite().Get() != sprite)
        image->set_sprite(sprite);
    drawn[cell] = sign;
}
} // namespace BankerAreas
