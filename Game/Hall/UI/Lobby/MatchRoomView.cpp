/*
 * Drives the match room panel from the lobby's selection, the settings store and the room server's
 * events. Enabling the view reads the room and start from HallView, restores the sign-up from the
 * store, fills the texts and then listens; disabling it stops the countdown and the listening. A
 * click on the button only sends a request and locks the button: the signed-up state changes when
 * the result event arrives, which also unlocks it. Count updates keep the open flag that later
 * decides whether a room-open notice takes the player in.
 */
#include "Game/Hall/UI/Lobby/MatchRoomView.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::UI
{
using GameCore::EventId;

namespace
{
// The result is cut at 159 bytes, and the formats are UTF-8, where one Chinese character takes
// three. Arguments go through C varargs, so they must match the format exactly: callers pass
// c_str() for strings and cast 64-bit values to int.
template<class... Args>
std::string MatchFormat(const char* format, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A text the prefab lacks is a null reference and is skipped here and in ShowMatchText, so the
// view works with the children it finds.
void SetMatchText(const sr::Ref<KolviEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(sr::String::FromUtf8(value).Get());
}

void ShowMatchText(const sr::Ref<KolviEngine::UI::Text>& text, bool shown)
{
    if (text)
        text->get_gameObject()->SetActive(shown);
}

void MatchTip(const std::string& text)
{
    GameHall::TipPanel::Show(sr::String::FromUtf8(text).Get(), false, true, false, MatchRoomView::kTipSeconds);
}

// Gives null for a missing parent, a missing child or a child without a Text, so lookups can be
// chained without checks in between.
sr::Ref<KolviEngine::UI::Text> MatchTextAt(KolviEngine::Transform* parent, const char* name)
{
    const sr::Ref<KolviEngine::Transform> found = parent ? parent->Find(sr::String::FromUtf8(name).Get()) : nullptr;
    return found ? found->GetComponent<KolviEngine::UI::Text>() : nullptr;
}

// The players a match needs (the room value the rule queries send as the required count).
int32_t RequiredPlayers(GameCore::IRoomInfo& room)
{
    return room.get_Number7();
}

// Without a logged-in user the id is 0, and the sign-up key is then built with that 0.
int32_t MatchUserId()
{
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    const sr::Ref<GameCore::IUserInfo> user = current ? current->get_UserData() : nullptr;
    return user ? user->get_UserId() : 0;
}

// The first 32-bit value of a nested record handed on as its bytes (little-endian), or none.
bool FirstRecordValue(const std::vector<int64_t>& bytes, int32_t& value)
{
    // Too few bytes leave the caller's value alone; OnSignUpResult starts from 0, which matches
    // none of its cases.
    if (bytes.size() < 4)
        return false;
    uint32_t word = 0;
    // Each element carries one byte, and the mask drops anything above it: {4, 0, 0, 0} gives 4,
    // and four times 255 gives -1.
    for (size_t i = 0; i < 4; ++i)
        word |= uint32_t(bytes[i] & 0xff) << (8 * i);
    value = int32_t(word);
    return true;
}
} // namespace

KV_REFLECT(MatchRoomView, kUiNamespace, "MatchRoomView", GameCore::kGameAssembly)
{
    KV_F(valueA);
    KV_F(valueB);
    KV_F(valueC);
    KV_F(valueD);
    KV_F(countText);
    KV_F(missingText);
    KV_F(startText);
    KV_F(countdownText);
    KV_F(signUpButton);
    KV_F(signUpLabel);
    KV_F(room);
    KV_F(scheduled);
    KV_F(signedUp);
    KV_F(open);
    KV_F(start);
    b.Trace(&MatchRoomView::prizeTexts);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ToggleSignUp);
    // Fill and OnDisable start and stop this method through the string kTickMethod, so the two
    // names must stay the same.
    KV_M(CountdownTick);
    KV_M(OnSignUpResult);
    KV_M(OnCountUpdate);
    KV_M(OnGameStart);
    KV_M(OnRoomState);
    KV_M(OnRoomOpen);
}

// User, game and room are all part of the key, so accounts on one device do not share sign-ups:
// user 77, game 3, room 12 gives "match_77_3_12". Changing the form would orphan sign-ups already
// stored.
std::u16string MatchRoomView::SignUpKey(int32_t userId, int32_t gameId, int32_t roomId)
{
    return sr::Utf8ToUtf16("match_" + std::to_string(userId) + "_" + std::to_string(gameId) + "_" + std::to_string(roomId));
}

// This text is both shown and stored, so its form must remain one that ParseStart reads back to
// the same second.
std::string MatchRoomView::FormatStart(int64_t wallSeconds)
{
    return HallClocks::WallDate(wallSeconds).Format();
}

int64_t MatchRoomView::ParseStart(const std::string& text)
{
    LocalDateTime time;
    char rest = 0;
    // The final %c matches only if something follows the seconds. A count of 6 thus means all six
    // numbers and nothing after them: "2024-05-01 20:00" gives 5, and a trailing letter or space
    // gives 7.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &time.Year, &time.Month, &time.Day, &time.Hour,
                    &time.Minute, &time.Second, &rest) != 6)
        return 0;
    // The scan accepts a minus sign as part of a number, so the lower bounds are needed as well as
    // the upper ones.
    if (time.Year < 1 || time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > 31 || time.Hour > 23 ||
        time.Minute > 59 || time.Second > 59 || time.Hour < 0 || time.Minute < 0 || time.Second < 0)
        return 0;
    return HallClocks::WallSeconds(time);
}

// A place beyond a list's end counts as amount 0 or as the second unit. Amounts {100, 50} with
// units {1} give 100 in the first unit, then 50 and 0 in the second.
std::string MatchRoomView::PrizeText(const std::vector<int32_t>& amounts, const std::vector<int32_t>& units, size_t index)
{
    const int32_t amount = index < amounts.size() ? amounts[index] : 0;
    const bool firstUnit = index < units.size() && units[index] != 0;
    return std::to_string(amount) + (firstUnit ? kFirstUnit : kSecondUnit);
}

// Whole days are dropped: 90061 seconds are 25 hours, 1 minute and 1 second, shown as 01:01:01.
// The value must not be negative; CountdownTick calls this only before the start.
std::string MatchRoomView::CountdownText(int64_t secondsLeft)
{
    return MatchFormat(kCountdownFormat, int(secondsLeft / 3600 % 24), int(secondsLeft / 60 % 60), int(secondsLeft % 60));
}

void MatchRoomView::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> prizes = own->Find(sr::String::FromUtf8(MatchRoomNames::kPrizeGroup).Get());
    for (size_t i = 0; i < prizeTexts.size(); ++i)
        prizeTexts[i] = MatchTextAt(prizes.Get(), MatchRoomNames::kPrizeTexts[i]);
    valueA = MatchTextAt(prizes.Get(), MatchRoomNames::kValueAText);
    const sr::Ref<KolviEngine::Transform> values = own->Find(sr::String::FromUtf8(MatchRoomNames::kValueGroup).Get());
    valueB = MatchTextAt(values.Get(), MatchRoomNames::kValueTexts[0]);
    valueC = MatchTextAt(values.Get(), MatchRoomNames::kValueTexts[1]);
    valueD = MatchTextAt(values.Get(), MatchRoomNames::kValueTexts[2]);
    countText = MatchTextAt(own, MatchRoomNames::kCountText);
    missingText = MatchTextAt(own, MatchRoomNames::kMissingText);
    startText = MatchTextAt(own, MatchRoomNames::kStartText);
    countdownText = MatchTextAt(own, MatchRoomNames::kCountdownText);
    if (const sr::Ref<KolviEngine::Transform> button = own->Find(sr::String::FromUtf8(MatchRoomNames::kSignUpButton).Get()))
    {
        signUpButton = button->GetComponent<KolviEngine::UI::Button>();
        signUpLabel = MatchTextAt(button.Get(), MatchRoomNames::kSignUpLabel);
    }
    // Bound here and not in OnEnable, so showing the view again does not add a second listener and
    // send two requests for one click.
    if (signUpButton)
        signUpButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&MatchRoomView::ToggleSignUp>(this).Get());
}

// Reads the current user and the room at the time of the call, so the room must be set before the
// key is used.
std::u16string MatchRoomView::OwnSignUpKey() const
{
    return SignUpKey(MatchUserId(), room ? room->get_GameId() : 0, room ? room->get_RoomId() : 0);
}

void MatchRoomView::OnEnable()
{
    const sr::Ref<HallView> hall = HallView::get_Instance();
    room = hall ? hall->get_SelectedRoom() : nullptr;
    start = hall ? hall->get_MatchStart() : 0;
    scheduled = room && RoomKindTest::HasBit23(RoomWire::KindWord(*room));
    // The key depends on the room taken above. The stored text is the start signed up for, so a
    // sign-up for yesterday's match does not count for today's in the same room.
    const std::u16string stored = GamePlatform::SettingsStore::GetInstance().GetStringOrEmpty(OwnSignUpKey());
    // Only a sign-up for this very start counts; an empty text leaves the state as it was.
    if (!stored.empty())
        signedUp = ParseStart(sr::Utf16ToUtf8(stored)) == start;
    // Comes after the room, start, scheduled and signedUp fields are set, since it reads them all.
    Fill();
    GameCore::AddSceneListeners([this](auto visit) { VisitListeners(visit); });
}

// Stops the tick so a hidden view neither updates its countdown nor shows tips, and takes back the
// listeners that OnEnable added.
void MatchRoomView::OnDisable()
{
    CancelInvoke(sr::String::FromUtf8(kTickMethod).Get());
    GameCore::RemoveSceneListeners([this](auto visit) { VisitListeners(visit); });
}

// Adding and removing both walk this one list, so an event entered here is also removed again.
template<class Visit>
void MatchRoomView::VisitListeners(Visit visit)
{
    visit(EventId::RoomObject, GameCore::EventCallback::Bind<&MatchRoomView::OnSignUpResult>(this));
    visit(EventId::RoomFlagValue, GameCore::EventCallback::Bind<&MatchRoomView::OnCountUpdate>(this));
    visit(EventId::RoomRecords, GameCore::EventCallback::Bind<&MatchRoomView::OnGameStart>(this));
    visit(EventId::RoomUserValues, GameCore::EventCallback::Bind<&MatchRoomView::OnRoomState>(this));
    visit(EventId::RoomNoticeC, GameCore::EventCallback::Bind<&MatchRoomView::OnRoomOpen>(this));
}

void MatchRoomView::RefreshLabel()
{
    SetMatchText(signUpLabel, signedUp ? kCancelLabelText : kSignUpLabelText);
}

void MatchRoomView::ShowCount(int32_t count)
{
    SetMatchText(countText, MatchFormat(kCountFormat, count));
    // With 10 players required and 7 signed up it shows 3. A scheduled match starts by the clock,
    // so there the missing count is neither written nor shown.
    if (!scheduled)
        SetMatchText(missingText, MatchFormat(kMissingFormat, (room ? RequiredPlayers(*room) : 0) - count));
    ShowMatchText(missingText, !scheduled);
}

void MatchRoomView::Fill()
{
    RefreshLabel();
    GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
    // The two lists run in parallel: the same index in both is one place's prize.
    const std::vector<int32_t> amounts = store.GetIntArray(RoomView::kSettingListKeys[0]);
    const std::vector<int32_t> units = store.GetIntArray(RoomView::kSettingListKeys[1]);
    for (size_t i = 0; i < prizeTexts.size(); ++i)
        SetMatchText(prizeTexts[i], PrizeText(amounts, units, i));
    // The stored order is not the shown one: the first value is the sign-up count, the second to
    // fourth go to B to D, and the fifth goes to A.
    int32_t settings[5];
    for (int i = 0; i < 5; ++i)
        settings[i] = store.GetIntOrZero(RoomView::kSettingKeys[i]);
    SetMatchText(valueA, std::to_string(settings[4]));
    SetMatchText(valueB, std::to_string(settings[1]));
    SetMatchText(valueC, std::to_string(settings[2]));
    SetMatchText(valueD, std::to_string(settings[3]));
    ShowCount(settings[0]);
    if (scheduled)
        SetMatchText(startText, MatchFormat(kStartFormat, FormatStart(start).c_str()));
    ShowMatchText(startText, scheduled);
    ShowMatchText(countdownText, scheduled);
    // Any earlier repetition is cancelled first, so filling the view again does not leave two
    // ticks running, and a room without a schedule has none.
    CancelInvoke(sr::String::FromUtf8(kTickMethod).Get());
    if (scheduled)
        InvokeRepeating(sr::String::FromUtf8(kTickMethod).Get(), kFirstTickSeconds, kTickSeconds);
}

// Sends the request that fits the current state but does not change it; only the server's result
// does. The button stays locked until then, so a second click cannot send another request in
// between.
void MatchRoomView::ToggleSignUp()
{
    if (const sr::Ref<RoomClient> client = RoomClient::get_Instance())
    {
        if (signedUp)
            client->CancelMatchSignUp();
        else
            client->SignUpMatch();
    }
    if (signUpButton)
        signUpButton->set_interactable(false);
}

void MatchRoomView::CountdownTick()
{
    // The time left is taken from the clock on each tick and not counted down, so late or skipped
    // ticks do not add up to an error.
    const int64_t now = HallClocks::LocalWallSeconds();
    if (now >= start)
    {
        MatchTip(kStartedTip);
        return;
    }
    SetMatchText(countdownText, CountdownText(start - now));
}

// Static, because the message box calls it later as a plain function; it needs nothing from the
// view.
void MatchRoomView::ReturnHome()
{
    if (const sr::Ref<HallView> hall = HallView::get_Instance())
        hall->ShowHome();
}

// Results 1 to 3 settle the signed-up state, and 4 to 8 are refusals that leave it alone. Any
// other code shows no tip, but the button is unlocked and the label refreshed all the same.
void MatchRoomView::OnSignUpResult(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<TableNoticeAEvent> result = sr::Cast<TableNoticeAEvent>(event);
    if (!result)
        return;
    int32_t code = 0;
    FirstRecordValue(result->Values, code);
    std::string text;
    GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
    switch (code)
    {
    case 1:
        if (scheduled)
        {
            // Stores the start itself and not a mere flag, which lets OnEnable tell this match
            // from a later one in the same room.
            store.SetString(OwnSignUpKey(), sr::Utf8ToUtf16(FormatStart(start)));
            text = MatchFormat(kSignedUpAtFormat, FormatStart(start).c_str());
        }
        else
        {
            text = kSignedUpTip;
        }
        signedUp = true;
        break;
    case 2:
        // Overwrites the stored start with an empty text, which OnEnable does not take for a
        // sign-up.
        if (scheduled)
            store.SetString(OwnSignUpKey(), u"");
        text = kCancelledTip;
        signedUp = false;
        break;
    case 3:
        text = kAlreadySignedUpTip;
        signedUp = true;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    // Code 4 is index 0 and code 8 is index 4, so the cases listed here must match the length of
    // kRefusedTips.
    case 8: text = kRefusedTips[code - 4]; break;
    default: break;
    }
    if (!text.empty())
        MatchTip(text);
    if (signUpButton)
        signUpButton->set_interactable(true);
    RefreshLabel();
}

void MatchRoomView::OnCountUpdate(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<TableNoticeDEvent> update = sr::Cast<TableNoticeDEvent>(event);
    if (!update || update->Values.empty())
        return;
    ShowCount(int32_t(update->Values[0]));
    // Kept for OnRoomOpen, which lets the player in only if the latest update had this flag set.
    open = update->Flag;
}

void MatchRoomView::OnGameStart(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<TableSnapshotEvent> started = sr::Cast<TableSnapshotEvent>(event);
    // Snapshots without the flag are not a start and are ignored.
    if (!started || !started->Flag)
        return;
    GameCore::Log("match game start", kLogTag);
    if (const sr::Ref<AppRoot> app = AppRoot::get_Instance())
        app->EnterGame();
}

void MatchRoomView::OnRoomState(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<TableNoticeEEvent> state = sr::Cast<TableNoticeEEvent>(event);
    // Only -1 in the third value means that the room has closed. The size is tested first, so a
    // shorter list is never read past its end.
    if (!state || state->Values.size() < 3 || state->Values[2] != -1)
        return;
    MessageBox::ShowShared(sr::String::FromUtf8(kRoomClosedText).Get(), &MatchRoomView::ReturnHome, nullptr, true);
}

void MatchRoomView::OnRoomOpen(sr::Ref<GameCore::GameEvent> event)
{
    // The event serves only as a signal, and its content is not read. A player who has signed up
    // is not taken in here; for them OnGameStart leads into the game.
    if (!sr::Cast<GameCore::RoomNoticeCEvent>(event) || signedUp || !open)
        return;
    GameCore::Log("match room open: entering", kLogTag);
    // The request to enter goes out before the lobby is told to load the room view.
    if (const sr::Ref<RoomClient> client = RoomClient::get_Instance())
        client->RequestEnter();
    if (const sr::Ref<HallView> hall = HallView::get_Instance())
        hall->LoadRoomView();
}
} // namespace GameHall::UI
