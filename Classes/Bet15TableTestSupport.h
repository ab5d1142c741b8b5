#pragma once
// Tests only: the Bet15 table's phase as its state holds it once the scene controller is up, and
// the player's taps through its demo round (Game/Games/Bet15/Testing/demo_round.json): the first
// chip (highlighted before any pick) on area 0, the second chip on area 4, then the banker seat's
// application, each a tap on the table's button, whose stored click call names the round logic's
// method.
#include <cstdint>
#include <string>

#include "Game/Games/Bet15/Bet15SceneController.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "ScriptAPI/ScriptTypes.h"

namespace bet15tabletest
{
// "Phase0" free, "Phase1" betting, "Phase2" the result show, "Phase3" revealed; "" before the
// scene controller woke.
inline std::string Bet15Phase()
{
    if (!KolviEngine::Object::FindObjectOfType<Bet15::Scene::Bet15Scene>())
        return "";
    return "Phase" + std::to_string(Bet15::Bet15State::get_Instance().phase);
}

// The frame of the betting phase by which the bets' answers are in.
constexpr int64_t kBet15AnsweredFrame = 150;
constexpr int64_t kBet15LastTapFrame = 90;

// The widget the player taps on that frame of the betting phase, if any: the first chip
// (highlighted before any pick) on area 0, the second chip on area 4, then the banker application.
inline const char* Bet15TapDue(int64_t framesIn)
{
    switch (framesIn)
    {
    case 30: return "Bet15Table/TableView/Area0";
    case 50: return "Bet15Table/TableView/BetPanel/Chip1";
    case 70: return "Bet15Table/TableView/Area4";
    case kBet15LastTapFrame: return "Bet15Table/TableView/Apply";
    default: return nullptr;
    }
}

// The betting phase's bets, then their answers in the state: the own 1000 on area 0 and 5000 on
// area 4, the guest first in the banker queue; "" or what was not answered.
inline std::string Bet15Bets(TouchDriver& fingers, int64_t framesIn)
{
    if (const char* widget = Bet15TapDue(framesIn))
    {
        const std::optional<uikit::Point> centre = fingers.WidgetCentre(widget);
        if (!centre)
            return std::string("no ") + widget + " on the screen";
        fingers.Tap(*centre);
        return "";
    }
    if (framesIn != kBet15AnsweredFrame)
        return "";
    const Bet15::Bet15State& state = Bet15::Bet15State::get_Instance();
    if (state.myBets[0] != 1000 || state.myBets[4] != 5000)
        return "the own bets are " + std::to_string(state.myBets[0]) + " on area 0 and " + std::to_string(state.myBets[4]) + " on area 4";
    if (state.bankerQueue[0] != 0)
        return "the banker queue starts with chair " + std::to_string(state.bankerQueue[0]);
    return "";
}
} // namespace bet15tabletest
