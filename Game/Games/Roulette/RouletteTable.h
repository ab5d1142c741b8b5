#pragma once
// The roulette scene's table: one instance, reachable while it lives. This share holds what
// decides the spin shown for the server's number: the recording and wheel layout chosen for it,
// the turn that brings the recording's end slot under the number, and the chip values' lookups.
// Its start-up binds the scene: the chip pool and chip manager, the six seats and the 50 bet
// areas' colliders; the snapshot and the bets placed keep the seats' gold and the areas' chips.
// Its state machine runs the round (RoundStates.h) on the server's events; the wheel's rotor turns
// the face and the ball. Main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/ResultPresentation.h"
#include "Game/Games/Roulette/RouletteBall.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/WheelRotor.h"
#include "Game/Platform/Runtime/StateMachine.h"
#include "UI/Events/EventInterfaces.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class ActionQueue;
class AreaModeAction;
class BetChipStack;
class ChipManager;
class RoundState;
class SeatBoard;
class TableSeat;

// The betting time the bet-information bar shows.
struct Countdown
{
    void Start(float seconds)
    {
        length = seconds;
        elapsed = 0;
    }
    void SetElapsed(float value) { elapsed = value; }

    float elapsed = 0;
    float length = 0;
};

class RouletteTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RouletteTable, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kBettingPhase = 2;
    // The snapshot's status while betting runs, while the ball spins, and while the round settles.
    static constexpr int32_t kBettingStatus = 21;
    static constexpr int32_t kSpinStatus = 22;
    static constexpr int32_t kSettleStatus = 23;
    // A settling snapshot's collection begins this long before its payout.
    static constexpr float kCollectLead = 4.0f;

    static RouletteTable* get_Instance() { return s_Instance; }

    static constexpr const char* kChipsName = "Chips";
    static constexpr const char* kSeatsName = "Seats";
    static constexpr const char* kSeatPrefix = "Seat";
    static constexpr const char* kBetAreasName = "BetAreas";
    static constexpr const char* kAreaPrefix = "Area";
    static constexpr const char* kWheelName = "Wheel";
    static constexpr const char* kSeatBoardName = "SeatBoard";
    // Chips drawn for one area's total at most.
    static constexpr int32_t kAreaChipCap = 10;
    static constexpr int32_t kSeatSlots = 6;
    // The layer of the table's tappable objects (the bet areas), which the camera's ray looks at.
    static constexpr int32_t kTableLayer = 0;
    static constexpr float kAreaThickness = 0.02f;
    // A bet's chip flight: the least time between two landings of a seat, and its time per distance.
    static constexpr float kBetSpacing = 0.1f;
    static constexpr float kBetSpeedFactor = 0.4f;

    // Becomes the instance, makes sure the recordings are loaded and sets up the scene.
    void Awake();
    void OnDestroy();
    // The round's current state, each frame.
    void Update();
    void ChangeState(RoundState* state);
    GamePlatform::State<RouletteTable>* CurrentState() const;
    // The chip pool's prefabs (from the bundle unless registered), the chip manager on its child
    // (made when missing, with a line), the pool column, the seats and the bet areas' colliders.
    void SetUpScene();
    // Seats 0-5 on children Seat0-Seat5 of Seats, each with its view index, seat 0 the own seat;
    // a missing one is a line and leaves its place empty.
    void BindSeats();
    // The ball's own source and low-pass filter, when its object has a source.
    void BindBallAudio();
    // A box collider on each Area0-Area49 over its quad's extent (thin when flat); the order of
    // the holder's children is the table's area order.
    void SizeBetAreas();
    // The seats of the chairs that are occupied get their players; the others are released.
    void SeatPlayers();

    // Null and a line outside 0-5.
    TableSeat* SeatAt(int32_t viewIndex) const;
    // The occupied seat showing the chair; a chair beyond the six seats is a line.
    TableSeat* SeatOfChair(int32_t chair) const;
    KolviEngine::Transform* BetArea(int32_t area) const;

    // The seats' gold and the areas' chips; a table waiting for its first round goes idle, bets
    // for the seconds left, joins the spin of the snapshot's number for the seconds left (its
    // recording joined late when it is longer), or waits for the settlement.
    void OnTableSnapshot(sr::Ref<GameCore::GameEvent> event);
    // A chair or area outside the table is one line and nothing else; while betting runs the chips
    // fly onto the area's stack (a negative bet takes back, never below 0), else the bet waits.
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);
    void OnBettingOpen(sr::Ref<GameCore::GameEvent> event);
    void OnWinningNumber(sr::Ref<GameCore::GameEvent> event);
    // Kept for the payout; each seat's winnings known at once (the result's message reads them).
    void OnSettlement(sr::Ref<GameCore::GameEvent> event);
    void Settle(const Settlement& known);
    // A join while the ball spins: a free spin for the time the number's recording does not fill
    // (all of it without a recording), else the recording joined late to end with the time left.
    void JoinSpin(int32_t number, float secondsLeft);
    // The server marks the own seat: the chip panel shows its confirm button from then on.
    void OnOwnSeatMark(sr::Ref<GameCore::GameEvent> event);

    // The recording for the number and the spin over its whole length; a number off the wheel or
    // without a recording is one line and no spin.
    void StartResult(int32_t number);
    // Every chip on the areas, taken off them (the stacks emptied, the chips left in the scene,
    // the areas' amounts back to 0).
    sr::Vector<sr::Ref<Chip>> CollectAllChips();
    // Bets reported while betting is closed wait here, one entry a chair and area (so the list is
    // bounded whatever the server sends); a bet taken back below nothing leaves it. `goldBefore` is
    // the seat's gold before the bet (the entry keeps its first one, the gold before all of them):
    // the reports carry the gold after it, which an all-in bet would fail.
    void AddPendingBet(const SeatBet& bet, int64_t goldBefore);
    // Each pending bet flies from its seat's stand onto its area's stack (while betting runs).
    void ApplyPendingBets();
    // Each pending bet's chips on its area's stack at once.
    void ApplyPendingBetsInstantly();
    // The pending bets of a chair, dropped (its player left).
    void DropPendingBets(int32_t chair);
    // Every seat's round started again; betting's end keeps the own seat's bets for a repeat.
    void ResetSeats();
    void ClearSeats();
    // The area's chip stack (on the area's object); null outside 0-49 or without the area.
    BetChipStack* BetAreaById(int32_t area) const;
    // The seat's chips of the amount (at most kAreaChipCap, large values first) on the stack.
    void ShowChips(TableSeat* seat, BetChipStack* stack, int64_t amount);
    // Every stack emptied into the pool.
    void ClearAreas();
    void SetChipFlag() { chipFlag = true; }
    // Shown for 5 s unless messages are muted.
    void ShowTableMessage(const std::string& text);

    static std::vector<int32_t> WinningAreas(int32_t number);
    // The stacks of the areas `winningNumber` wins (the ones the scene has).
    sr::Vector<sr::Ref<BetChipStack>> WinningAreaViews() const;
    // Through the controller's five chip values.
    static int64_t ChipValueOf(int32_t chipId);
    static int32_t ChipIdOf(int64_t value);
    static int32_t LongestChipText();

    static constexpr int32_t kOwnDisplaySlot = 5;
    static constexpr int32_t kOtherDisplaySlots = 5;
    // The display slot of a seat: 5 for the own seat (view 0), else the smallest of 0-4 that no
    // occupied seat shows; -1 and a line when all five are taken.
    static int32_t FreeDisplaySlot(int32_t viewIndex, std::span<const int32_t> slotsInUse);

    bool IsBetting() const { return phase == kBettingPhase; }
    // Degrees per pocket and per turn.
    KolviEngine::Vector2 PocketAngle() const;
    // The slots a recording ending in path's end slot must turn to land on the number.
    int32_t WheelOffset(const BallPath* path, int32_t number) const;

    // Tries layouts 0, 1 and 2 for a recording ending in the number's slot; none is one line.
    void ChooseRecording(int32_t number);
    void ShowResult(int32_t number);
    // A development aid: a recording of a duration between the bounds.
    void ChooseRecordingByDuration(int32_t value, int32_t model, int32_t seed, int32_t minMs, int32_t maxMs);
    void ChooseForAllNumbers();
    // The croupier's voice of `winningNumber`.
    void AnnounceNumber();
    void SetBallModel(int32_t model);
    void SetWheelLayout(int32_t layout);

    int32_t phase = 0;
    // Set when betting opens; the idle state moves on with it.
    int32_t proceed = 0;
    int32_t ballModel = 0;
    int32_t wheelLayout = 0;
    int32_t winningNumber = 0;
    int32_t wheelSlot = 0;
    bool mirrored = false;
    bool chipFlag = true;
    bool muteMessages = false;
    bool keepBettingView = false;
    // The library's recording for the current result, or none.
    SpinRecording* recording = nullptr;
    sr::Ref<ChipManager> chipManager;
    sr::Ref<ChipColumn> poolColumn;
    sr::Vector<sr::Ref<TableSeat>> seats;
    // The free-seat markers, one a display slot of the other seats.
    sr::Ref<SeatBoard> seatBoard;
    sr::Vector<sr::Ref<KolviEngine::Transform>> betAreas;
    // The area ids in the order the scene lists their quads (what cancelling walks).
    std::vector<int32_t> areaOrder;
    // Each area's stack by area id, for the bets placed while betting runs.
    sr::Vector<sr::Ref<BetChipStack>> betStacks;
    // The betting state's animations, one queue each, and its running chip-display switch.
    sr::Vector<sr::Ref<ActionQueue>> bettingActions;
    sr::Ref<AreaModeAction> viewSwitch;
    // The payout's actions while it runs (held here: the state outlives the scene).
    sr::Ref<ActionQueue> payoutActions;
    struct PendingBet
    {
        SeatBet bet;
        int64_t goldBefore = 0;
    };
    std::vector<PendingBet> pendingBets;
    // What each area holds this round, as the bets placed add it up.
    std::array<int64_t, kBetAreaCount> areaAmounts{};
    // The last settlement, until the result hands it to the collect state.
    Settlement settlement;
    bool settled = false;
    WheelRotor rotor;
    // The ball's free spin from its launch until the recording takes it.
    RouletteBall ballMotion;
    ResultMarker marker;
    AreaHighlighter highlighter;
    Countdown countdown;
    // The wheel's turning face and its ball, which the rotor places.
    sr::Ref<KolviEngine::Transform> wheelFace;
    sr::Ref<KolviEngine::Transform> ball;
    // The result's marker, which `marker` moves.
    sr::Ref<KolviEngine::Transform> markerObject;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // A bet's chips onto its area's stack (a negative one's back); a chair without a seat is a line.
    // `goldBefore`: what the seat held before the bet, which the bet must not exceed.
    void FlyBet(const SeatBet& bet, int64_t goldBefore);

    std::unique_ptr<GamePlatform::StateMachine<RouletteTable>> m_Machine;
    static inline RouletteTable* s_Instance = nullptr;
};

// A bet area's tap: the own seat's armed chip on the area while betting runs.
class BetAreaTap final : public KolviEngine::UserBehaviour, public KolviEngine::UI::IPointerClickHandler
{
    KV_CLASS(BetAreaTap, KolviEngine::UserBehaviour)
public:
    void OnPointerClick(KolviEngine::UI::PointerEventData* data) override;

    int32_t area = -1;
};

// The roulette scene's entry: once every part of the scene is awake (the table listens for the
// snapshot), the controller joins the room's table. Beside the table so its own tests, which build
// the scene without a room, never enter one.
class RouletteTableEntry final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RouletteTableEntry, KolviEngine::UserBehaviour)
public:
    void Start();
};
} // namespace Roulette
