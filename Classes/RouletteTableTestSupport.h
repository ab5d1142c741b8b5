#pragma once
// Tests only: the roulette table in the player against its demo round
// (Game/Games/Roulette/Testing/demo_round.json): the table's phase as its state holds it, a bet
// area's centre on the screen and the player's two taps in betting (number 17 half a second in,
// black a second in), shared by the table's goldens' run and its recorded round.
// Main thread.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Camera/Camera.h"

namespace roulettetabletest
{
// The areas the player taps once betting runs (number 17 and black), and the demo's other
// player's (red).
constexpr int32_t kRouletteTappedAreas[] = {17, Roulette::kAreaBlack};
constexpr int32_t kRouletteOtherArea = Roulette::kAreaRed;
// The betting frames of the taps, one per tapped area.
constexpr int64_t kRouletteTapEvery = 30;

// "Seated" once the table's own seat holds the player while no ball runs, "Betting" while betting
// runs, "Spin" from the spin to the announcement, "Result" while the marker moves onto the number
// and the winners blink, "Settle" while the chips are collected, racked and paid;
// "Table" before the player sits, "" without the table.
inline std::string RoulettePhase()
{
    const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
    if (!table)
        return "";
    const Roulette::TableSeat* own = table->SeatAt(0);
    if (!own || own->isEmpty)
        return "Table";
    if (table->IsBetting())
        return "Betting";
    if (table->phase == 3 || table->phase == 4)
        return "Spin";
    if (table->phase == 5 || table->phase == 6)
        return "Result";
    if (table->phase >= 7 && table->phase <= 9)
        return "Settle";
    return "Seated";
}

// The area's centre in the window's points.
inline std::optional<uikit::Point> RouletteAreaPoint(int32_t area)
{
    const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
    KolviEngine::Transform* place = table ? table->BetArea(area) : nullptr;
    const sr::Ref<KolviEngine::Camera> camera = KolviEngine::Camera::get_main();
    if (!place || !camera)
        return std::nullopt;
    const KolviEngine::Vector3 at = camera->WorldToScreenPoint(place->get_position());
    const double height = uikit::Screen::Main().Bounds().size.height;
    const double scale = uikit::Screen::Main().Scale();
    return uikit::Point{at.x / scale, height - at.y / scale};
}

// The area the player taps on this frame of betting, if any: half a second in, then a second in,
// counted on the betting state's own clock.
inline std::optional<int32_t> RouletteAreaDue()
{
    const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
    if (!table || !table->IsBetting())
        return std::nullopt;
    const int64_t frame = std::lround(Roulette::BettingState::Instance().elapsed * 60);
    for (size_t i = 0; i < std::size(kRouletteTappedAreas); ++i)
        if (frame == kRouletteTapEvery * int64_t(i + 1))
            return kRouletteTappedAreas[i];
    return std::nullopt;
}
} // namespace roulettetabletest
