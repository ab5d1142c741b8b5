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
        if (std::all_of(round, round + kAreaCount, [](int8_t value) { return value == 0; }))
            break;
        lastRow = row;
    }
}

void HistoryData::Show()
{
    if (shownRow < 0 || shownRow >= kRows)
        return TableTip::Show(std::string(kNoRounds) + " " + std::to_string(shownRow));
    int32_t row = shownRow;
    for (int32_t column = kColumns - 1; column >= 0 && row >= 0; --column, --row)
        for (int32_t area = 0; area < int32_t(kAreaCount); ++area)
            ShowCell(area, column, history[size_t(row) * kAreaCount + size_t(area)]);
}

void HistoryData::Scroll(int32_t direction)
{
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
}

void HistoryGridView::SetCell(int32_t area, int32_t column, int8_t value)
{
    if (area < 0 || area >= int32_t(kAreaCount) || column < 0 || column >= HistoryData::kColumns)
        return;
    KolviEngine::UI::Image* image = cells[size_t(area) * HistoryData::kColumns + size_t(column)].Get();
    if (!image)
        return;
    if (value == 0)
        return GameCore::SetActiveIfDifferent(image->get_gameObject().Get(), false);
    GameCore::SetActiveIfDifferent(image->get_gameObject().Get(), true);
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    const int32_t picture = value > 0 ? 0 : 1;
    if (resources && picture < resources->historySprites->Count())
        image->set_sprite((*resources->historySprites)[picture].Get());
}
} // namespace BankerAreas
