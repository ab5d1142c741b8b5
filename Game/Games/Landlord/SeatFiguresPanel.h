#pragma once
// The three seats' figures (one of two per seat, by the player's figure flag), the face-down
// cards in their hands and being thrown, and the cards each seat played on the table. Driven
// only by the table's notifications; every case reads the players and counts as they are then.
#include <array>
#include <span>
#include <cstdint>
#include <string>

#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"

namespace Landlord
{
class SeatFiguresPanel final : public PanelBase
{
    KV_CLASS(SeatFiguresPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "SeatFiguresPanel";
    // The table effect's delay, and the notices of this panel's own posters.
    static constexpr const char* kEffectA = "SeatFigureEffectA";
    static constexpr const char* kEffectB = "SeatFigureEffectB";
    static constexpr const char* kExpression = "FiguresExpression";
    // Children: a seat's root holds its two figures, each figure its animator.
    static constexpr const char* kSeat0Root = "Seat0Root";
    static constexpr const char* kSeat1Root = "Seat1Root";
    static constexpr const char* kFigureA = "FigureA";
    static constexpr const char* kFigureB = "FigureB";
    static constexpr const char* kOwnFigureA = "OwnFigureA";
    static constexpr const char* kOwnFigureB = "OwnFigureB";
    static constexpr const char* kEffect = "TableEffect";
    // A row's element i is the child named by its prefix and i; each seat's played-card slots share
    // one container, under which its played cards are made.
    static constexpr size_t kRow = 20;
    static constexpr std::array<const char*, 15> kRowPrefixes = {
        "Played0/Slot", "Played1/Slot", "PlayedOwn/Slot", "Seat0HeldA_", "Seat0ThrownA_", "Seat0HeldB_", "Seat0ThrownB_", "Seat1HeldA_",
        "Seat1ThrownA_", "Seat1HeldB_",   "Seat1ThrownB_", "OwnHeldA_",     "OwnThrownA_",   "OwnHeldB_",   "OwnThrownB_",
    };
    // A played card is the prefab of its byte; its own name tells it from the slots around it.
    static constexpr const char* kCardPrefabPrefix = "Landlord/Cards/played_card_";
    static constexpr const char* kPlayedCardName = "PlayedCard";
    // The animator states.
    static constexpr std::array<const char*, 3> kWaiting = {"wait_0", "wait_1", "wait_own"};
    static constexpr std::array<const char*, 3> kEntering = {"enter_0", "enter_1", "enter_own"};
    static constexpr const char* kPlaying = "playing";
    static constexpr const char* kBigPlay = "play_big";
    static constexpr const char* kLongPlay = "play_long";
    static constexpr const char* kPlay = "play";
    static constexpr const char* kPass = "pass";
    static constexpr const char* kAccept = "accept";
    static constexpr const char* kCall = "call";
    static constexpr const char* kBombReaction = "react_bomb";
    static constexpr const char* kRocketReaction = "react_rocket";
    static constexpr const char* kLongReaction = "react_long";
    static constexpr const char* kFourReaction = "react_four";
    static constexpr std::array<const char*, 3> kClockStates = {"clock_15", "clock_7", "clock_3"};
    static constexpr size_t kExpressions = 11;

    using Row = std::span<const sr::Ref<KolviEngine::Transform>>;

    sr::Ref<KolviEngine::Transform> OwnFigureA, OwnFigureB;
    sr::Ref<KolviEngine::Animator> OwnAnimatorA, OwnAnimatorB;
    sr::Ref<KolviEngine::Transform> Seat0Root, Seat0FigureA, Seat0FigureB;
    sr::Ref<KolviEngine::Animator> Seat0AnimatorA, Seat0AnimatorB;
    sr::Ref<KolviEngine::Transform> Seat1Root, Seat1FigureA, Seat1FigureB;
    sr::Ref<KolviEngine::Animator> Seat1AnimatorA, Seat1AnimatorB;
    sr::Ref<KolviEngine::Transform> EffectObject;
    // Set in the scene: shown with the last clock reaction.
    sr::Ref<KolviEngine::Transform> Seat0Prop, Seat1Prop, OwnProp;
    // The rows' elements, row after row in `kRowPrefixes` order: the played-card slots of view
    // seats 0, 1 and 2 first.
    sr::Vector<sr::Ref<KolviEngine::Transform>> RowElements = sr::Vector<sr::Ref<KolviEngine::Transform>>(kRowPrefixes.size() * kRow);
    int32_t PlacedCount = 0;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    // The state on the animator of the seat's active figure; a missing animator is one line.
    void PlayState(int32_t viewSeat, const char* state);
    // Hides the seat's four rows, then shows the first `thrown` and `held` of its active figure's.
    void ShowCardBacks(int32_t viewSeat, int32_t thrown, int32_t held);
    void StartPlacement(const PlayInfo& hand);
    void PlaceCard(int32_t chair, uint8_t card);
    void ClearSeatCards(int32_t chair);
    bool FigureBActive(int32_t viewSeat) const;
    Row RowAt(size_t row) const { return Row(RowElements.data() + row * kRow, kRow); }
    Row PlayedSlots(int32_t viewSeat) const { return RowAt(size_t(viewSeat)); }

private:
    struct Seat
    {
        KolviEngine::Transform* root;
        KolviEngine::Transform* figureA;
        KolviEngine::Transform* figureB;
        KolviEngine::Animator* animatorA;
        KolviEngine::Animator* animatorB;
        KolviEngine::Transform* prop;
        // Held A, thrown A, held B, thrown B.
        std::array<Row, 4> rows;
    };
    Seat SeatAt(int32_t viewSeat);
    void ShowFigure(int32_t chair, bool byUser, int32_t userId);
    void HandPlayed(const PlayInfo& hand);
    void PlayerSat(int32_t userId, int32_t chair);
    void ClockWarning(int32_t chair, int32_t secondsLeft);
    // Every occupied chair: the state (null: the seat's waiting one), no thrown backs and either
    // none or the chair's count held.
    void ForOccupied(const char* state, bool heldCounts, bool showFigures);
    void ClearAllSeats();
    static sr::Enumerator Placement(sr::Ref<SeatFiguresPanel> panel, PlayInfo hand);
    static sr::Enumerator TableEffect(sr::Ref<SeatFiguresPanel> panel, float seconds);
};
} // namespace Landlord
