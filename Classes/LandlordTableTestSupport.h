#pragma once
// Tests only: the landlord table in the player against its demo round
// (Game/Games/Landlord/Testing/demo_round.json): the table's phase as its panels show it, the own
// hand's cards on the screen, and the checks of the dealt hand, of the seats after the own pair,
// of the pairs before all three seats and of the result's countdown.
// Main thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Classes/FingerRoadTestSupport.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/CallPanel.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/PlayControlPanel.h"
#include "Game/Games/Landlord/ReadyChoicePanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Host/UIKit/Geometry.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/ScriptTypes.h"

namespace landlordtabletest
{
// The own hand the demo deals.
constexpr size_t kLandlordHand = 17;
// The pair the own lead plays: the demo server takes the play only with these, in this order.
constexpr uint8_t kLandlordTapped[] = {0x05, 0x15};
// The player the demo round seats at chair 2, the seat after the guest's.
constexpr const char* kLandlordThirdName = "Player03";

// The table's phase: waiting for the deal, dealing, the own call (its answer buttons shown), the
// own turn (its area shown), the turn of the chair that plays after the own (own chair - 1, shown
// in the previous seat's area), the turn of the one after it (the next seat's area), the result.
inline std::string LandlordPhase()
{
    using namespace Landlord;
    const sr::Ref<CardAreaPanel> cards = KolviEngine::Object::FindObjectOfType<CardAreaPanel>();
    const sr::Ref<PlayControlPanel> controls = KolviEngine::Object::FindObjectOfType<PlayControlPanel>();
    if (!cards || !controls || !controls->OwnArea || !controls->PreviousArea)
        return "";
    if (const sr::Ref<ResultPanel> result = KolviEngine::Object::FindObjectOfType<ResultPanel>(); result && result->IsShown())
        return "Result";
    if (const sr::Ref<LandlordCallPanel> call = KolviEngine::Object::FindObjectOfType<LandlordCallPanel>();
        call && call->AnswerButtonA && call->AnswerButtonA->get_transform()->get_parent()->get_gameObject()->get_activeInHierarchy())
        return "Call";
    if (controls->PreviousArea->get_gameObject()->get_activeSelf())
        return "Played";
    if (controls->OwnArea->get_gameObject()->get_activeSelf())
        return "Turn";
    if (controls->NextArea && controls->NextArea->get_gameObject()->get_activeSelf())
        return "Next";
    return cards->HandViews->Count() > 0 ? "Dealing" : "Waiting";
}

inline Landlord::CardView* LandlordHandView(uint8_t card)
{
    const sr::Ref<Landlord::CardAreaPanel> cards = KolviEngine::Object::FindObjectOfType<Landlord::CardAreaPanel>();
    for (int32_t i = 0; cards && i < cards->HandViews->Count(); ++i)
        if (Landlord::CardView* view = (*cards->HandViews)[i].Get(); view && view->Data && view->Data->Card == card)
            return view;
    return nullptr;
}

// The hand card's visible strip in the window's points (720 x 405, y down): every hand card's
// clone has the same name, so a path finds only the first, and the card's own rectangle gives its
// point on the overlay canvas (pixels, y up); the next card covers its centre, so the strip lies
// 28 canvas units, 14 points, to the left.
inline std::optional<uikit::Point> LandlordCardStrip(uint8_t card)
{
    Landlord::CardView* view = LandlordHandView(card);
    const sr::Ref<KolviEngine::RectTransform> rect = view ? sr::As<KolviEngine::RectTransform>(view->get_transform().Get()) : nullptr;
    const double width = KolviEngine::Screen::get_width(), height = KolviEngine::Screen::get_height();
    if (!rect || width <= 0 || height <= 0)
        return std::nullopt;
    const KolviEngine::Rect local = rect->get_rect();
    const KolviEngine::Vector3 centre = rect->TransformPoint(local.x + local.width / 2, local.y + local.height / 2, 0);
    return uikit::Point{centre.x * 720.0 / width - 14, 405.0 - centre.y * 405.0 / height};
}

// The dealt hand as the table shows it: every card once, high to low.
inline std::string CheckLandlordHand()
{
    const sr::Ref<Landlord::CardAreaPanel> cards = KolviEngine::Object::FindObjectOfType<Landlord::CardAreaPanel>();
    const std::vector<uint8_t> shown = cards->HandCards();
    if (shown.size() != kLandlordHand)
        return "the own hand shows " + std::to_string(shown.size()) + " cards";
    for (size_t i = 1; i < shown.size(); ++i)
        if (Landlord::CardLogic::RanksBelow(shown[i - 1], shown[i]))
            return "the own hand is not sorted high to low at card " + std::to_string(i);
    return "";
}

// The raised cards and the selection: the two fives and nothing else.
inline std::string CheckLandlordSelection()
{
    const sr::Ref<Landlord::CardAreaPanel> cards = KolviEngine::Object::FindObjectOfType<Landlord::CardAreaPanel>();
    std::vector<uint8_t> raised;
    for (int32_t i = 0; i < cards->HandViews->Count(); ++i)
        if ((*cards->HandViews)[i]->IsSelected())
            raised.push_back(uint8_t((*cards->HandViews)[i]->Data->Card));
    std::sort(raised.begin(), raised.end());
    if (raised != std::vector<uint8_t>(std::begin(kLandlordTapped), std::end(kLandlordTapped)))
        return "the taps raised " + std::to_string(raised.size()) + " cards, not the two fives";
    if (Landlord::CardLogic::get_Instance().SelectedCount() != 2)
        return "the selection holds " + std::to_string(Landlord::CardLogic::get_Instance().SelectedCount()) + " cards";
    return "";
}

// The played cards lying in the view seat's slots, under its container.
inline int32_t LandlordPlacedCards(Landlord::SeatFiguresPanel& figures, int32_t seat)
{
    KolviEngine::Transform* slot = figures.PlayedSlots(seat)[0].Get();
    const sr::Ref<KolviEngine::Transform> container = slot ? slot->get_parent() : nullptr;
    int32_t placed = 0;
    for (int32_t i = 0; container && i < container->get_childCount(); ++i)
        if (const sr::Ref<KolviEngine::Transform> child = container->GetChild(i);
            GameCore::Utf8(child->get_name().Get()) == Landlord::SeatFiguresPanel::kPlayedCardName &&
            child->get_gameObject()->get_activeInHierarchy())
            ++placed;
    return placed;
}

// After the own pair: one figure at each of the three seated players' seats (the third sat down
// by the round, his seat named by him), and the pair lying in the own seat's slots, as two played
// cards under its container.
inline std::string CheckLandlordFigures()
{
    using Landlord::SeatFiguresPanel;
    const sr::Ref<SeatFiguresPanel> figures = KolviEngine::Object::FindObjectOfType<SeatFiguresPanel>();
    if (!figures)
        return "no seat figures";
    const auto shown = [](const sr::Ref<KolviEngine::Transform>& figure) { return figure && figure->get_gameObject()->get_activeInHierarchy(); };
    if (shown(figures->OwnFigureA) == shown(figures->OwnFigureB))
        return "the own seat does not show one figure";
    if (shown(figures->Seat0FigureA) == shown(figures->Seat0FigureB))
        return "the other player's seat does not show one figure";
    if (shown(figures->Seat1FigureA) == shown(figures->Seat1FigureB))
        return "the third player's seat does not show one figure";
    const sr::Ref<Landlord::SeatInfoPanel> seats = KolviEngine::Object::FindObjectOfType<Landlord::SeatInfoPanel>();
    const std::string thirdName = seats && seats->Seat1Name ? GameCore::Utf8(seats->Seat1Name->get_text().Get()) : "";
    if (thirdName != kLandlordThirdName)
        return "the third player's seat is named \"" + thirdName + "\"";
    if (const int32_t placed = LandlordPlacedCards(*figures, 2); placed != 2)
        return "the own seat's slots hold " + std::to_string(placed) + " played cards, not the pair";
    return "";
}

// Once both other chairs have played after the own: a pair before each of the three seats.
inline std::string CheckLandlordPlayedAtEverySeat()
{
    const sr::Ref<Landlord::SeatFiguresPanel> figures = KolviEngine::Object::FindObjectOfType<Landlord::SeatFiguresPanel>();
    if (!figures)
        return "no seat figures";
    for (int32_t seat = 0; seat < 3; ++seat)
        if (const int32_t placed = LandlordPlacedCards(*figures, seat); placed != 2)
            return "view seat " + std::to_string(seat) + "'s slots hold " + std::to_string(placed) + " played cards, not a pair";
    return "";
}

// The result a second in: the own row named by the own player, the countdown's units digit alone
// (9), the fill at 0.9; the ready panel waits hidden until the result closes.
inline std::string CheckLandlordResultCountdown()
{
    const sr::Ref<Landlord::ResultPanel> result = KolviEngine::Object::FindObjectOfType<Landlord::ResultPanel>();
    if (!result || !result->CountdownTens || !result->CountdownUnits || !result->CountdownFill)
        return "no result countdown";
    if (result->CountdownTens->get_gameObject()->get_activeSelf())
        return "the countdown's tens digit shows below 10";
    if (std::abs(result->CountdownFill->get_fillAmount() - 0.9f) > 1e-4f)
        return "the countdown's fill is " + std::to_string(result->CountdownFill->get_fillAmount()) + ", not 0.9";
    // Each row is named by its chair's player, as the seats name them.
    const sr::Ref<Landlord::GameController> controller = Landlord::GameController::Instance();
    const std::string own = GameCore::Utf8(controller->GetNameByUserId(controller->GetChairUserId(0)).Get());
    const std::string shown = result->Own.Name ? GameCore::Utf8(result->Own.Name->get_text().Get()) : "";
    if (own.empty() || shown != own)
        return "the own row is named \"" + shown + "\", not \"" + own + "\"";
    const sr::Ref<Landlord::ReadyChoicePanel> ready = KolviEngine::Object::FindObjectOfType<Landlord::ReadyChoicePanel>();
    if (!ready || ready->ReadyButton->get_activeSelf() || ready->ClockObject->get_activeSelf())
        return "the ready buttons or clock show over the result";
    return "";
}
} // namespace landlordtabletest
