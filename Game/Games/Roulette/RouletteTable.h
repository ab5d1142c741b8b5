#pragma once
// The roulette scene's table: one instance, reachable while it lives. This share holds what
// decides the spin shown for the server's number: the recording and wheel layout chosen for it,
// the turn that brings the recording's end slot under the number, and the chip values' lookups.
// Its start-up binds the scene: the chip pool and chip manager, the six seats and the 50 bet
// areas' colliders; the snapshot and the bets placed keep the seats' gold. The round's states
// join it in the next shares. Main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class ChipManager;
class TableSeat;

class RouletteTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RouletteTable, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kBettingPhase = 2;

    static RouletteTable* get_Instance() { return s_Instance; }

    static constexpr const char* kChipsName = "Chips";
    static constexpr const char* kSeatsName = "Seats";
    static constexpr const char* kSeatPrefix = "Seat";
    static constexpr const char* kBetAreasName = "BetAreas";
    static constexpr const char* kAreaPrefix = "Area";
    static constexpr int32_t kSeatSlots = 6;
    static constexpr float kAreaThickness = 0.02f;

    // Becomes the instance, makes sure the recordings are loaded and sets up the scene.
    void Awake();
    void OnDestroy();
    // The chip pool's prefabs (from the bundle unless registered), the chip manager on its child
    // (made when missing, with a line), the pool column, the seats and the bet areas' colliders.
    void SetUpScene();
    // Seats 0-5 on children Seat0-Seat5 of Seats, each with its view index, seat 0 the own seat;
    // a missing one is a line and leaves its place empty.
    void BindSeats();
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

    void OnTableSnapshot(sr::Ref<GameCore::GameEvent> event);
    // A chair or area outside the table is one line and nothing else.
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);

    static std::vector<int32_t> WinningAreas(int32_t number);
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
    sr::Vector<sr::Ref<KolviEngine::Transform>> betAreas;
    // The area ids in the order the scene lists their quads (what cancelling walks).
    std::vector<int32_t> areaOrder;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline RouletteTable* s_Instance = nullptr;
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
