#pragma once
// The short effect at a seat for each played hand, its card sound and the spoken line in the
// player's voice set; and the two figure effects the seat figures ask for.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"

namespace Landlord
{
class HandEffectPanel final : public PanelBase
{
    KV_CLASS(HandEffectPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "HandEffectPanel";
    // 18 slots per view seat: child "Effect<seat>_<slot>".
    static constexpr size_t kSlots = 18;
    static constexpr size_t kSeats = 3;
    enum Slot : int32_t
    {
        StraightSlot = 0,
        PlaneSlot = 1,
        PairRunSlot = 2,
        FirstJokerSlot = 3,
        SecondJokerSlot = 4,
        BombSlot = 5,
        RocketSlot = 6,
        FourWithSlot = 7,
        ThreeOneSlot = 8,
        ThreeTwoSlot = 9,
        FirstMarkSlot = 10,
        SecondMarkSlot = 11,
        LaterMarkSlot = 12,
        SatFlaggedSlot = 14,
        SatSlot = 15,
        ClockFlaggedSlot = 16,
        ClockSlot = 17,
    };
    static constexpr const char* kVoiceFolder = "Landlord/Sounds/";
    static constexpr const char* kCardSound = "card_out";
    static constexpr const char* kExtraA = "_plane";
    static constexpr const char* kExtraB = "_boom";
    static constexpr const char* kPassSuffix = "_pass_";
    static constexpr const char* kMarkSuffix = "_mark_";
    static constexpr const char* kPairSuffix = "_pair_";
    static constexpr const char* kBombVoice = "_bomb";
    static constexpr const char* kRocketVoice = "_rocket";
    // The spoken line's numbered choices: a pass draws one of four, a play mark one of three.
    static constexpr int32_t kPassLines = 4;
    static constexpr int32_t kMarkLines = 3;

    sr::Vector<sr::Ref<KolviEngine::Transform>> Effects = sr::Vector<sr::Ref<KolviEngine::Transform>>(kSeats * kSlots);
    // The clips the last hand asked for, in order (what a test hears).
    std::vector<std::string> LastSounds;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindEffects(); }
    void BindEffects();
    KolviEngine::Transform* EffectAt(int32_t viewSeat, int32_t slot) const;
    // Off and on again, so its animation starts over.
    static void RestartEffect(KolviEngine::Transform* effect);
    void ShowFigureEffect(int32_t chair, int32_t flaggedSlot);
    void ShowHand(const PlayInfo& hand);
    // The hand's type from its own cards (at most its array's), never from a count elsewhere.
    static CardType Classify(const PlayInfo& hand);
    // Every clip a hand can ask for, in both voice sets, each once: what the game's bundle holds.
    static std::vector<std::string> ClipPaths();

private:
    void ShowPlayMark(int32_t chair);
    void PlayClip(const std::string& name);
    static sr::Enumerator PlayHandEffects(sr::Ref<HandEffectPanel> panel, PlayInfo hand);
};
} // namespace Landlord
