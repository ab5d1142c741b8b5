#pragma once
// Test support of the area history in the running engine: the grid's forty cells over the
// table's win and loss pictures, started, and histories of a number of full rounds. The history
// tests and the history benchmarks show the same rounds on the same grid.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas::Testing
{
class HistoryGridScene : public BankerSceneTest
{
protected:
    HistoryGridScene()
    {
        HistoryData::StoreInstance(std::make_unique<HistoryData>());
        const sr::Ref<TableResources> resources = Add<TableResources>(NewObject("Resources"));
        resources->historySprites->Add(win);
        resources->historySprites->Add(loss);
        KolviEngine::GameObject* object = NewObject("History");
        for (size_t area = 0; area < kAreaCount; ++area)
            for (int32_t column = 1; column <= HistoryData::kColumns; ++column)
                NewGraphic<KolviEngine::UI::Image>(("Area" + std::to_string(area) + "Cell" + std::to_string(column)).c_str(), object);
        grid = Add<HistoryGridView>(object);
        grid->Start();
    }
    // Rounds 0 to count-1; round r's area a holds (r % 2 ? -1 : 1) on area 0 and r + 1 elsewhere (at most 100).
    static std::array<int8_t, kHistoryLength> Rounds(int32_t count)
    {
        std::array<int8_t, kHistoryLength> bytes{};
        for (int32_t round = 0; round < count; ++round)
            for (size_t area = 0; area < kAreaCount; ++area)
                bytes[size_t(round) * kAreaCount + area] = area == 0 ? int8_t(round % 2 ? -1 : 1) : int8_t(std::min(round + 1, 100));
        return bytes;
    }

    sr::Ref<KolviEngine::Sprite> win = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
    sr::Ref<KolviEngine::Sprite> loss = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
    sr::Ref<HistoryGridView> grid;
};
} // namespace BankerAreas::Testing
