/*
 * Runs the roulette scene: it binds seats, bet areas, chips, wheel and ball when the scene wakes,
 * then turns the server's events into seat values, chip movements and round states. The first
 * snapshot chooses the state in which to join the round; later events and the states themselves
 * move it on. A bet that comes outside betting waits in pendingBets, but areaAmounts counts it at
 * once, so whoever shows it later must not count it again. The winning number, the recording and
 * the wheel layout are chosen together and shared by the spin and result code.
 */
#include "Game/Games/Roulette/RouletteTable.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <utility>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/ChipFlight.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/OtherSeat.h"
#include "Game/Games/Roulette/OwnSeat.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "ScriptAPI/Core/Services.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "Game/Games/Roulette/TableVoice.h"

namespace Roulette
{
namespace
{
constexpr const char* kTableTag = "RouletteTable";

// The server reports a seat's gold after its bets; what it held before them, bounded.
int64_t GoldBeforeBets(int64_t goldAfter, int64_t staked)
{
    // Negative input counts as 0, so the sum can only run over at its upper end. For example, 700
    // left after 300 staked gives 1000.
    const int64_t kept = std::max<int64_t>(goldAfter, 0);
    const int64_t added = std::max<int64_t>(staked, 0);
    // The test subtracts from the maximum because adding first could overflow, which is undefined
    // for signed integers. A sum past the limit becomes the largest int64.
    return kept > std::numeric_limits<int64_t>::max() - added ? std::numeric_limits<int64_t>::max() : kept + added;
}
} // namespace

KV_REFLECT(RouletteTable, "Kolvi.Game.Roulette", "RouletteTable", GameCore::kGameAssembly)
{
    KV_F(phase);
    KV_F(ballModel);
    KV_F(wheelLayout);
    KV_F(winningNumber);
    KV_F(wheelSlot);
    KV_F(mirrored);
    KV_F(chipFlag);
    KV_F(muteMessages);
    KV_F(keepBettingView);
    KV_F(chipManager);
    KV_F(poolColumn);
    KV_F(seatBoard);
    b.Trace(&RouletteTable::seats);
    b.Trace(&RouletteTable::betAreas);
    KV_F(proceed);
    KV_F(wheelFace);
    KV_F(ball);
    KV_F(markerObject);
    b.Trace(&RouletteTable::betStacks);
    b.Trace(&RouletteTable::bettingActions);
    KV_F(viewSwitch);
    KV_F(payoutActions);
    b.Trace(&RouletteTable::ballMotion);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Update);
}

KV_REFLECT(BetAreaTap, "Kolvi.Game.Roulette", "BetAreaTap", GameCore::kGameAssembly)
{
    KV_F(area);
    KV_M(OnPointerClick);
    b.Implements<KolviEngine::UI::IPointerClickHandler>();
}

// A tap counts only while the table is betting. View index 0 is the own player's place; if it is
// missing or holds another kind of seat, the cast gives null and the tap does nothing.
void BetAreaTap::OnPointerClick(KolviEngine::UI::PointerEventData*)
{
    RouletteTable* table = RouletteTable::get_Instance();
    if (!table || !table->IsBetting())
        return;
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(table->SeatAt(0)))
        own->BetOnArea(area);
}

KV_REFLECT(RouletteTableEntry, "Kolvi.Game.Roulette", "RouletteTableEntry", GameCore::kGameAssembly)
{
    KV_M(Start);
}

void RouletteTableEntry::Start() { GameController::get_Instance()->Enter(); }

namespace RouletteTableParts
{
// The parent must not be null, since it is dereferenced at once. A child that is not there comes
// back as a null reference, which the caller has to test.
sr::Ref<KolviEngine::Transform> Find(KolviEngine::Transform* parent, const std::string& name)
{
    return parent->Find(sr::String::FromUtf8(name).Get());
}

// The child, or a line naming what is missing.
sr::Ref<KolviEngine::Transform> FindLogged(KolviEngine::Transform* parent, const std::string& name)
{
    sr::Ref<KolviEngine::Transform> found = Find(parent, name);
    if (!found)
        GameCore::LogWithStack("no child " + name, kTableTag);
    return found;
}
} // namespace RouletteTableParts

// The one list of event and handler pairs, walked both to add the listeners and to remove them. A
// pair added here is therefore also removed in OnDestroy, and the two sides cannot drift apart.
// PhaseTime and DesignateAnswer have no handler in this class.
template<class Visit>
void RouletteTable::ForEachListener(Visit visit)
{
    visit(RouletteEventId::TableSnapshot, GameCore::EventCallback::Bind<&RouletteTable::OnTableSnapshot>(this));
    visit(RouletteEventId::BetPlaced, GameCore::EventCallback::Bind<&RouletteTable::OnBetPlaced>(this));
    visit(RouletteEventId::BettingOpen, GameCore::EventCallback::Bind<&RouletteTable::OnBettingOpen>(this));
    visit(RouletteEventId::WinningNumber, GameCore::EventCallback::Bind<&RouletteTable::OnWinningNumber>(this));
    visit(RouletteEventId::Settlement, GameCore::EventCallback::Bind<&RouletteTable::OnSettlement>(this));
    visit(RouletteEventId::OwnSeatMark, GameCore::EventCallback::Bind<&RouletteTable::OnOwnSeatMark>(this));
}

void RouletteTable::Awake()
{
    s_Instance = this;
    SpinLibrary::get_Instance();
    m_Machine = std::make_unique<GamePlatform::StateMachine<RouletteTable>>(*this);
    // OnTableSnapshot compares against this state to tell a first join from a later snapshot, so
    // the machine has to start in it.
    m_Machine->SetCurrentState(&InitialState::Instance());
    SetUpScene();
    // The listeners come last: a handler may use the machine, the seats and the bet stacks at
    // once, and these exist only after the steps above.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void RouletteTable::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Another table may have put itself here in its own Awake before this one is destroyed.
    // Clearing without the test would then lose the living table.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void RouletteTable::Update()
{
    if (m_Machine)
        m_Machine->Update();
}

// Before Awake there is no machine, and a request made then is dropped without a log.
void RouletteTable::ChangeState(RoundState* state)
{
    if (m_Machine)
        m_Machine->ChangeState(state);
}

GamePlatform::State<RouletteTable>* RouletteTable::CurrentState() const { return m_Machine ? m_Machine->GetCurrentState() : nullptr; }

// The order matters: the chip manager must be there before the column that stands on its
// payStackHome, and the ball must be found before the rotor, its motion and its sound are bound to
// it. A missing board, wheel or marker is logged and leaves a null reference, and the setup goes
// on.
void RouletteTable::SetUpScene()
{
    // The chips are spawned through the shared pool, made here when the scene is the first to need it.
    GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance();
    const sr::Ref<ChipPool> pool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
    // A pool that already has its prefab was set up earlier and is left as it is.
    if (!pool->prefab)
        pool->RegisterPrefabs();
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    sr::Ref<KolviEngine::Transform> chips = RouletteTableParts::FindLogged(own.Get(), kChipsName);
    // A scene without the chips object gets one made under the table, with its local transform
    // reset. The holders are built before the ChipManager component is added below.
    if (!chips)
    {
        const sr::Ref<KolviEngine::GameObject> made = KolviEngine::GameObject::Create(sr::String::FromUtf8(kChipsName).Get());
        chips = made->get_transform();
        chips->SetParent(own.Get(), false);
        GamePlatform::PlatformUtil::ResetLocalTransform(chips.Get());
        ChipManager::BuildHolders(chips.Get());
    }
    chipManager = chips->get_gameObject()->GetComponent<ChipManager>();
    if (!chipManager)
        chipManager = chips->get_gameObject()->AddComponent<ChipManager>();
    // payStackHome is read straight after the manager may have been added, so the manager must
    // have it set by then.
    poolColumn = ChipColumn::Create(chipManager->payStackHome.Get());
    BindSeats();
    const sr::Ref<KolviEngine::Transform> board = RouletteTableParts::FindLogged(own.Get(), kSeatBoardName);
    seatBoard = board ? board->get_gameObject()->AddComponent<SeatBoard>() : nullptr;
    SizeBetAreas();
    const sr::Ref<KolviEngine::Transform> wheel = RouletteTableParts::FindLogged(own.Get(), kWheelName);
    wheelFace = wheel ? RouletteTableParts::FindLogged(wheel.Get(), WheelRotor::kFaceName) : nullptr;
    ball = wheel ? RouletteTableParts::FindLogged(wheel.Get(), WheelRotor::kBallName) : nullptr;
    rotor.Bind(wheelFace.Get(), ball.Get());
    ballMotion.Bind(ball.Get());
    BindBallAudio();
    markerObject = RouletteTableParts::FindLogged(own.Get(), ResultMarker::kMarkerName);
    marker.Bind(markerObject.Get());
}

void RouletteTable::BindBallAudio()
{
    // A ball without its own source stays silent; the filter is added when the scene has none.
    const sr::Ref<KolviEngine::AudioSource> source = ball ? ball->get_gameObject()->GetComponent<KolviEngine::AudioSource>() : nullptr;
    if (!source)
        return ballMotion.BindAudio(nullptr, nullptr);
    // The ball is not null here, because the source was taken from its object.
    sr::Ref<KolviEngine::AudioLowPassFilter> filter = ball->get_gameObject()->GetComponent<KolviEngine::AudioLowPassFilter>();
    if (!filter)
        filter = ball->get_gameObject()->AddComponent<KolviEngine::AudioLowPassFilter>();
    ballMotion.BindAudio(source.Get(), filter.Get());
}

// Fills seats with exactly kSeatSlots entries, null where the scene lacks the place, so that an
// index into the list is always the view index. A seat component already in the scene keeps its
// type; otherwise place 0 becomes the own seat and the others become OtherSeat.
void RouletteTable::BindSeats()
{
    seats.clear();
    const sr::Ref<KolviEngine::Transform> holder = RouletteTableParts::FindLogged(get_transform().Get(), kSeatsName);
    for (int32_t i = 0; i < kSeatSlots; ++i)
    {
        const sr::Ref<KolviEngine::Transform> place =
            holder ? RouletteTableParts::FindLogged(holder.Get(), kSeatPrefix + std::to_string(i)) : nullptr;
        sr::Ref<TableSeat> seat;
        if (place)
        {
            seat = place->get_gameObject()->GetComponent<TableSeat>();
            if (!seat && i == 0)
                seat = place->get_gameObject()->AddComponent<OwnSeat>();
            else if (!seat)
                seat = place->get_gameObject()->AddComponent<OtherSeat>();
            seat->viewIndex = i;
        }
        seats.push_back(seat);
    }
}

// Builds three lists: betAreas and betStacks, indexed by area id, and areaOrder, which holds the
// ids in the order the scene's children stand in. An area without a usable mesh still gets its
// chip stack, so bets can be shown on it, but this method then gives it no tap handler and no
// collider.
void RouletteTable::SizeBetAreas()
{
    betAreas.clear();
    betStacks.clear();
    areaOrder.clear();
    const sr::Ref<KolviEngine::Transform> holder = RouletteTableParts::FindLogged(get_transform().Get(), kBetAreasName);
    const std::string prefix = kAreaPrefix;
    for (int32_t c = 0; holder && c < holder->get_childCount(); ++c)
    {
        const std::string name = holder->GetChild(c)->get_gameObject()->get_name()->ToUtf8();
        // The whole name is compared, so the child numbered 1 is not taken for 10, and children
        // with other names are skipped. If the scene lists area 3 before area 0, areaOrder starts
        // with 3, 0.
        for (int32_t i = 0; i < int32_t(kBetAreaCount); ++i)
            if (name == prefix + std::to_string(i))
                areaOrder.push_back(i);
    }
    for (int32_t i = 0; i < int32_t(kBetAreaCount); ++i)
    {
        const sr::Ref<KolviEngine::Transform> area =
            holder ? RouletteTableParts::FindLogged(holder.Get(), kAreaPrefix + std::to_string(i)) : nullptr;
        // Both lists grow before the area is tested, so that entry i stays area i even when a
        // child is missing. The back() below is then this area's own entry.
        betAreas.push_back(area);
        betStacks.push_back(nullptr);
        if (!area)
            continue;
        sr::Ref<BetChipStack> stack = area->get_gameObject()->GetComponent<BetChipStack>();
        if (!stack)
            stack = area->get_gameObject()->AddComponent<BetChipStack>();
        stack->areaId = i;
        betStacks.back() = stack;
        const sr::Ref<KolviEngine::MeshFilter> filter = area->get_gameObject()->GetComponent<KolviEngine::MeshFilter>();
        const sr::Ref<KolviEngine::Mesh> mesh = filter ? filter->get_sharedMesh() : nullptr;
        const sr::Ref<sr::Array<KolviEngine::Vector3>> vertices = mesh ? mesh->get_vertices() : nullptr;
        if (!vertices || vertices->Length() == 0)
        {
            GameCore::LogWithStack("bet area " + std::to_string(i) + " has no quad", kTableTag);
            continue;
        }
        // The bounds start from the first vertex and not from zero, which would stretch the box to
        // the origin for a mesh lying wholly to one side of it.
        KolviEngine::Vector3 low = (*vertices)[0];
        KolviEngine::Vector3 high = low;
        for (uintptr_t v = 1; v < vertices->Length(); ++v)
        {
            const KolviEngine::Vector3 at = (*vertices)[v];
            low = KolviEngine::Vector3(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
            high = KolviEngine::Vector3(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
        }
        sr::Ref<BetAreaTap> tap = area->get_gameObject()->GetComponent<BetAreaTap>();
        if (!tap)
            tap = area->get_gameObject()->AddComponent<BetAreaTap>();
        tap->area = i;
        sr::Ref<KolviEngine::BoxCollider> box = area->get_gameObject()->GetComponent<KolviEngine::BoxCollider>();
        if (!box)
            box = area->get_gameObject()->AddComponent<KolviEngine::BoxCollider>();
        // The content's quads are centred on their object; the collider's centre stays there.
        const KolviEngine::Vector3 middle = (low + high) * 0.5f;
        if (std::abs(middle.x) > kAreaThickness || std::abs(middle.y) > kAreaThickness || std::abs(middle.z) > kAreaThickness)
            GameCore::LogWithStack("bet area " + std::to_string(i) + "'s quad is off its centre", kTableTag);
        // A flat quad has no extent along one axis. The minimum thickness gives the collider some
        // depth there, while a wider side keeps the size of the quad.
        box->set_size(KolviEngine::Vector3(std::max(high.x - low.x, kAreaThickness), std::max(high.y - low.y, kAreaThickness),
                                           std::max(high.z - low.z, kAreaThickness)));
    }
}

// Brings each seat in line with the controller: the seat's view index is turned into the server's
// chair, and that chair is asked for a player. SetPlayer is called for an occupied seat each time,
// also when it was occupied before; a seat that is already empty is not released again.
void RouletteTable::SeatPlayers()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    TableUi* ui = TableUi::get_Instance();
    SeatPanel* panel = ui ? ui->get_SeatPanel() : nullptr;
    for (const sr::Ref<TableSeat>& seat : seats)
    {
        if (!seat)
            continue;
        const bool occupied = game->IsChairOccupied(game->ViewToServerChair(seat->viewIndex));
        if (occupied)
            seat->SetPlayer();
        else if (!seat->isEmpty)
        {
            // This comes before Release, while the seat still names the leaver's chair. Bets left
            // waiting could otherwise be shown for the next player who takes that chair.
            DropPendingBets(seat->chair);
            seat->Release();
        }
        // The panel and the board are opposites: a taken seat shows its panel entry, a free one
        // shows its slot on the board. Either may be missing, and the seat itself is updated all
        // the same.
        if (panel)
            occupied ? panel->Show(seat->viewIndex) : panel->Hide(seat->viewIndex);
        if (seatBoard)
            occupied ? seatBoard->HideSlot(seat->viewIndex) : seatBoard->ShowSlot(seat->viewIndex);
    }
}

// Takes a view index, not a server chair. Null has two meanings: an index outside the list, which
// is logged, or a place the scene lacks, which is not logged again here.
TableSeat* RouletteTable::SeatAt(int32_t viewIndex) const
{
    if (viewIndex < 0 || viewIndex >= int32_t(seats.size()))
    {
        GameCore::LogWithStack("no seat " + std::to_string(viewIndex), kTableTag);
        return nullptr;
    }
    return seats[size_t(viewIndex)].Get();
}

// Takes the server's chair and searches only the occupied seats. A valid chair that no seat shows
// gives null without a log, as bets can arrive for it; a chair outside 0 to 5 is logged.
TableSeat* RouletteTable::SeatOfChair(int32_t chair) const
{
    if (chair < 0 || chair >= int32_t(kSeatCount))
    {
        GameCore::LogWithStack("chair " + std::to_string(chair) + " is beyond the table's seats", kTableTag);
        return nullptr;
    }
    for (const sr::Ref<TableSeat>& seat : seats)
        if (seat && !seat->isEmpty && seat->chair == chair)
            return seat.Get();
    return nullptr;
}

KolviEngine::Transform* RouletteTable::BetArea(int32_t area) const
{
    return area >= 0 && area < int32_t(betAreas.size()) ? betAreas[size_t(area)].Get() : nullptr;
}

// Works in two parts: seats and gold are refreshed by each snapshot, while bets and phase are
// taken only on joining. SeatPlayers runs first, because the gold below is matched to seats by the
// chair they hold.
void RouletteTable::OnTableSnapshot(sr::Ref<GameCore::GameEvent> event)
{
    const TableSnapshot& snapshot = GameCore::ExpectEvent<TableSnapshotEvent>(event).Value;
    SeatPlayers();
    for (const sr::Ref<TableSeat>& seat : seats)
        if (seat && !seat->isEmpty && seat->chair >= 0 && seat->chair < int32_t(kSeatCount))
        {
            const int64_t gold = snapshot.seatGold[size_t(seat->chair)];
            seat->SetGold(gold);
        }
    // Joining between rounds or while betting runs; the other phases wait for the next round.
    const int32_t status = snapshot.status;
    // In any other state the table has already joined, and the round runs on from the events.
    // Going on would overwrite the waiting bets and the area amounts and restart the phase.
    if (CurrentState() != &InitialState::Instance())
        return;
    // The round's bets so far: on their stacks at once once betting is over, else as betting opens.
    pendingBets.clear();
    areaAmounts.fill(0);
    // Each bet bounded so that neither an area's nor a chair's sum can overflow.
    constexpr int64_t kBetCap = std::numeric_limits<int64_t>::max() / int64_t(kSeatCount * kBetAreaCount);
    // There are 6 * 50 = 300 bets, and each is held to a 300th of the largest int64, so even all
    // of them together fit. A negative bet counts as 0.
    const auto betOf = [&](int32_t chair, int32_t area) {
        return std::clamp<int64_t>(snapshot.seatAreaBets[size_t(chair)][size_t(area)], 0, kBetCap);
    };
    // The snapshot's gold is what each chair kept after its bets.
    std::array<int64_t, kSeatCount> goldBefore{};
    for (int32_t chair = 0; chair < int32_t(kSeatCount); ++chair)
    {
        int64_t staked = 0;
        for (int32_t area = 0; area < int32_t(kBetAreaCount); ++area)
            staked += betOf(chair, area);
        // A chair with 400 left after bets of 100 and 500 had 1000. Each of its bets below carries
        // this same amount, not one lowered bet by bet.
        goldBefore[size_t(chair)] = GoldBeforeBets(snapshot.seatGold[size_t(chair)], staked);
    }
    for (int32_t area = 0; area < int32_t(kBetAreaCount); ++area)
        for (int32_t chair = 0; chair < int32_t(kSeatCount); ++chair)
        {
            const int64_t bet = betOf(chair, area);
            areaAmounts[size_t(area)] += bet;
            if (bet > 0)
                AddPendingBet({chair, bet, area}, goldBefore[size_t(chair)]);
        }
    // Once betting is over the chips must already lie on the table. They are put there first,
    // which also makes the other seats remember their bets, and only then is the seats' round data
    // cleared or kept by ClearSeats.
    if (status == kSpinStatus || status == kSettleStatus)
    {
        ApplyPendingBetsInstantly();
        SetChipFlag();
        ClearSeats();
        if (TableUi* ui = TableUi::get_Instance())
            ui->HideBetPanel();
    }
    const int32_t number = snapshot.lastNumber;
    if (status == kBettingStatus)
    {
        // The state objects are shared, so the length is written into the object before the change
        // to it; a value left from an earlier round would be used otherwise.
        BettingState::Instance().length = float(snapshot.secondsLeft);
        ChangeState(&BettingState::Instance());
    }
    else if (status == kSpinStatus && number <= kDoubleZero)
        JoinSpin(number, float(snapshot.secondsLeft));
    else if (status == kSettleStatus && number <= kDoubleZero)
    {
        // The number is set directly, without choosing a recording, as the ball's run is already
        // over.
        winningNumber = number;
        // The two result bytes stay 0, because a snapshot does not carry them.
        Settlement known;
        std::copy(std::begin(snapshot.seatWin), std::end(snapshot.seatWin), std::begin(known.seatWin));
        std::copy(std::begin(snapshot.seatGold), std::end(snapshot.seatGold), std::begin(known.seatGold));
        // The winnings are given to the seats before the state changes, so the state that is
        // entered finds them there.
        Settle(known);
        // Joined while settling: the step the seconds left fall in (the payout's last seconds,
        // the collection's four before them, else the announcement).
        const float left = float(snapshot.secondsLeft);
        const float payoutFrom = float(snapshot.settleMark);
        // With a settleMark of 3 and a lead of 4, 3 seconds left joins in the payout, 7 in the
        // collection and 8 in the announcement.
        if (left <= payoutFrom)
            ChangeState(&PayoutState::Instance());
        else if (left <= payoutFrom + kCollectLead)
            ChangeState(&CollectState::Instance());
        else
            ChangeState(&ResultAnnounceState::Instance());
    }
    else
    {
        // Other statuses reach this branch too and go idle without a log. A line is written only
        // when a spin or settle status came with a number above 37.
        if (status == kSpinStatus || status == kSettleStatus)
            GameCore::LogWithStack("snapshot of status " + std::to_string(status) + " with number " + std::to_string(number) +
                                       " off the wheel",
                                   kTableTag);
        ChangeState(&IdleState::Instance());
    }
}

// Only raises the flag; the state is not changed here.
void RouletteTable::OnBettingOpen(sr::Ref<GameCore::GameEvent>) { proceed = 1; }

void RouletteTable::OnWinningNumber(sr::Ref<GameCore::GameEvent> event)
{
    const WinningNumber number = GameCore::ExpectEvent<WinningNumberEvent>(event).Value;
    StartResult(number.number);
}

// An event whose mark is false is ignored, so this handler can set the own seat's mark but not
// take it away.
void RouletteTable::OnOwnSeatMark(sr::Ref<GameCore::GameEvent> event)
{
    if (!GameCore::ExpectEvent<OwnSeatMarkEvent>(event).Value.marked)
        return;
    if (TableSeat* own = SeatAt(0))
        own->isMarked = true;
}

// Joins a spin that is already running, so that the recording ends when the seconds left do.
void RouletteTable::JoinSpin(int32_t number, float secondsLeft)
{
    ChooseRecording(number);
    if (!recording || !recording->path)
    {
        // No recording of the number: the ball spins freely for the time left.
        FreeSpinState::Instance().length = secondsLeft;
        return ChangeState(&FreeSpinState::Instance());
    }
    const float duration = recording->path->Duration();
    // With 12 seconds left and a recording of 8, the ball first spins freely for 4, which leaves 8
    // for the recording. With only 5 left there is no time for that, and the path state starts at
    // once with a length of 5.
    if (secondsLeft - duration > 0)
    {
        FreeSpinState::Instance().length = secondsLeft - duration;
        return ChangeState(&FreeSpinState::Instance());
    }
    PathSpinState::Instance().length = secondsLeft;
    ChangeState(&PathSpinState::Instance());
}

void RouletteTable::OnSettlement(sr::Ref<GameCore::GameEvent> event) { Settle(GameCore::ExpectEvent<SettlementEvent>(event).Value); }

// Called for the server's settlement and for one rebuilt from a snapshot. It keeps the whole
// record and gives each occupied seat its winnings, with a negative win counted as 0. The seats'
// gold is not changed here; the new amounts wait in settlement.
void RouletteTable::Settle(const Settlement& known)
{
    settlement = known;
    settled = true;
    for (const sr::Ref<TableSeat>& seat : seats)
    {
        if (!seat || seat->isEmpty)
            continue;
        if (seat->chair < 0 || seat->chair >= int32_t(kSeatCount))
        {
            GameCore::LogWithStack("settlement for chair " + std::to_string(seat->chair) + " beyond the six seats", kTableTag);
            continue;
        }
        seat->winnings = std::max<int64_t>(settlement.seatWin[size_t(seat->chair)], 0);
        seat->hasWinnings = seat->winnings > 0;
    }
}

// Starts the recorded spin at its full length. If no recording was found, which ChooseRecording
// has logged, the current state stays as it is.
void RouletteTable::StartResult(int32_t number)
{
    ChooseRecording(number);
    if (!recording)
        return;
    PathSpinState::Instance().length = recording->path->Duration();
    ChangeState(&PathSpinState::Instance());
}

// Hands the chips on the stacks over to the caller. Each stack's chips are listed before it is
// cleared, as there would be nothing left to return afterwards, and the area amounts go back to 0
// with them.
sr::Vector<sr::Ref<Chip>> RouletteTable::CollectAllChips()
{
    sr::Vector<sr::Ref<Chip>> taken;
    for (const sr::Ref<BetChipStack>& stack : betStacks)
    {
        if (!stack)
            continue;
        for (const sr::Ref<Chip>& chip : stack->VisibleChips())
            taken.push_back(chip);
        stack->ClearAll(false);
    }
    areaAmounts.fill(0);
    return taken;
}

// The steps depend on their order: the area's amount is bounded and counted first, the gold before
// the bet is read next, and the seat's new gold is written last.
void RouletteTable::OnBetPlaced(sr::Ref<GameCore::GameEvent> event)
{
    const BetPlaced& placed = GameCore::ExpectEvent<BetPlacedEvent>(event).Value;
    const SeatBet bet = placed.bet;
    if (bet.area < 0 || bet.area >= int32_t(kBetAreaCount) || bet.chair < 0 || bet.chair >= int32_t(kSeatCount))
    {
        GameCore::LogWithStack("bet of chair " + std::to_string(bet.chair) + " on area " + std::to_string(bet.area) +
                                   " is outside the table",
                               kTableTag);
        return;
    }
    TableSeat* seat = SeatOfChair(bet.chair);
    if (seat)
        seat->betTotal = placed.seatBetTotal;
    // Bounded first: the amount comes from the wire.
    int64_t& held = areaAmounts[size_t(bet.area)];
    // The area's amount stays between 0 and the largest int64. With 300 on the area, an amount of
    // -500 becomes -300 and leaves it empty.
    const int64_t added = std::clamp<int64_t>(bet.amount, -held, std::numeric_limits<int64_t>::max() - held);
    held += added;
    // The reported gold is what is left after the bet: the bet is checked against the gold before it,
    // the seat's until now (the reported gold and the bet for a chair not shown yet).
    const int64_t goldBefore = seat ? seat->gold : GoldBeforeBets(placed.seatGold, added);
    // An amount bounded to 0 moves no chips and takes neither branch. Outside betting the bet has
    // been counted above, so only its chips wait.
    if (added != 0 && !IsBetting())
    {
        GameCore::Log("bet of chair " + std::to_string(bet.chair) + " on area " + std::to_string(bet.area) + " waits for betting",
                      kTableTag);
        AddPendingBet({bet.chair, added, bet.area}, goldBefore);
    }
    else if (added != 0)
        FlyBet({bet.chair, added, bet.area}, goldBefore);
    // This has to follow the reading of goldBefore, which is taken from the seat's old gold.
    if (seat)
        seat->SetGold(placed.seatGold);
}

// Moves the chips of one bet; the caller has already counted the amount for the area. A negative
// amount takes chips back. It was bounded to no less than minus the area's holding, so negating it
// cannot overflow.
void RouletteTable::FlyBet(const SeatBet& bet, int64_t goldBefore)
{
    TableSeat* seat = SeatOfChair(bet.chair);
    BetChipStack* stack = BetAreaById(bet.area);
    if (!seat || !stack)
    {
        GameCore::LogWithStack("bet of chair " + std::to_string(bet.chair) + " on area " + std::to_string(bet.area) +
                                   " without a seat or an area",
                               kTableTag);
        return;
    }
    if (!chipManager)
        return;
    // Another player's seat moves its own chips, and the code below serves the own seat. The span
    // points at the caller's bet and is valid only during this call.
    if (OtherSeat* other = dynamic_cast<OtherSeat*>(seat))
        return other->PlaceBets(false, std::span(&bet, 1), goldBefore);
    // The bet's chips fly from the seat's stand onto the area, or back.
    if (bet.amount < 0)
        chipManager->QueueFlightFromStack(seat, stack, bet.amount, true, -bet.amount);
    else
        chipManager->QueueFlight(seat, bet.amount, stack, 0, kBetSpacing, false, true, 0,
                                 seat->view ? seat->view->LandingPosition() : stack->get_transform()->get_position(), kBetSpeedFactor);
}

// Keeps at most one entry for each pair of chair and area. A bet for a pair already waiting is
// added to its entry, which keeps the gold from before the first bet. A withdrawal with nothing
// waiting is dropped here, as there are no waiting chips to take back.
void RouletteTable::AddPendingBet(const SeatBet& bet, int64_t goldBefore)
{
    const auto same = std::find_if(pendingBets.begin(), pendingBets.end(), [&](const PendingBet& held) {
        return held.bet.chair == bet.chair && held.bet.area == bet.area;
    });
    if (same == pendingBets.end())
    {
        if (bet.amount > 0)
            pendingBets.push_back({bet, goldBefore});
        return;
    }
    // Both bounded by the bet's handling: the area's amount never leaves 0 to the largest int64.
    int64_t& amount = same->bet.amount;
    // The held amount is first lowered to leave room for the new one, so the sum cannot overflow.
    // With 500 waiting, -200 leaves 300; a further -300 leaves 0, and the entry is removed.
    amount = std::clamp<int64_t>(amount, 0, std::numeric_limits<int64_t>::max() - std::max<int64_t>(bet.amount, 0)) + bet.amount;
    if (amount <= 0)
        pendingBets.erase(same);
}

void RouletteTable::ApplyPendingBets()
{
    if (!pendingBets.empty())
        GameCore::Log(std::to_string(pendingBets.size()) + " pending bets fly onto their areas", kTableTag);
    // The list is moved out and the member left empty before the first flight, so a bet added
    // meanwhile goes into a new list and does not disturb this loop.
    const std::vector<PendingBet> bets = std::exchange(pendingBets, {});
    for (const PendingBet& pending : bets)
        FlyBet(pending.bet, pending.goldBefore);
}

// Puts the waiting bets on their areas without a flight. The other seats are told of their bets by
// RememberBets, since PlaceBets, which gets them in FlyBet, is not used on this way. A bet whose
// seat or area is missing is logged and not kept.
void RouletteTable::ApplyPendingBetsInstantly()
{
    if (!pendingBets.empty())
        GameCore::Log(std::to_string(pendingBets.size()) + " pending bets shown on their areas", kTableTag);
    const std::vector<PendingBet> bets = std::exchange(pendingBets, {});
    for (const PendingBet& pending : bets)
    {
        const SeatBet& bet = pending.bet;
        TableSeat* seat = SeatOfChair(bet.chair);
        BetChipStack* stack = BetAreaById(bet.area);
        if (seat && stack)
        {
            ShowChips(seat, stack, bet.amount);
            if (OtherSeat* other = dynamic_cast<OtherSeat*>(seat))
                other->RememberBets(std::span(&bet, 1));
        }
        else
            GameCore::LogWithStack("pending bet of chair " + std::to_string(bet.chair) + " without a seat or an area", kTableTag);
    }
}

// Removes only the waiting chips of the chair; areaAmounts still counts the bets.
void RouletteTable::DropPendingBets(int32_t chair)
{
    std::erase_if(pendingBets, [chair](const PendingBet& pending) { return pending.bet.chair == chair; });
}

// Resets the empty seats as well as the taken ones, and does so even when there is no panel to
// switch back to showing gold.
void RouletteTable::ResetSeats()
{
    TableUi* ui = TableUi::get_Instance();
    SeatPanel* panel = ui ? ui->get_SeatPanel() : nullptr;
    for (const sr::Ref<TableSeat>& seat : seats)
        if (seat)
        {
            seat->ResetRound();
            if (panel)
                panel->SetAmountMode(seat->viewIndex, SeatPanelEntry::kGoldMode);
        }
}

// The other seats clear their round, while the own seat keeps its bets and is skipped when empty.
// A missing seat needs no test, because casting a null pointer gives null.
void RouletteTable::ClearSeats()
{
    for (const sr::Ref<TableSeat>& seat : seats)
        if (OtherSeat* other = dynamic_cast<OtherSeat*>(seat.Get()))
            other->ClearRound();
    if (OwnSeat* own = dynamic_cast<OwnSeat*>(SeatAt(0)); own && !own->isEmpty)
        own->KeepRoundBets();
}

// The list has 50 entries, 0 to 49, so area 50, which stands for none, gives null like any other
// id outside it.
BetChipStack* RouletteTable::BetAreaById(int32_t area) const
{
    return area >= 0 && size_t(area) < betStacks.size() ? betStacks[size_t(area)].Get() : nullptr;
}

// Splits the amount into chips and adds them to the stack directly, each marked with its seat as
// owner before it goes on.
void RouletteTable::ShowChips(TableSeat* seat, BetChipStack* stack, int64_t amount)
{
    if (!seat || !stack)
    {
        GameCore::LogWithStack("chips of " + std::to_string(amount) + " without a seat or an area", kTableTag);
        return;
    }
    const sr::Ref<ChipPool> pool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
    // The amount is the server's: at most the area's cap of chips, large values first.
    for (const int32_t id : ChipBreakdown::LargestChipsFor(amount, kAreaChipCap))
    {
        const sr::Ref<Chip> chip = pool ? pool->Spawn(id, false) : nullptr;
        // When no chip can be had the rest is given up, and the chips already added stay on the
        // stack.
        if (!chip)
            return;
        chip->owner = sr::Ref<TableSeat>(seat);
        stack->AddChip(chip.Get());
    }
}

// Clears the stacks without returning their chips. Unlike CollectAllChips, it leaves areaAmounts
// as it is.
void RouletteTable::ClearAreas()
{
    for (const sr::Ref<BetChipStack>& stack : betStacks)
        if (stack)
            stack->ClearAll(true);
}

// The text is dropped without a log when messages are muted or when the interface or its panel is
// not there.
void RouletteTable::ShowTableMessage(const std::string& text)
{
    if (muteMessages)
        return;
    TableUi* ui = TableUi::get_Instance();
    if (MessagePanel* panel = ui ? ui->get_MessagePanel() : nullptr)
        panel->Show(text, true, 5.0f);
}

std::vector<int32_t> RouletteTable::WinningAreas(int32_t number) { return RouletteWheelOrder::WinningAreas(number); }

// Reads winningNumber, so the number must have been set before the call. An area without a stack
// is left out, which can make this list shorter than that of WinningAreas.
sr::Vector<sr::Ref<BetChipStack>> RouletteTable::WinningAreaViews() const
{
    sr::Vector<sr::Ref<BetChipStack>> views;
    for (const int32_t area : WinningAreas(winningNumber))
        if (BetChipStack* stack = BetAreaById(area))
            views.push_back(stack);
    return views;
}

int64_t RouletteTable::ChipValueOf(int32_t chipId) { return ChipBreakdown::ChipValueOf(chipId, ChipBreakdown::TableValues()); }

int32_t RouletteTable::ChipIdOf(int64_t value) { return ChipBreakdown::ChipIdOf(value, ChipBreakdown::TableValues()); }

// Counts the characters of the longest chip value: values of 500 and 10000 give 5. With no values
// the result is 0.
int32_t RouletteTable::LongestChipText()
{
    size_t longest = 0;
    for (const int64_t value : ChipBreakdown::TableValues())
        longest = std::max(longest, std::to_string(value).size());
    return int32_t(longest);
}

// The own seat has a fixed slot, given without looking at slotsInUse. The others get the lowest
// free one: with 0 and 2 in use the answer is 1. When all are taken the result is -1, which the
// caller must test before using it as an index.
int32_t RouletteTable::FreeDisplaySlot(int32_t viewIndex, std::span<const int32_t> slotsInUse)
{
    if (viewIndex == 0)
        return kOwnDisplaySlot;
    for (int32_t slot = 0; slot < kOtherDisplaySlots; ++slot)
        if (std::find(slotsInUse.begin(), slotsInUse.end(), slot) == slotsInUse.end())
            return slot;
    GameCore::LogWithStack("no display slot for seat " + std::to_string(viewIndex), kTableTag);
    return -1;
}

// The degrees one pocket takes up, then the full turn. A layout of 38 pockets gives about 9.47 and
// 360.
KolviEngine::Vector2 RouletteTable::PocketAngle() const
{
    return {360.0f / float(RouletteWheelOrder::GetLayout(wheelLayout).size()), 360.0f};
}

// Counts the pockets from the place where the path ends to the slot of the number in the current
// layout. A missing path counts as ending at pocket 0. An unknown number gives 0, which is also a
// valid offset, so the result does not show the difference.
int32_t RouletteTable::WheelOffset(const BallPath* path, int32_t number) const
{
    const WheelLayout& table = RouletteWheelOrder::GetLayout(wheelLayout);
    const int32_t n = kPocketCount;
    const int32_t end = path ? path->endPocket : 0;
    const auto found = std::find(table.begin(), table.end(), number);
    if (found == table.end())
        return 0;
    const int32_t i = int32_t(found - table.begin());
    // Mirrored, the slots are counted from the other end. With 38 pockets, slot 5 and end 10, the
    // plain offset is -5, which the loop turns into 33; the mirrored one is 37 - 5 - 10 = 22.
    int32_t offset = mirrored ? (n - 1 - i) - end : i - end;
    while (offset < 0)
        offset += n;
    return offset;
}

// Sets the winning number and looks for a recording that ends in its slot. The old recording is
// dropped first, so after a failure the caller finds null and not the spin of an earlier number;
// winningNumber is changed even then.
void RouletteTable::ChooseRecording(int32_t number)
{
    winningNumber = number;
    recording = nullptr;
    if (number < 0 || number > kDoubleZero)
    {
        GameCore::LogWithStack("winning number " + std::to_string(number) + " is not on the wheel", kTableTag);
        return;
    }
    // A recording is searched by slot, and a number's slot depends on the layout, so a later
    // layout may have a recording where an earlier one has none. The first hit wins, and only then
    // do the wheel's layout and the ball's model change.
    for (int32_t layout = 0; layout < WheelRotor::kLayoutCount; ++layout)
    {
        wheelSlot = RouletteWheelOrder::SlotOf(number, layout);
        GameCore::Log("number " + std::to_string(number) + " is slot " + std::to_string(wheelSlot) + " of layout " + std::to_string(layout), kTableTag);
        recording = SpinLibrary::get_Instance().PickForSlot(wheelSlot);
        if (recording)
        {
            SetWheelLayout(layout);
            SetBallModel(recording->ballModel);
            return;
        }
    }
    GameCore::LogWithStack("no recording for number " + std::to_string(number) + " in any layout", kTableTag);
}

// Chooses the recording and turns mirroring off, but changes no state, so the ball is not set
// spinning from here.
void RouletteTable::ShowResult(int32_t number)
{
    ChooseRecording(number);
    mirrored = false;
    GameCore::Log(recording ? recording->ToString() : "no recording", kTableTag);
}

// Picks by seed and by a range of milliseconds instead of by number, so winningNumber, wheelSlot
// and the layout keep their values. The value argument appears only in the log. Mirroring is set
// from the model even when no recording is found.
void RouletteTable::ChooseRecordingByDuration(int32_t value, int32_t model, int32_t seed, int32_t minMs, int32_t maxMs)
{
    mirrored = model == 1;
    recording = SpinLibrary::get_Instance().PickByDuration(seed, minMs, maxMs);
    if (!recording)
    {
        GameCore::LogWithStack("no recording for " + std::to_string(value) + " model " + std::to_string(model) + " between " +
                                   std::to_string(minMs) + " and " + std::to_string(maxMs) + " ms, seed " + std::to_string(seed),
                               kTableTag);
        return;
    }
    SetBallModel(recording->ballModel);
}

// Runs the choice for each number on layout 0, and the log then names those without a recording.
// Each call overwrites the one before, so the table is left with the choice for the last number.
void RouletteTable::ChooseForAllNumbers()
{
    for (const int32_t number : RouletteWheelOrder::GetLayout(0))
        ChooseRecording(number);
}

void RouletteTable::AnnounceNumber() { TableVoice::AnnounceNumber(winningNumber); }

void RouletteTable::SetBallModel(int32_t model)
{
    if (model == ballModel)
        return;
    ballModel = model;
    GameCore::Log("ball model " + std::to_string(model), kTableTag);
}

// The rotor is told only when the layout changes, so wheelLayout must match what the wheel shows
// from the start.
void RouletteTable::SetWheelLayout(int32_t layout)
{
    if (layout == wheelLayout)
        return;
    wheelLayout = layout;
    rotor.ShowLayout(layout);
    GameCore::Log("wheel layout " + std::to_string(layout), kTableTag);
}
} // namespace Roulette
