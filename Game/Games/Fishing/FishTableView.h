#pragma once
// The table scene's view (in part: the table camera the server points are mapped through, the
// seats by view chair, the fire toggles and the tip that the coins do not cover a shot).
#include <array>
#include <cmath>
#include <cstdint>

#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FireInput.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
template<class Variant>
class FishTableView
{
public:
    static constexpr size_t kSeats = 6;
    static constexpr const char* kNoCoinsTip = "Not enough coins for this cannon";
    static constexpr float kTipSeconds = 3;

    static inline FishTableView* Current = nullptr;

    // The seat at the view chair; none outside the seats.
    SeatClassOf<Variant>* SeatAt(int32_t viewChair)
    {
        return viewChair >= 0 && size_t(viewChair) < kSeats ? seats[size_t(viewChair)].Get() : nullptr;
    }
    // Every refusal without auto fire; in auto fire once in every four seconds of shots.
    void ShowNoCoinsTip()
    {
        if (autoFire)
        {
            const int32_t shots = int32_t(std::ceil(4.0f / FireInputClassOf<Variant>::Instance()->FireInterval));
            const int32_t turn = noCoinsTipCounter % shots;
            noCoinsTipCounter = turn + 1;
            if (turn != 0)
                return;
        }
        GameHall::TipPanel::Show(sr::Autorelease(sr::String::FromUtf8(kNoCoinsTip)), false, true, true, kTipSeconds);
    }

    sr::Ref<KolviEngine::Camera> tableCamera;
    std::array<sr::Ref<SeatClassOf<Variant>>, kSeats> seats;
    bool autoFire = false;
    int32_t noCoinsTipCounter = 10;
};
} // namespace Fishing
