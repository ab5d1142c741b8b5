#pragma once
// Least forms of the third fishing table's views and shared values that the controller writes or
// calls, grown by their own parts later: the table data (chair counts), the seat views (bet
// multiples, the last started view), the own cannon (power mode), the table view (mode), the stage
// (background scene), the fish manager (per-kind tables) and the table panel (its camera).
#include <array>
#include <cstdint>

#include "Game/Games/FishingThird/FishRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class FishGameData : public GamePlatform::Singleton<FishGameData>
{
public:
    int32_t ChairCount = 0;
    int32_t HalfChairCount = 0;

private:
    friend class GamePlatform::Singleton<FishGameData>;
    FishGameData() = default;
};

class FishSeatView
{
public:
    static inline int32_t LargestMultiple = 1000;
    // Also the smallest multiple.
    static inline int32_t MultipleStep = 10;
    static inline FishSeatView* LastStarted = nullptr;

    int32_t Multiple() const { return m_Multiple; }
    void RefreshMultiple() { m_Multiple = MultipleStep; }

private:
    int32_t m_Multiple = 0;
};

class Cannon
{
public:
    bool PowerMode = false;
    void ExitPowerMode() { PowerMode = false; }
};

class FishTableView
{
public:
    static inline FishTableView* Instance = nullptr;
    int32_t Mode = 0;
    Cannon* OwnCannon = nullptr;
};

class FishStage
{
public:
    static inline int32_t CurrentScene = 0;
};

class FishManager
{
public:
    static inline std::array<int32_t, kFishKindCount> SpeedTable{};
    static inline std::array<int32_t, kFishKindCount> OddsTable{};
};

class FishTablePanel
{
public:
    static inline FishTablePanel* Instance = nullptr;
    sr::Ref<KolviEngine::Camera> Camera;
};
} // namespace FishingThird
