#pragma once
// The four areas' wins and losses of the last rounds: 72 rounds of four signed bytes (above 0
// won, below 0 lost, 0 no entry; a round of four zeros ends the history), ten shown at a time,
// the newest on the right. `HistoryGridView` holds a 4 x 10 grid of images ("Area<a>Cell1" to
// "Area<a>Cell10"), drawn with the win and loss pictures of `TableResources`. Main thread.
#include <array>
#include <cstdint>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace BankerAreas
{
class HistoryData final : public GamePlatform::SimpleSingleton<HistoryData>
{
public:
    static constexpr int32_t kRows = int32_t(kHistoryLength / kAreaCount);
    static constexpr int32_t kColumns = 10;
    static constexpr const char* kNoRounds = "Banker history: no round at row";

    void SetRows(const int8_t* bytes);
    void CountRows();
    // The window ending at the shown row; a shown row outside the history is a tip and draws nothing.
    void Show();
    void Scroll(int32_t direction);
    void ShowCell(int32_t area, int32_t column, int8_t value);

    std::array<int8_t, kHistoryLength> history{};
    int32_t lastRow = -1;
    int32_t shownRow = -1;
};

class HistoryGridView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HistoryGridView, KolviEngine::UserBehaviour)
public:
    void Start();
    // Area 0 to 3, column 0 to 9: the win picture above 0, the loss picture below, hidden at 0.
    void SetCell(int32_t area, int32_t column, int8_t value);
    // Cell area * 10 + column per entry, a history value or kKept (outside the values), which leaves the cell as it is.
    static constexpr int16_t kKept = 0x100;
    using Window = std::array<int16_t, kAreaCount * size_t(HistoryData::kColumns)>;
    void SetWindow(const Window& values);

    sr::Vector<sr::Ref<KolviEngine::UI::Image>> cells =
        sr::Vector<sr::Ref<KolviEngine::UI::Image>>(kAreaCount * size_t(HistoryData::kColumns));

private:
    static constexpr int16_t kNotDrawn = 3;
    // Per cell what it shows: 1 win, -1 loss, 0 hidden, kNotDrawn before its first drawing.
    Window drawn = MakeNotDrawn();
    static constexpr Window MakeNotDrawn()
    {
        Window cellsDrawn{};
        cellsDrawn.fill(kNotDrawn);
        return cellsDrawn;
    }
};

class HistoryPaging
{
public:
    static void Older() { HistoryData::get_Instance().Scroll(-1); }
    static void Newer() { HistoryData::get_Instance().Scroll(1); }
};
} // namespace BankerAreas
