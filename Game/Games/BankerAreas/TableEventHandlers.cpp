/*
 * Carries the banker table's server events into the shared `TableData`, the models and the views.
 * `Start` registers the handlers from one list and `OnDestroy` removes them by the same list; a
 * handler drops an event that isn't of its own type. Scene events bring the whole table through
 * `TakeScene`, including the phase lengths. The free, start, cards and end events then set status
 * 0 or 20, 21, 22 and 23 and restart the countdown from the stored lengths, so a scene has to come
 * first or the free, bet and deal counts start from 0. The end's settlement follows later in a
 * coroutine.
 */
#include "Game/Games/BankerAreas/TableEventHandlers.h"

#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/BankerAreas/BankerEvents.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Games/BankerAreas/TablePhase.h"

namespace BankerAreas
{
namespace
{
// The records are packed: their arrays are copied out byte for byte.
template<class Array>
void CopyOut(Array& into, const void* from)
{
    // `sizeof` of the reference is the size of the whole array, so the source must hold at least
    // that many bytes; nothing checks it. Copying bytes also works where a packed field isn't
    // aligned for its type.
    std::memcpy(into.data(), from, sizeof(into));
}

// The pointer carries no length: it must point at `kQueueLength` entries.
std::array<int16_t, kQueueLength> QueueOf(const int16_t* packed)
{
    std::array<int16_t, kQueueLength> queue;
    CopyOut(queue, packed);
    return queue;
}

// A clip that fails to load is passed on as null, which plays nothing. The loaded reference lives
// until the call has returned.
void PlaySound(const char* path) { PlayTableEffect(ClipLoader::get_Instance().Load(path).Get()); }
} // namespace

KV_REFLECT(TableEventHandlers, "Kolvi.Game.BankerAreas", "TableEventHandlers", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnSceneFree);
    KV_M(OnSceneBet);
    KV_M(OnSceneDeal);
    KV_M(OnSceneEnd);
    KV_M(OnDealStart);
    KV_M(OnServerNotice);
    KV_M(OnPlayerAmountNotice);
    KV_M(OnBankerRequest);
    KV_M(OnPlaceBet);
    KV_M(OnRepeatBetsResult);
    KV_M(OnGameFree);
    KV_M(OnOpenRateTable);
    KV_M(OnGameEnd);
    KV_M(OnSendCards);
    KV_M(OnGameStart);
    KV_M(OnBankResult);
}

// The single list of events and handlers: adding and removing both walk it, so a new event needs
// its line here and can't be added without also being removed.
template<class Visit>
void TableEventHandlers::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BankerEventId::SceneFree, EventCallback::Bind<&TableEventHandlers::OnSceneFree>(this));
    visit(BankerEventId::SceneBet, EventCallback::Bind<&TableEventHandlers::OnSceneBet>(this));
    visit(BankerEventId::SceneDeal, EventCallback::Bind<&TableEventHandlers::OnSceneDeal>(this));
    visit(BankerEventId::SceneEnd, EventCallback::Bind<&TableEventHandlers::OnSceneEnd>(this));
    visit(BankerEventId::DealStart, EventCallback::Bind<&TableEventHandlers::OnDealStart>(this));
    visit(BankerEventId::ServerNotice, EventCallback::Bind<&TableEventHandlers::OnServerNotice>(this));
    visit(BankerEventId::PlayerAmountNotice, EventCallback::Bind<&TableEventHandlers::OnPlayerAmountNotice>(this));
    visit(BankerEventId::BankerRequest, EventCallback::Bind<&TableEventHandlers::OnBankerRequest>(this));
    visit(BankerEventId::PlaceBet, EventCallback::Bind<&TableEventHandlers::OnPlaceBet>(this));
    visit(BankerEventId::RepeatBetsResult, EventCallback::Bind<&TableEventHandlers::OnRepeatBetsResult>(this));
    visit(BankerEventId::GameFree, EventCallback::Bind<&TableEventHandlers::OnGameFree>(this));
    visit(BankerEventId::OpenRateTable, EventCallback::Bind<&TableEventHandlers::OnOpenRateTable>(this));
    visit(BankerEventId::GameEnd, EventCallback::Bind<&TableEventHandlers::OnGameEnd>(this));
    visit(BankerEventId::SendCards, EventCallback::Bind<&TableEventHandlers::OnSendCards>(this));
    visit(BankerEventId::GameStart, EventCallback::Bind<&TableEventHandlers::OnGameStart>(this));
    visit(BankerEventId::BankResult, EventCallback::Bind<&TableEventHandlers::OnBankResult>(this));
}

void TableEventHandlers::Start()
{
    // A second `Start` must not register the handlers again, or one event could be handled twice.
    if (m_Listening)
        return;
    // The helper supplies the visitor that does the registering; the lambda only passes it on to
    // the list.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    m_Listening = true;
}

void TableEventHandlers::OnDestroy()
{
    // Removes only what `Start` has added. No handles are kept: the list binds the same methods to
    // the same object again. The listeners must go before the object does, as they call into it.
    if (m_Listening)
        GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    m_Listening = false;
}

// The part shared by the four scene events. `roundValue` is null for the free scene, which carries
// none; `pathIndex` selects the path animation, 1 for the free scene and 0 for the others.
void TableEventHandlers::TakeScene(const SceneFreeRecord& scene, const int64_t* roundValue, int32_t pathIndex)
{
    TableData& data = TableData::get_Instance();
    // Copied through a local array, since the optional holds no array to copy into before the
    // first scene.
    std::array<uint8_t, kRateTableLength> rates;
    CopyOut(rates, scene.rateTable);
    data.rateTable = rates;
    // The rates are stored by now, so the refresh comes after the new values are in place.
    if (const sr::Ref<RateTableView> rateTable = TableView<RateTableView>())
        rateTable->Refresh();
    data.freeSeconds = scene.freeSeconds;
    data.dealSeconds = scene.dealSeconds;
    data.betSeconds = scene.betSeconds;
    data.bankerMinGold = scene.bankerMinGold;
    data.myGold = scene.myGold;
    std::array<int64_t, kChipCount> chips;
    CopyOut(chips, scene.chipValues);
    data.chipValues = chips;
    // Null leaves the stored figure as it was.
    if (roundValue)
        data.roundValue = *roundValue;
    data.bankerQueue = QueueOf(scene.bankerQueue);
    data.bankerChair = scene.bankerChair;
    // The scene's remaining time, not a full phase length: someone who joins a 20 second phase
    // with 7 seconds left starts at 7.
    CountdownModel::get_Instance().SetSeconds(scene.secondsLeft);
    OwnInfoData::get_Instance().LoadOwn();
    // The status comes straight from the record, after the store has its new lengths, amounts,
    // queue and chair.
    TablePhase::get_Instance().SetStatus(scene.status);
    // A scene has no value for the last figure, so it is 0; `OnGameStart` fills it from the
    // banker's record.
    BankerInfoModel::get_Instance().Set(scene.bankerChair, scene.bankerScore, scene.bankerRounds, 0);
    PairCounterModel::get_Instance().Set(scene.counterA, scene.counterB);
    HistoryData::get_Instance().SetRows(scene.history);
    BankerQueueModel::get_Instance().SetQueue(data.bankerQueue);
    if (const sr::Ref<AnimationSwitch> paths = TableView<AnimationSwitch>())
        paths->Play(pathIndex);
    // Last, so that the buttons are refreshed with the queue, the banker's chair and the phase of
    // this scene.
    BankerApplyLogic::RefreshButtons();
}

void TableEventHandlers::OnSceneFree(sr::Ref<GameCore::GameEvent> event)
{
    // No round value is passed, and the free scene plays path 1.
    if (const SceneFreeEvent* scene = sr::As<SceneFreeEvent>(event.Get()))
        TakeScene(scene->Value, nullptr, 1);
}

void TableEventHandlers::OnSceneBet(sr::Ref<GameCore::GameEvent> event)
{
    if (const SceneBetEvent* scene = sr::As<SceneBetEvent>(event.Get()))
    {
        // Copied to a local first: the record is packed, and a pointer straight to its field might
        // not be aligned for 64 bits.
        const int64_t roundValue = scene->Value.roundValue;
        TakeScene(scene->Value.free, &roundValue, 0);
    }
}

void TableEventHandlers::OnSceneDeal(sr::Ref<GameCore::GameEvent> event)
{
    if (const SceneDealEvent* scene = sr::As<SceneDealEvent>(event.Get()))
    {
        const int64_t roundValue = scene->Value.bet.roundValue;
        // The records are nested: a deal scene holds a bet scene, which holds the free scene that
        // `TakeScene` reads.
        TakeScene(scene->Value.bet.free, &roundValue, 0);
    }
}

void TableEventHandlers::OnSceneEnd(sr::Ref<GameCore::GameEvent> event)
{
    const SceneEndEvent* scene = sr::As<SceneEndEvent>(event.Get());
    if (!scene)
        return;
    const int64_t roundValue = scene->Value.bet.roundValue;
    TakeScene(scene->Value.bet.free, &roundValue, 0);
    // Set at once, as the round is already over for someone who joins here. The own bet sum is
    // given as 0, while `SettleAfterDelay` passes the stored one.
    SettlementData::get_Instance().Set(scene->Value.ownWin, 0, scene->Value.settleFigure);
}

void TableEventHandlers::OnDealStart(sr::Ref<GameCore::GameEvent> event)
{
    // The raw value goes on unchecked; the arrow reduces it to a hand from 0 to 4, so 7 means hand
    // 2.
    if (const DealStartEvent* start = sr::As<DealStartEvent>(event.Get()))
        DealStartArrow::OnDealStart(start->Value.value);
}

void TableEventHandlers::OnServerNotice(sr::Ref<GameCore::GameEvent> event)
{
    // Only the event's type matters: the text is fixed and nothing is read from the record.
    if (sr::As<ServerNoticeEvent>(event.Get()))
        MessageView::Say(kServerNotice);
}

void TableEventHandlers::OnPlayerAmountNotice(sr::Ref<GameCore::GameEvent> event)
{
    const PlayerAmountNoticeEvent* notice = sr::As<PlayerAmountNoticeEvent>(event.Get());
    if (!notice)
        return;
    const int32_t chair = notice->Value.chair;
    const int32_t chairs = GameController::get_Instance()->get_ChairCount();
    // Checked before the player is looked up: with 5 chairs, 0 to 4 pass, while -1 and 5 are
    // logged and dropped.
    if (chair < 0 || chair >= chairs)
    {
        GameCore::Log("Banker table: an amount notice for chair " + std::to_string(chair) + " beyond the table's " +
                          std::to_string(chairs),
                      kBankerLogTag);
        return;
    }
    const sr::Ref<GameCore::IUserInfo> player = PlayerOn(chair);
    // An empty chair within the range is no error, so it ends without a log line.
    if (!player)
        return;
    MessageView::Say(PlayerName(*player) + u" " + sr::Utf8ToUtf16(std::to_string(int64_t(notice->Value.amount))));
}

void TableEventHandlers::OnBankerRequest(sr::Ref<GameCore::GameEvent> event)
{
    const BankerRequestEvent* request = sr::As<BankerRequestEvent>(event.Get());
    if (!request)
        return;
    // One unpacked copy serves both the queue model and the store, and the buttons are refreshed
    // once both have it.
    const std::array<int16_t, kQueueLength> queue = QueueOf(request->Value.bankerQueue);
    BankerQueueModel::get_Instance().SetQueue(queue);
    TableData::get_Instance().bankerQueue = queue;
    BankerApplyLogic::RefreshButtons();
}

void TableEventHandlers::OnPlaceBet(sr::Ref<GameCore::GameEvent> event)
{
    if (const PlaceBetEvent* bet = sr::As<PlaceBetEvent>(event.Get()))
        BetDisplayModel::get_Instance().TakeAnswer(bet->Value);
}

void TableEventHandlers::OnRepeatBetsResult(sr::Ref<GameCore::GameEvent> event)
{
    const RepeatBetsResultEvent* result = sr::As<RepeatBetsResultEvent>(event.Get());
    if (!result)
        return;
    const TableData& data = TableData::get_Instance();
    // Any value but 0 counts as success. The texts come from `TableData`, so a change made there
    // shows here.
    if (const sr::Ref<RepeatBetsPanel> panel = TableView<RepeatBetsPanel>())
        panel->SetText(result->Value.success != 0 ? data.textRepeatOk : data.textRepeatFailed);
}

void TableEventHandlers::OnOpenRateTable(sr::Ref<GameCore::GameEvent> event)
{
    const OpenRateTableEvent* open = sr::As<OpenRateTableEvent>(event.Get());
    if (!open)
        return;
    const int32_t chair = open->Value.chair;
    const int32_t chairs = GameController::get_Instance()->get_ChairCount();
    if (chair >= chairs)
    {
        GameCore::Log("Banker table: a rate table for chair " + std::to_string(chair) + " beyond the table's " +
                          std::to_string(chairs),
                      kBankerLogTag);
        return;
    }
    // The rate table opens only when the named chair equals the own one and the flag isn't 0;
    // otherwise the event passes without a line.
    if (chair != OwnChair() || open->Value.flag == 0)
        return;
    if (const sr::Ref<RateTableView> rateTable = TableView<RateTableView>())
        rateTable->Show();
}

void TableEventHandlers::OnGameFree(sr::Ref<GameCore::GameEvent> event)
{
    const GameFreeEvent* free = sr::As<GameFreeEvent>(event.Get());
    if (!free)
        return;
    const GameFreeRecord& record = free->Value;
    TableData& data = TableData::get_Instance();
    // The queue and the chair are stored before the status changes and the buttons are refreshed.
    data.bankerQueue = QueueOf(record.bankerQueue);
    data.bankerChair = record.bankerChair;
    // The banker's rounds pick the status: 3 rounds give 20, and 0 rounds give 0.
    TablePhase::get_Instance().SetStatus(record.bankerRounds != 0 ? 20 : 0);
    // The length was stored by the last scene; this handler takes none from its own record.
    CountdownModel::get_Instance().SetSeconds(data.freeSeconds);
    if (const sr::Ref<SettlementPanel> settlement = TableView<SettlementPanel>())
        settlement->HideLater();
    if (const sr::Ref<ChipLayer> chips = TableView<ChipLayer>())
        chips->ClearAreas();
    BankerInfoModel::get_Instance().Set(record.bankerChair, record.bankerScore, record.bankerRounds, 0);
    BankerApplyLogic::RefreshButtons();
    BankerQueueModel::get_Instance().SetQueue(data.bankerQueue);
    // `Set` leaves the stored flag opposite to its argument, so `sidePanelOpen` is true after
    // this.
    SidePanel::Set(false);
}

void TableEventHandlers::OnGameEnd(sr::Ref<GameCore::GameEvent> event)
{
    const GameEndEvent* end = sr::As<GameEndEvent>(event.Get());
    if (!end)
        return;
    TableData& data = TableData::get_Instance();
    data.roundValue = 0;
    if (const sr::Ref<AreaBetTexts> texts = TableView<AreaBetTexts>())
        texts->Clear();
    if (const sr::Ref<HandRankView> ranks = TableView<HandRankView>())
        ranks->HideAll();
    else
        data.fifthCards.clear();
    if (const sr::Ref<AnimationSwitch> paths = TableView<AnimationSwitch>())
        paths->Play(1);
    TablePhase::get_Instance().SetStatus(23);
    // `endSeconds` isn't filled by a scene; it keeps the default from `TableData`.
    CountdownModel::get_Instance().SetSeconds(data.endSeconds);
    StartCoroutine(SettleAfterDelay(end->Value));
}

// The record is taken by value because the coroutine runs on after the handler has returned; a
// reference into the event could dangle after the wait.
sr::Enumerator TableEventHandlers::SettleAfterDelay(GameEndRecord record)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kSettleDelaySeconds);
    TableData& data = TableData::get_Instance();
    // The bet sum and the banker's chair are read after the wait, so a change to the store during
    // the delay shows in the settlement.
    SettlementData::get_Instance().Set(record.ownWin, data.ownBetSum, record.settleFigure);
    HistoryData::get_Instance().SetRows(record.bytesB);
    BankerInfoModel::get_Instance().SetPlayer(data.bankerChair, record.bankerScore);
    // The hands stay on the table through the delay and are cleared only once the result is set.
    if (const sr::Ref<CardTable> table = TableView<CardTable>())
        table->ClearHands();
    PlaySound(kSettleClip);
}

void TableEventHandlers::OnSendCards(sr::Ref<GameCore::GameEvent> event)
{
    const SendCardsEvent* cards = sr::As<SendCardsEvent>(event.Get());
    if (!cards)
        return;
    TablePhase::get_Instance().SetStatus(22);
    CountdownModel::get_Instance().SetSeconds(TableData::get_Instance().dealSeconds);
    // `Set` has to come first: `DealAll` and `ShowRanks` take no arguments and work on the result
    // it stores.
    RoundResult::get_Instance().Set(cards->Value);
    RoundResult::get_Instance().DealAll();
    RoundResult::get_Instance().ShowRanks();
    if (const sr::Ref<DealStartArrow> arrow = TableView<DealStartArrow>())
        arrow->HideLater();
}

void TableEventHandlers::OnGameStart(sr::Ref<GameCore::GameEvent> event)
{
    const GameStartEvent* start = sr::As<GameStartEvent>(event.Get());
    if (!start)
        return;
    const GameStartRecord& record = start->Value;
    PlaySound(kStartClip);
    TableData& data = TableData::get_Instance();
    data.bankerChair = record.bankerChair;
    data.myGold = record.myGold;
    // The status is set before the count starts, because the countdown ticks by phase.
    TablePhase::get_Instance().SetStatus(21);
    CountdownModel::get_Instance().SetSeconds(data.betSeconds);
    if (const sr::Ref<AnimationSwitch> paths = TableView<AnimationSwitch>())
        paths->Play(0);
    // The four figures aren't in the order `Set` takes them: 0 is the chair, 2 the score, 3 the
    // rounds, and 1 goes in last.
    std::array<int64_t, 4> banker;
    CopyOut(banker, record.bankerInfo);
    // The chair travels as 64 bits: one outside 32 bits is no chair.
    const int32_t bankerChair = banker[0] >= INT32_MIN && banker[0] <= INT32_MAX ? int32_t(banker[0]) : kNoChair;
    // Checked before the cast, which would otherwise keep the low bits: 4294967299 would pass as 3
    // rounds. Outside the range it counts as 0.
    const int32_t rounds = banker[3] >= INT32_MIN && banker[3] <= INT32_MAX ? int32_t(banker[3]) : 0;
    // The last figure isn't range-checked but cut to its low 32 bits through unsigned types, so
    // 4294967301 becomes 5.
    BankerInfoModel::get_Instance().Set(bankerChair, banker[2], rounds, int32_t(uint32_t(uint64_t(banker[1]))));
    BankerQueueModel::get_Instance().SetQueue(QueueOf(record.bankerQueue));
    PairCounterModel::get_Instance().Set(record.counterA, record.counterB);
    BankerApplyLogic::RefreshButtons();
    // The reverse of `OnGameFree`: the panel slides out for the betting and the stored flag ends
    // false.
    SidePanel::Set(true);
    if (const sr::Ref<SlidePanel> slide = TableView<SlidePanel>())
        slide->Hide();
    // Nothing waits for the start clip: both are played from this one call.
    PlaySound(kBetClip);
}

void TableEventHandlers::OnBankResult(sr::Ref<GameCore::GameEvent> event)
{
    const BankResultEvent* result = sr::As<BankResultEvent>(event.Get());
    if (!result)
        return;
    TableData& data = TableData::get_Instance();
    data.goldInHand = result->Value.goldInHand;
    data.goldInBank = result->Value.goldInBank;
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    // The store has both amounts by now; the message, the own gold and the bank panel follow only
    // if the result names the signed-in user.
    if (!me || me->get_UserId() != result->Value.userId)
        return;
    MessageView::Say(kBankDone);
    OwnInfoData::get_Instance().SetGold(data.goldInHand);
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
        bank->Reset(data.goldInHand, data.goldInBank);
}
} // namespace BankerAreas
