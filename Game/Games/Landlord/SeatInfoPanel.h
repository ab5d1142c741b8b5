#pragma once
// The three players around the table: name, gold and portrait per seat, a mark for an empty or
// hidden seat, the turn marker at the seat whose turn it is and the other seats' chat bubbles
// (a text line or an emoticon for two seconds). In an anonymous room the other seats show a
// placeholder name and no gold.
#include <array>
#include <string>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
// Two lists of four names: the first for sex 0, the second for any other.
struct PlaceholderNames
{
    static const std::array<std::string, 4>& For(uint8_t sex);
};

class SeatInfoPanel final : public PanelBase
{
    KV_CLASS(SeatInfoPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "SeatInfoPanel";
    static constexpr const char* kEmoticonMarker = "[face]";
    static constexpr const char* kEmoticonEnd = "[/face]";
    static constexpr const char* kEmoticonPrefix = "emoticon_";
    static constexpr float kBubbleSeconds = 2.0f;
    static constexpr const char* kStatusPopUp = "PlayerStatusPanel";

    sr::Ref<KolviEngine::UI::Text> OwnName, OwnGold;
    sr::Ref<KolviEngine::GameObject> OwnMarker;
    sr::Ref<KolviEngine::GameObject> Seat0Frame;
    sr::Ref<KolviEngine::UI::Text> Seat0Name, Seat0Gold;
    sr::Ref<KolviEngine::GameObject> Seat0Marker, Seat0Hidden, Seat0Bubble;
    sr::Ref<KolviEngine::UI::Text> Seat0BubbleText;
    sr::Ref<KolviEngine::UI::Image> Seat0BubbleIcon;
    sr::Ref<KolviEngine::GameObject> Seat1Frame;
    sr::Ref<KolviEngine::UI::Text> Seat1Name, Seat1Gold;
    sr::Ref<KolviEngine::GameObject> Seat1Marker, Seat1Hidden, Seat1Bubble;
    sr::Ref<KolviEngine::UI::Text> Seat1BubbleText;
    sr::Ref<KolviEngine::UI::Image> Seat1BubbleIcon;
    sr::Ref<KolviEngine::UI::Image> Seat0Portrait, Seat1Portrait, OwnPortrait;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void RefreshSeat(int32_t chair);
    void ClearSeat(int32_t chair) { SetSeat(chair, nullptr); }
    void SetSeat(int32_t chair, GameCore::IUserInfo* player);
    void ShowTurnMarker(int32_t chair);
    // A tap on a seat's portrait opens the player status pop-up (the sibling named
    // kStatusPopUp) for the player of that seat; an empty seat opens nothing.
    void OpenStatus(int32_t seat);
    void PressOwnPortrait() { OpenStatus(2); }
    void PressSeat0Portrait() { OpenStatus(0); }
    void PressSeat1Portrait() { OpenStatus(1); }
    void HideTurnMarkers();
    // A chat line of the sender; the own seat shows no bubble.
    void ShowChat(int32_t senderId, const std::string& text);
    sr::Enumerator ShowBubble(sr::Ref<KolviEngine::GameObject> bubble);
    // The player's sex byte: his portrait flag (1 one sex, else the other).
    static uint8_t SexOf(GameCore::IUserInfo& player) { return player.get_PortraitFlag() ? 1 : 0; }
};
} // namespace Landlord
