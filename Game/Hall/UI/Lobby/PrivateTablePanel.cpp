/*
 * Drives a lobby popup that either passes a tapped icon on to the game's rooms or works through
 * two hidden views, one for creating a table and one for joining by code. Awake looks up the
 * widgets, wires them to the panel's operations and subscribes to the hall's answers; the taps
 * then send requests through HallClient. The answers arrive later as events and lead to
 * AppRoot::EnterTable, a second request or a tip. The panel hides itself before an answer comes,
 * so what a later step needs (code, gameId, key, cost) is kept in fields that outlast the closing.
 */
#include "Game/Hall/UI/Lobby/PrivateTablePanel.h"

#include <charconv>
#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameHall::UI
{
using GameCore::EventId;

namespace
{
constexpr const char* kPrivateTableTag = "PrivateTablePanel";
constexpr float kPrivateTableTipSeconds = 3.0f;
constexpr const char16_t* kNoBalanceText = u"房卡不足，无法创建牌桌";
constexpr const char16_t* kShortCodeText = u"请输入六位牌桌号";
constexpr const char16_t* kCreationRefusedText = u"创建牌桌失败";

void PrivateTableTip(sr::String* text)
{
    GameHall::TipPanel::Show(text, false, true, false, kPrivateTableTipSeconds);
}

// Asks Exists before get_Instance, so the dispatcher is fetched just when there is one. Both
// callers treat null as nothing to do, which lets the panel wake or be destroyed without a bus.
GameCore::EventDispatcher* PrivateTableBus()
{
    return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists()
               ? GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance().Get()
               : nullptr;
}

// A view the prefab lacks stays null after BindViews; it is skipped here so that the opening
// operations need no checks of their own.
void PrivateTableShowView(const sr::Ref<KolviEngine::Transform>& view, bool shown)
{
    if (view)
        view->get_gameObject()->SetActive(shown);
}

// Plain digits without grouping. The same text serves as display and as a child's name:
// BindJoinView finds the pad keys and code slots by it, so 7 must give exactly "7".
sr::Ref<sr::String> PrivateTableDecimal(int64_t value)
{
    return sr::String::FromUtf8(std::to_string(value));
}
} // namespace

KV_REFLECT(PrivateTablePanel, kUiNamespace, "PrivateTablePanel", GameCore::kGameAssembly)
{
    KV_F(icon);
    KV_F(nextKeyButton);
    KV_F(previousKeyButton);
    KV_F(keyField);
    KV_F(balanceText);
    KV_F(costText);
    KV_F(key);
    KV_F(cost);
    KV_F(choiceView);
    KV_F(joinView);
    KV_F(createView);
    KV_F(gameId);
    KV_F(codeLength);
    KV_F(code);
    KV_F(keyIndex);
    b.Trace(&PrivateTablePanel::codeSlots);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Open);
    KV_M(EnterRooms);
    KV_M(OpenCreateView);
    KV_M(OpenJoinView);
    KV_M(NextKey);
    KV_M(PreviousKey);
    KV_M(OnKeyTextChanged);
    KV_M(RefreshCost);
    KV_M(Create);
    KV_M(OnDigit);
    KV_M(Backspace);
    KV_M(ResetCode);
    KV_M(SubmitCode);
    KV_M(OnCreateResult);
    KV_M(OnJoinResult);
    KV_M(Close);
}

// The order matters: BindCreateView needs the keyField that BindViews finds, and ShowKey comes
// after the wiring so the first key is written to widgets already bound. The hall listeners last
// from here to OnDestroy instead of from OnEnable to OnDisable, because Create and SubmitCode
// close the panel before the hall has answered.
void PrivateTablePanel::Awake()
{
    BindViews();
    BindChoiceView();
    BindCreateView();
    BindJoinView();
    GameCore::GameCatalog* games = GameCore::GameCatalog::get_Instance();
    // With an empty number table the first ShowKey is skipped: key stays at kLowestKey and cost at
    // 0 until something refreshes them.
    if (games->GetNumberKeyCount() > 0)
        ShowKey(games->GetNumberKeyAt(keyIndex));
    if (GameCore::EventDispatcher* bus = PrivateTableBus())
    {
        bus->AddListener(GameCore::EventKey(EventId::UserDetails).Get(), GameCore::EventCallback::Bind<&PrivateTablePanel::OnCreateResult>(this).Get());
        bus->AddListener(GameCore::EventKey(EventId::HallResultPair).Get(), GameCore::EventCallback::Bind<&PrivateTablePanel::OnJoinResult>(this).Get());
    }
}

// The callbacks are bound anew instead of being kept from Awake, so the removal relies on a match
// by target and method. The pairs of event and method here must mirror those in Awake.
void PrivateTablePanel::OnDestroy()
{
    if (GameCore::EventDispatcher* bus = PrivateTableBus())
    {
        bus->RemoveListener(GameCore::EventKey(EventId::UserDetails).Get(), GameCore::EventCallback::Bind<&PrivateTablePanel::OnCreateResult>(this).Get());
        bus->RemoveListener(GameCore::EventKey(EventId::HallResultPair).Get(), GameCore::EventCallback::Bind<&PrivateTablePanel::OnJoinResult>(this).Get());
    }
}

void PrivateTablePanel::BindViews()
{
    KolviEngine::Transform* own = get_transform().Get();
    const auto find = [own](const char* path) { return own->Find(sr::String::FromUtf8(path).Get()); };
    choiceView = find(Names::kPrivateTableChoiceView);
    joinView = find(Names::kPrivateTableJoinView);
    createView = find(Names::kPrivateTableCreateView);
    if (const sr::Ref<KolviEngine::Transform> field = find(Names::kPrivateTableKeyField))
    {
        keyField = field->GetComponent<KolviEngine::UI::InputField>();
        // The player cannot type a key into the field; the text changes through ShowKey, which the
        // step buttons call.
        if (keyField)
            keyField->set_interactable(false);
    }
    if (const sr::Ref<KolviEngine::Transform> text = find(Names::kPrivateTableBalanceText))
        balanceText = text->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> text = find(Names::kPrivateTableCostText))
        costText = text->GetComponent<KolviEngine::UI::Text>();
}

// The operation is a template argument, so a wrong signature fails at compile time. The result may
// be null when the path has no button, so callers that keep it must allow for that.
template<void (PrivateTablePanel::*Operation)()>
sr::Ref<KolviEngine::UI::Button> PrivateTablePanel::WireButton(const char* path)
{
    const sr::Ref<KolviEngine::UI::Button> button =
        TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(get_transform().Get(), path, kPrivateTableTag);
    if (button)
        button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<Operation>(this));
    return button;
}

void PrivateTablePanel::BindChoiceView()
{
    // The position in the name array decides the operation: 0 closes, 1 opens the create view, 2
    // opens the join view and 3 enters the rooms. Reordering the names would silently swap the
    // buttons.
    const char* const* buttons = Names::kPrivateTableChoiceButtons;
    WireButton<&PrivateTablePanel::Close>(buttons[0]);
    WireButton<&PrivateTablePanel::OpenCreateView>(buttons[1]);
    WireButton<&PrivateTablePanel::OpenJoinView>(buttons[2]);
    WireButton<&PrivateTablePanel::EnterRooms>(buttons[3]);
}

void PrivateTablePanel::BindCreateView()
{
    for (const char* closer : Names::kPrivateTableCreateCloseButtons)
        WireButton<&PrivateTablePanel::Close>(closer);
    WireButton<&PrivateTablePanel::Create>(Names::kPrivateTableCreateButton);
    nextKeyButton = WireButton<&PrivateTablePanel::NextKey>(Names::kPrivateTableNextKeyButton);
    previousKeyButton = WireButton<&PrivateTablePanel::PreviousKey>(Names::kPrivateTablePreviousKeyButton);
    if (keyField)
        keyField->get_onValueChanged()->AddListener(
            KolviEngine::EngineAction<sr::Ref<sr::String>>::Bind<&PrivateTablePanel::OnKeyTextChanged>(this));
}

void PrivateTablePanel::BindJoinView()
{
    WireButton<&PrivateTablePanel::Close>(Names::kPrivateTableJoinCloseButton);
    WireButton<&PrivateTablePanel::Backspace>(Names::kPrivateTableBackspaceKey);
    WireButton<&PrivateTablePanel::SubmitCode>(Names::kPrivateTableSubmitKey);
    // The pad's children are found by the names "0" to "9", and a missing one is skipped. All the
    // keys share one handler, which gets the digit back from the tapped object's name.
    if (const sr::Ref<KolviEngine::Transform> pad = get_transform()->Find(sr::String::FromUtf8(Names::kPrivateTableKeyPad).Get()))
        for (int32_t digit = 0; digit <= 9; ++digit)
            if (const sr::Ref<KolviEngine::Transform> key = pad->Find(PrivateTableDecimal(digit).Get()))
                GameCore::ComponentUtil::GetOrAddComponent(key->get_gameObject().Get())
                    ->Combine(GameCore::PointerEventRelay::Click,
                              GameCore::ObjectCallback::Bind<&PrivateTablePanel::OnDigit>(this).Get());

    // Without the slot container the entries of codeSlots stay null, which the code that writes or
    // reads a slot checks for. The vector already has kCodeLength entries, so the loop below can
    // assign by index.
    const sr::Ref<KolviEngine::Transform> slots = get_transform()->Find(sr::String::FromUtf8(Names::kPrivateTableCodeSlots).Get());
    if (!slots)
        return;
    for (int32_t i = 0; i < kCodeLength; ++i)
    {
        const sr::Ref<KolviEngine::Transform> slot = slots->Find(PrivateTableDecimal(i).Get());
        const sr::Ref<KolviEngine::Transform> digit = slot ? slot->Find(sr::String::FromUtf8(Names::kPrivateTableCodeSlotText).Get()) : nullptr;
        codeSlots[i] = digit ? digit->GetComponent<KolviEngine::UI::Text>() : nullptr;
    }
}

void PrivateTablePanel::OnEnable()
{
    GameHall::HallView::PopupOpen = true;
}

// Close deactivates the panel's object, and this hook then clears the flag, so the closing paths
// need not do it themselves.
void PrivateTablePanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

void PrivateTablePanel::Open(sr::Object* data)
{
    // The cast gives null for null data as well as for an object of another type; both end in the
    // log and the closing below.
    icon = sr::Ref<GameIcon>(sr::As<GameIcon>(data));
    if (!icon)
    {
        GameCore::LogWithStack("opened without a game icon", kPrivateTableTag);
        Close();
        return;
    }
    gameId = icon->GameId;
    const sr::Ref<GameCore::IGameInfo> game = GameCore::GameCatalog::get_Instance()->FindGame(gameId);
    // The list is requested when no room of this game is known yet and the catalogue knows the
    // game, since the request needs its kind id. Nothing waits for the answer: EnterRooms runs
    // straight after.
    if (!GameCore::RoomList::get_Instance()->GetFirstRoomOfGame(gameId) && game)
        if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
            hall->RequestRoomList(game->get_KindId(), gameId);
    // No game of this hall offers private tables: the tap is the icon's.
    EnterRooms();
}

void PrivateTablePanel::EnterRooms()
{
    // The icon enters before the panel closes. Without an icon this is just a closing.
    if (icon)
        icon->EnterFromPopup();
    Close();
}

void PrivateTablePanel::OpenCreateView()
{
    // The wallet's points, which a created table costs (the record's second balance is the bank).
    const int64_t balance = HallBalances::OfCurrentUser().points;
    // Leaves before any view is switched, so a player without points keeps the panel exactly as it
    // was and sees just the tip.
    if (balance <= 0)
    {
        PrivateTableTip(sr::String::New(kNoBalanceText).Get());
        return;
    }
    if (balanceText)
        balanceText->set_text(PrivateTableDecimal(balance).Get());
    PrivateTableShowView(choiceView, false);
    PrivateTableShowView(joinView, false);
    PrivateTableShowView(createView, true);
    // The number table may have changed since the key was last shown, so the price is read again
    // before the view appears.
    RefreshCost();
    get_gameObject()->SetActive(true);
    // The same call that Create makes, with -1 in the place where Create passes the cost.
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendKindRequest(-1, gameId);
}

// key is stored before the field's text is set. If setting the text raises the change event,
// OnKeyTextChanged then finds key and text in agreement and stops, where the old key would make it
// call back here.
void PrivateTablePanel::ShowKey(int32_t value)
{
    key = value;
    if (keyField)
        keyField->set_text(PrivateTableDecimal(key).Get());
    RefreshCost();
}

void PrivateTablePanel::NextKey()
{
    GameCore::GameCatalog* games = GameCore::GameCatalog::get_Instance();
    const int32_t count = games->GetNumberKeyCount();
    if (count == 0)
        return;
    // Wraps from the last key to the first: with three keys, index 2 gives (2 + 1) % 3 = 0.
    keyIndex = (keyIndex + 1) % count;
    ShowKey(games->GetNumberKeyAt(keyIndex));
}

void PrivateTablePanel::PreviousKey()
{
    GameCore::GameCatalog* games = GameCore::GameCatalog::get_Instance();
    const int32_t count = games->GetNumberKeyCount();
    if (count == 0)
        return;
    // count is added before the subtraction because % keeps the sign of a negative operand in C++.
    // With three keys, index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    keyIndex = (keyIndex + count - 1) % count;
    ShowKey(games->GetNumberKeyAt(keyIndex));
}

void PrivateTablePanel::OnKeyTextChanged(sr::Ref<sr::String> text)
{
    const std::string digits = text ? text->ToUtf8() : std::string();
    // Stays 0 when the text is empty or does not start with a number, and 0 is then raised to
    // kLowestKey.
    int32_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    GameCore::Log("key text " + std::to_string(number), kPrivateTableTag);
    const int32_t shown = number <= 0 ? kLowestKey : number > kHighestKey ? kHighestKey : number;
    // Rewrites the field when the key changes or when the text is not the key's plain form. "9"
    // becomes 5 by the clamp; "3abc" parses as 3 and is rewritten as "3" even if key is 3 already.
    // A text that agrees ends the exchange between this method and ShowKey.
    if (shown != key || !text || digits != std::to_string(shown))
        ShowKey(shown);
}

void PrivateTablePanel::RefreshCost()
{
    // Looked up by the key's value and not by keyIndex, so a key that came from the field's text
    // is priced as well.
    cost = GameCore::GameCatalog::get_Instance()->GetNumber(key);
    if (costText)
        costText->set_text(PrivateTableDecimal(cost).Get());
}

void PrivateTablePanel::Create()
{
    // Sends the cost last computed by RefreshCost. The outcome comes back through OnCreateResult
    // while the panel is hidden.
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendKindRequest(cost, gameId);
    Close();
}

void PrivateTablePanel::OpenJoinView()
{
    PrivateTableShowView(choiceView, false);
    PrivateTableShowView(createView, false);
    PrivateTableShowView(joinView, true);
    ResetCode();
    get_gameObject()->SetActive(true);
}

void PrivateTablePanel::ResetCode()
{
    // Set here as well as in OnEnable, which does not run again for a panel that is already active
    // when the join view opens.
    GameHall::HallView::PopupOpen = true;
    codeLength = 0;
    for (const sr::Ref<KolviEngine::UI::Text>& slot : codeSlots)
        if (slot)
        {
            // A slot holds only what is typed since: a stale digit never joins the code.
            slot->set_text(sr::String::Empty().Get());
            slot->get_gameObject()->SetActive(false);
        }
}

void PrivateTablePanel::OnDigit(sr::Ref<KolviEngine::GameObject> keyObject)
{
    const std::string name = keyObject ? keyObject->get_name()->ToUtf8() : std::string();
    // Starts outside the valid range and must be parsed from the whole name: "7" passes, while
    // "7x" fails by its leftover, an empty name by the error and "12" by the range.
    int32_t digit = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), digit);
    if (error != std::errc() || end != name.data() + name.size() || digit < 0 || digit > 9)
    {
        GameCore::LogWithStack("a pad key that is no digit: \"" + name + "\"", kPrivateTableTag);
        return;
    }
    // Six digits typed: a further one replaces the last.
    const int32_t place = codeLength < kCodeLength ? codeLength : kCodeLength - 1;
    if (const sr::Ref<KolviEngine::UI::Text>& slot = codeSlots[place])
    {
        slot->set_text(PrivateTableDecimal(digit).Get());
        slot->get_gameObject()->SetActive(true);
    }
    if (codeLength < kCodeLength)
        ++codeLength;
}

void PrivateTablePanel::Backspace()
{
    if (codeLength == 0)
        return;
    // codeLength is the next free place, so after the decrement it is the index of the last typed
    // digit: from 6 it becomes 5, the sixth slot.
    --codeLength;
    if (const sr::Ref<KolviEngine::UI::Text>& slot = codeSlots[codeLength])
    {
        slot->set_text(sr::String::Empty().Get());
        slot->get_gameObject()->SetActive(false);
    }
}

// The slots' texts are the store of the typed digits; there is no second copy. Reading stops at
// codeLength, so the slots behind it play no part.
sr::Ref<sr::String> PrivateTablePanel::ComposeCode()
{
    std::string joined;
    for (int32_t i = 0; i < codeLength; ++i)
        if (codeSlots[i] && codeSlots[i]->get_text())
            joined += codeSlots[i]->get_text()->ToUtf8();
    return sr::String::FromUtf8(joined);
}

void PrivateTablePanel::SubmitCode()
{
    if (codeLength < kCodeLength)
    {
        PrivateTableTip(sr::String::New(kShortCodeText).Get());
        return;
    }
    // Closing first is harmless to the code: it deactivates the object but leaves codeLength and
    // the slot texts in place. The code goes into the field before it is sent because OnJoinResult
    // passes it to EnterTable.
    Close();
    code = ComposeCode();
    SendJoin(code);
}

// Needs a non-null code, since it is dereferenced at once. ComposeCode builds a string, and
// OnCreateResult puts an empty one in place of a missing text.
void PrivateTablePanel::SendJoin(const sr::Ref<sr::String>& joinCode)
{
    GameCore::Log("joining with code " + joinCode->ToUtf8(), kPrivateTableTag);
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendNote(std::u16string(joinCode->View()));
}

void PrivateTablePanel::OnCreateResult(sr::Ref<GameCore::GameEvent> event)
{
    // An event of another type posted under the same id casts to null and is ignored, as is an
    // answer without values.
    const auto* result = sr::As<KindResultEvent>(event.Get());
    if (!result || result->Values.empty())
        return;
    // Values: the result, then a number, the room's id, the table's id and the cost.
    const int64_t kind = result->Values[0];
    // Index 3 is read below, hence at least four values. A created answer with fewer matches none
    // of the branches and has no effect.
    if (kind == kCreated && result->Values.size() >= 4)
    {
        code = result->Text ? result->Text : sr::String::Empty();
        if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
            root->EnterTable(static_cast<uint32_t>(result->Values[2]), static_cast<int32_t>(result->Values[3]), code);
    }
    else if (kind == kCreationRefused)
        PrivateTableTip(sr::String::New(kCreationRefusedText).Get());
    else if (kind == kTableExists)
    {
        code = result->Text ? result->Text : sr::String::Empty();
        // The table is already there, so the code the hall sent is joined at once; OnJoinResult
        // then finishes the entry with the same code.
        SendJoin(code);
    }
}

void PrivateTablePanel::OnJoinResult(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<NoteResultEvent>(event.Get());
    if (!result)
        return;
    // Unlike the creation answer, no result code leads the values: index 0 is the room and index 1
    // the table. A flagged answer with fewer than two values falls through to its text.
    if (result->Flag && result->Values.size() >= 2)
    {
        if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
            root->EnterTable(static_cast<uint32_t>(result->Values[0]), static_cast<int32_t>(result->Values[1]), code);
        return;
    }
    if (result->Text)
        PrivateTableTip(result->Text.Get());
}

void PrivateTablePanel::Close()
{
    get_gameObject()->SetActive(false);
}
} // namespace GameHall::UI
