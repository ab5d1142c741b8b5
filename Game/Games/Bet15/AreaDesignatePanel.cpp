/*
 * Takes the player's choice of an area from the scene's controls to the game server. SetSelected
 * only stores the number; SendSelected checks it and hands it with the own chair to the
 * GameController. Sending does not clear the choice, which stays until Reset(false) or another
 * SetSelected. Awake publishes the panel as the instance and OnDestroy withdraws it.
 */
#include "Game/Games/Bet15/AreaDesignatePanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Records.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Bet15
{
namespace
{
constexpr const char* kDesignateTag = "AreaDesignatePanel";
} // namespace

KV_REFLECT(AreaDesignatePanel, "Kolvi.Game.Bet15", "AreaDesignatePanel", GameCore::kGameAssembly)
{
    KV_F(selected);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(SetSelected);
    KV_M(Reset);
    KV_M(SendSelected);
    KV_M(ShowChild);
    KV_M(HideChild);
}

void AreaDesignatePanel::OnDestroy()
{
    // A panel that woke later may have taken the instance over, and the destruction of the earlier
    // one must not clear it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void AreaDesignatePanel::Reset(bool keep)
{
    if (!keep)
        selected = kNothingChosen;
}

void AreaDesignatePanel::SendSelected()
{
    // Tested before the range, because -1 would fail that check too and leave a log line where the
    // player should get the tip.
    if (selected == kNothingChosen)
    {
        GameHall::TipPanel::Show(sr::String::New(kNothingChosenTip).Get(), false, true, false, kTipSeconds);
        return;
    }
    // The scene's controls choose 0 to 14; anything else would name no area at the server.
    if (selected < 0 || size_t(selected) >= kAreaCount)
    {
        GameCore::LogWithStack("area " + std::to_string(selected) + " is no area of the table, not sent", kDesignateTag);
        return;
    }
    GameCore::LogWithStack("designated area " + std::to_string(selected), kDesignateTag);
    // Only 0 to 14 reach this line, so the narrowing to one byte loses nothing.
    GameController::get_Instance()->Send(kDesignateSubId, Bet15ChairValueRequest{OwnChair(), uint8_t(selected)});
}

bool AreaDesignatePanel::HasDispatcher() { return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance() != nullptr; }

void AreaDesignatePanel::SetChildActive(bool active)
{
    const sr::Ref<KolviEngine::Transform> child = get_transform()->FindChild(sr::Autorelease(sr::String::FromUtf8(kChildName)));
    if (!child)
    {
        GameCore::Log(std::string("no ") + kChildName + " under the panel", kDesignateTag);
        return;
    }
    child->get_gameObject()->SetActive(active);
}
} // namespace Bet15
