/*
 * Draws the players of one table in three view seats: seat 2 is the local player, seats 0 and 1
 * the other two, and CardLogic::ViewSeat turns a chair number into one of them. Awake looks the
 * child objects up, and from then on notices posted by the table drive the panel: OnNotification
 * turns them into seat refreshes, cleared seats, turn markers and chat bubbles. RefreshSeat
 * fetches the player from GameController and stores the sex in the shared CardLogic before SetSeat
 * builds the portrait name from it, so that order matters. Portrait taps run the other way, from
 * view seat back to chair and user id, and open the status pop-up.
 */
#include "Game/Games/Landlord/SeatInfoPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "ScriptAPI/Core/Services.h"

namespace Landlord
{
namespace
{
constexpr const char* kSeatOwner = "Seat info";
constexpr int32_t kSeatBundle = 0;
// Portrait sprites: the voice prefix of the chair's sex, then the seat's suffix.
constexpr const char* kOwnPortraitSuffix = "_face_left";
// Seat 0 alone takes this suffix; the own seat and seat 1 share the left-facing one.
constexpr const char* kSeat0PortraitSuffix = "_face_right";

// One tag per subscribed notice, since a switch cannot work on the string names themselves.
enum SeatCase
{
    TableNoticeSeat,
    RefreshSeatsSeat,
    SatSeat,
    StoodSeat,
    LeadSeat,
    TurnSeat,
    NewLeadSeat,
    RestoredSeat,
    ChatSeat,
    ResultSeat,
};

// The single list behind both the subscription and the dispatch. A new notice needs an entry here
// and a case in OnNotification; without the entry it is neither subscribed nor recognised.
const std::vector<std::pair<std::string_view, SeatCase>>& SeatCases()
{
    // The keys are views, not copies, so the name constants behind them must live as long as this
    // static list.
    static const std::vector<std::pair<std::string_view, SeatCase>> cases = {
        {Notice::TableDirectNotice, TableNoticeSeat}, {Notice::RefreshSeats, RefreshSeatsSeat},
        {Notice::CoreRelay30A, SatSeat},              {Notice::CoreRelay33A, StoodSeat},
        {Notice::Msg76Relay2, LeadSeat},              {Notice::TurnRelayC, TurnSeat},
        {Notice::PlayRelayC, NewLeadSeat},            {Notice::PlaySceneDone, RestoredSeat},
        {Notice::CoreRelay66, ChatSeat},              {ResultPanel::kResultShown, ResultSeat},
    };
    return cases;
}

// Accepts null, so a child that was not found in the prefab is skipped rather than dereferenced.
void Show(KolviEngine::GameObject* object, bool shown)
{
    if (object)
        object->SetActive(shown);
}

std::string NameOf(GameCore::IUserInfo& player)
{
    return GameCore::Utf8(player.get_NickName().Get());
}

// Searches from the start again after each removal, so a marker that forms when the pieces around
// a removed one join goes too: "[fa[face]ce]" becomes "[face]" and then an empty text. The marker
// must not be empty, because find would match it on every pass and the loop would not end.
void RemoveAll(std::string& text, const std::string& marker)
{
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
        text.erase(at, marker.size());
}
} // namespace

// Both lists are static, so the returned reference stays valid after the call.
const std::array<std::string, 4>& PlaceholderNames::For(uint8_t sex)
{
    static const std::array<std::string, 4> first = {"Guest Lin", "Guest Mei", "Guest Yun", "Guest Xia"};
    static const std::array<std::string, 4> second = {"Guest Tao", "Guest Jun", "Guest Hao", "Guest Bin"};
    return sex == 0 ? first : second;
}

KV_REFLECT(SeatInfoPanel, "Kolvi.Game.Landlord", "SeatInfoPanel", GameCore::kGameAssembly)
{
    KV_F(OwnName);
    KV_F(OwnGold);
    KV_F(OwnMarker);
    KV_F(Seat0Frame);
    KV_F(Seat0Name);
    KV_F(Seat0Gold);
    KV_F(Seat0Marker);
    KV_F(Seat0Hidden);
    KV_F(Seat0Bubble);
    KV_F(Seat0BubbleText);
    KV_F(Seat0BubbleIcon);
    KV_F(Seat1Frame);
    KV_F(Seat1Name);
    KV_F(Seat1Gold);
    KV_F(Seat1Marker);
    KV_F(Seat1Hidden);
    KV_F(Seat1Bubble);
    KV_F(Seat1BubbleText);
    KV_F(Seat1BubbleIcon);
    KV_F(Seat0Portrait);
    KV_F(Seat1Portrait);
    KV_F(OwnPortrait);
    KV_M(Awake);
    KV_M(PressOwnPortrait);
    KV_M(PressSeat0Portrait);
    KV_M(PressSeat1Portrait);
}

// Fills the fields by child name; a slash steps into a child, as in "Seat0Bubble/Text". The names
// must match the prefab exactly. A field can stay null when its child is missing, which is why the
// code that uses these fields checks them.
void SeatInfoPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    using GameCore::FindChildComponentLogged;
    using GameCore::FindChildObjectLogged;
    using KolviEngine::UI::Image;
    using KolviEngine::UI::Text;
    OwnName = FindChildComponentLogged<Text>(root, "OwnName", kSeatOwner);
    OwnGold = FindChildComponentLogged<Text>(root, "OwnGold", kSeatOwner);
    OwnMarker = FindChildObjectLogged(root, "OwnMarker", kSeatOwner);
    Seat0Frame = FindChildObjectLogged(root, "Seat0Frame", kSeatOwner);
    Seat0Name = FindChildComponentLogged<Text>(root, "Seat0Name", kSeatOwner);
    Seat0Gold = FindChildComponentLogged<Text>(root, "Seat0Gold", kSeatOwner);
    Seat0Marker = FindChildObjectLogged(root, "Seat0Marker", kSeatOwner);
    Seat0Hidden = FindChildObjectLogged(root, "Seat0Hidden", kSeatOwner);
    Seat0Bubble = FindChildObjectLogged(root, "Seat0Bubble", kSeatOwner);
    Seat0BubbleText = FindChildComponentLogged<Text>(root, "Seat0Bubble/Text", kSeatOwner);
    Seat0BubbleIcon = FindChildComponentLogged<Image>(root, "Seat0Bubble/Icon", kSeatOwner);
    Seat1Frame = FindChildObjectLogged(root, "Seat1Frame", kSeatOwner);
    Seat1Name = FindChildComponentLogged<Text>(root, "Seat1Name", kSeatOwner);
    Seat1Gold = FindChildComponentLogged<Text>(root, "Seat1Gold", kSeatOwner);
    Seat1Marker = FindChildObjectLogged(root, "Seat1Marker", kSeatOwner);
    Seat1Hidden = FindChildObjectLogged(root, "Seat1Hidden", kSeatOwner);
    Seat1Bubble = FindChildObjectLogged(root, "Seat1Bubble", kSeatOwner);
    Seat1BubbleText = FindChildComponentLogged<Text>(root, "Seat1Bubble/Text", kSeatOwner);
    Seat1BubbleIcon = FindChildComponentLogged<Image>(root, "Seat1Bubble/Icon", kSeatOwner);
    Seat0Portrait = FindChildComponentLogged<Image>(root, "Seat0Portrait", kSeatOwner);
    Seat1Portrait = FindChildComponentLogged<Image>(root, "Seat1Portrait", kSeatOwner);
    OwnPortrait = FindChildComponentLogged<Image>(root, "OwnPortrait", kSeatOwner);
    // The click is bound to the portrait's game object, so the portrait is tested before it is
    // asked for that object.
    if (Seat0Portrait)
        GameCore::BindClick<&SeatInfoPanel::PressSeat0Portrait>(Seat0Portrait->get_gameObject().Get(), this, kSeatOwner);
    if (Seat1Portrait)
        GameCore::BindClick<&SeatInfoPanel::PressSeat1Portrait>(Seat1Portrait->get_gameObject().Get(), this, kSeatOwner);
    if (OwnPortrait)
        GameCore::BindClick<&SeatInfoPanel::PressOwnPortrait>(OwnPortrait->get_gameObject().Get(), this, kSeatOwner);
}

// Takes a view seat, not a chair: 2 for the own portrait, 0 and 1 for the side ones.
void SeatInfoPanel::OpenStatus(int32_t seat)
{
    const CardLogic& logic = CardLogic::get_Instance();
    int32_t chair = -1;
    // ViewSeat maps chair to seat, so the way back is found by trying the chairs. With the own
    // player on chair 1, seat 0 gives chair 2 and seat 1 gives chair 0.
    for (int32_t c = 0; c < int32_t(kChairs); ++c)
        if (logic.ViewSeat(c) == seat)
            chair = c;
    const sr::Ref<GameController> controller = GameController::Instance();
    // The test for a negative chair comes first, so the controller is not asked about chair -1
    // when no chair matched.
    const int32_t userId = chair < 0 || !controller->IsChairOccupied(chair) ? -1 : controller->GetChairUserId(chair);
    // An empty seat has nobody to show.
    if (userId == -1)
        return;
    // The pop-up is looked up at the moment of the tap and under the parent, because it is a
    // sibling of this panel and not one of its children.
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<PlayerStatusPanel> popUp =
        GameCore::FindChildComponentLogged<PlayerStatusPanel>(parent.Get(), kStatusPopUp, kSeatOwner);
    if (popUp)
        popUp->Show(userId);
}

void SeatInfoPanel::GetNotificationNames()
{
    for (const auto& [name, _] : SeatCases())
        NameList.emplace_back(name);
}

// Finds the notice's tag, then reads the payload the case expects. A null payload, or one that
// does not convert to that type, leaves the seats and markers as they are.
void SeatInfoPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found =
        std::find_if(SeatCases().begin(), SeatCases().end(), [name](const auto& entry) { return entry.first == name; });
    if (found == SeatCases().end())
        return;
    const sr::Ref<GameController> controller = GameController::Instance();
    switch (found->second)
    {
    case TableNoticeSeat: break; // nothing to show of it
    case RefreshSeatsSeat:
    {
        // Refreshes occupied chairs and leaves the others untouched; a seat is emptied by the
        // stood notice instead. The smaller of the two sizes bounds the loop, so a flag list
        // longer or shorter than the table cannot lead past either.
        const std::vector<bool> occupied = controller->GetOccupiedFlags();
        for (size_t chair = 0; chair < std::min(occupied.size(), kChairs); ++chair)
            if (occupied[chair])
                RefreshSeat(int32_t(chair));
        break;
    }
    case SatSeat:
        if (auto* seat = argument ? sr::As<GameCore::UserSatEvent>(argument) : nullptr)
        {
            // The event may concern another table of the room, so its table is compared with the
            // own player's. The controller must also know the user already, since RefreshSeat
            // takes the name and gold from there and not from the event.
            const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
            if (me && seat->TableId == me->get_TableId() && controller->GetPlayerByUserId(seat->UserId))
                RefreshSeat(seat->Chair);
        }
        break;
    case StoodSeat:
        if (auto* seat = argument ? sr::As<GameCore::UserStoodEvent>(argument) : nullptr)
        {
            // The same table test, but no lookup of the user: the chair in the event is enough to
            // clear the seat.
            const sr::Ref<GameCore::IUserInfo> me = controller->GetMyPlayer();
            if (me && seat->TableId == me->get_TableId())
                ClearSeat(seat->Chair);
        }
        break;
    case LeadSeat:
        // The next three cases differ in the record they read and in the field that names the
        // chair to mark: Chair, NextChair or First.
        if (const std::optional<LandlordMsg76> lead = RecordNotice::Read<LandlordMsg76>(argument))
            ShowTurnMarker(lead->Chair);
        break;
    case TurnSeat:
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
            ShowTurnMarker(play->NextChair);
        break;
    case NewLeadSeat:
        if (const std::optional<LandlordMsg82> lead = RecordNotice::Read<LandlordMsg82>(argument))
            ShowTurnMarker(lead->First);
        break;
    case RestoredSeat:
        // The record serves as a check of the payload only. The chair comes from CardLogic, which
        // must hold the restored TurnChair before this notice is posted.
        if (RecordNotice::Read<LandlordScene22>(argument))
            ShowTurnMarker(CardLogic::get_Instance().TurnChair);
        break;
    case ChatSeat:
        // The first value is the sender's user id, hence the test for an empty list before it is
        // read. A message without text is passed on as an empty string.
        if (auto* chat = argument ? sr::As<GameHall::RoomChatEvent>(argument) : nullptr; chat && !chat->Values.empty())
            ShowChat(int32_t(chat->Values[0]), chat->Text ? chat->Text->ToUtf8() : std::string());
        break;
    case ResultSeat: HideTurnMarkers(); break;
    }
}

void SeatInfoPanel::RefreshSeat(int32_t chair)
{
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    const sr::Ref<GameCore::IUserInfo> player = GameController::Instance()->GetPlayer(chair);
    // Must come before SetSeat, whose portrait prefix depends on the stored sex. An empty chair
    // keeps the sex stored last.
    if (player)
        CardLogic::get_Instance().Sexes[size_t(chair)] = SexOf(*player);
    SetSeat(chair, player.Get());
}

// Shows a player in the view seat of the chair, or an empty seat when player is null. A chair
// outside the table is ignored.
void SeatInfoPanel::SetSeat(int32_t chair, GameCore::IUserInfo* player)
{
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t seat = logic.ViewSeat(chair);
    const std::string prefix(logic.VoicePrefix(chair));
    const auto portrait = [&](KolviEngine::UI::Image* image, const char* suffix) {
        if (image)
            image->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(prefix + suffix, kSeatBundle).Get());
    };
    // The own seat has no frame and no hidden mark, and it shows the real name and gold even in an
    // anonymous room.
    if (seat == 2)
    {
        GameCore::ShowText(OwnGold.Get(), player ? std::to_string(player->get_Balance()) : std::string());
        GameCore::ShowText(OwnName.Get(), player ? NameOf(*player) : std::string());
        portrait(OwnPortrait.Get(), kOwnPortraitSuffix);
        return;
    }
    const bool first = seat == 0;
    KolviEngine::UI::Text* name = (first ? Seat0Name : Seat1Name).Get();
    KolviEngine::UI::Text* gold = (first ? Seat0Gold : Seat1Gold).Get();
    KolviEngine::GameObject* hidden = (first ? Seat0Hidden : Seat1Hidden).Get();
    // The other branch serves two cases: a player in an anonymous room gets a placeholder name, an
    // empty seat gets none. Both lose the gold and show the hidden mark.
    if (player && !GameController::Instance()->IsAnonymousRoom())
    {
        Show(hidden, false);
        GameCore::ShowText(gold, std::to_string(player->get_Balance()));
        GameCore::ShowText(name, NameOf(*player));
    }
    else
    {
        GameCore::ShowText(gold, std::string());
        // The draw indexes a list of four names, so it has to stay within 0 to 3. It is repeated
        // on each refresh, so the same player's placeholder can change.
        GameCore::ShowText(name, player ? PlaceholderNames::For(SexOf(*player))[size_t(KolviEngine::Random::Range(0, 4))]
                                        : std::string());
        Show(hidden, true);
    }
    portrait((first ? Seat0Portrait : Seat1Portrait).Get(), first ? kSeat0PortraitSuffix : kOwnPortraitSuffix);
    // The frame tells the two cases apart: it stays on for a player hidden by the anonymous room
    // and goes off for an empty seat.
    Show((first ? Seat0Frame : Seat1Frame).Get(), player != nullptr);
}

// Clears the old marker before the range check, so at most one marker is lit and a chair outside
// the table leaves none.
void SeatInfoPanel::ShowTurnMarker(int32_t chair)
{
    HideTurnMarkers();
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2: Show(OwnMarker.Get(), true); break;
    case 0: Show(Seat0Marker.Get(), true); break;
    default: Show(Seat1Marker.Get(), true); break;
    }
}

void SeatInfoPanel::HideTurnMarkers()
{
    Show(Seat1Marker.Get(), false);
    Show(Seat0Marker.Get(), false);
    Show(OwnMarker.Get(), false);
}

void SeatInfoPanel::ShowChat(int32_t senderId, const std::string& text)
{
    std::string shown = text;
    // The opening marker anywhere in the text makes the message an emoticon. What remains without
    // the markers completes the sprite name: "[face]3[/face]" leaves "3" and loads "emoticon_3".
    const bool emoticon = shown.find(kEmoticonMarker) != std::string::npos;
    if (emoticon)
    {
        RemoveAll(shown, kEmoticonMarker);
        RemoveAll(shown, kEmoticonEnd);
    }
    const sr::Ref<GameController> controller = GameController::Instance();
    // The message names a user id, not a chair, so the sender is searched among the seated
    // players.
    int32_t sender = -1;
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
        if (const sr::Ref<GameCore::IUserInfo> player = controller->GetPlayer(chair); player && player->get_UserId() == senderId)
            sender = chair;
    if (sender < 0)
        return; // not at this table
    const int32_t seat = CardLogic::get_Instance().ViewSeat(sender);
    if (seat == 2)
        return;
    const bool first = seat == 0;
    KolviEngine::GameObject* bubble = (first ? Seat0Bubble : Seat1Bubble).Get();
    KolviEngine::UI::Text* line = (first ? Seat0BubbleText : Seat1BubbleText).Get();
    KolviEngine::UI::Image* icon = (first ? Seat0BubbleIcon : Seat1BubbleIcon).Get();
    if (!bubble)
        return;
    // The Ref built from the raw pointer goes into the coroutine and holds the bubble while it
    // waits.
    StartCoroutine(ShowBubble(sr::Ref<KolviEngine::GameObject>(bubble)));
    // Text and icon are both switched for each message, because the seat's previous one may have
    // been of the other kind.
    if (line)
        line->get_gameObject()->SetActive(!emoticon);
    if (icon)
        icon->get_gameObject()->SetActive(emoticon);
    if (emoticon && icon)
        icon->set_sprite(GameCore::ResourceLoader::get_Instance().LoadSprite(kEmoticonPrefix + shown, kSeatBundle).Get());
    else
        GameCore::ShowText(line, text);
}

// The Ref is taken by value so that it lives in the coroutine's frame; a reference to the caller's
// temporary would dangle after the first yield.
sr::Enumerator SeatInfoPanel::ShowBubble(sr::Ref<KolviEngine::GameObject> bubble)
{
    bubble->SetActive(true);
    co_yield sr::New<KolviEngine::WaitForSeconds>(kBubbleSeconds);
    bubble->SetActive(false);
}
} // namespace Landlord
