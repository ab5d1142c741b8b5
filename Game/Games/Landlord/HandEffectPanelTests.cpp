// The played-hand effects in the running engine: the effect a hand's kind restarts at its seat,
// the card sound and voice line asked for in the chair's voice set, the play marks by the hands
// played, a pass's voice only, and the figure effects by the seated player's figure flag.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/HandEffectPanel.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"

namespace Landlord
{
namespace
{
constexpr int32_t kEffectsOwn = 1;
constexpr int32_t kEffectsTable = 3;
int32_t g_EffectDraw = 1;
int32_t EffectDraw(int32_t, int32_t) { return g_EffectDraw; }

using Effects = HandEffectPanel;

class HandEffectPanelTest : public Testing::LandlordSceneTest
{
protected:
    HandEffectPanelTest()
    {
        g_EffectDraw = 1;
        sr::RegisterInternalCall("KolviEngine.Random::RandomRangeInt", &EffectDraw);
        GameController::Instance()->SetMyTable(kEffectsTable, kEffectsOwn);
        logic.CardTypeMask = ~uint64_t(0);
        logic.Sexes = {1, 0, 1};

        KolviEngine::GameObject* object = NewObject("Effects");
        for (size_t seat = 0; seat < Effects::kSeats; ++seat)
            for (size_t slot = 0; slot < Effects::kSlots; ++slot)
                Child(object, ("Effect" + std::to_string(seat) + "_" + std::to_string(slot)).c_str())->SetActive(false);
        panel = Add<Effects>(object);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    // The hand as the relay hands it on, and the frame its effects wait for.
    void Play(int32_t chair, std::vector<uint8_t> cards)
    {
        PlayInfo hand{};
        hand.Chair = uint8_t(chair);
        hand.Count = uint8_t(cards.size());
        std::copy(cards.begin(), cards.end(), hand.Cards);
        NotifyCenter::Post(Notice::PlayRelayE, RecordNotice::Of(hand).Get());
        RunFrames(2);
    }
    // The active effect slots of a view seat; each test starts them all off.
    std::vector<int32_t> Shown(int32_t seat)
    {
        std::vector<int32_t> shown;
        for (int32_t slot = 0; slot < int32_t(Effects::kSlots); ++slot)
            if (KolviEngine::Transform* effect = panel->EffectAt(seat, slot); effect && effect->get_gameObject()->get_activeSelf())
                shown.push_back(slot);
        return shown;
    }
    void HideAll()
    {
        for (const sr::Ref<KolviEngine::Transform>& effect : panel->Effects)
            effect->get_gameObject()->SetActive(false);
    }
    static std::string Voice(const char* prefix, const std::string& rest) { return std::string(Effects::kVoiceFolder) + prefix + rest; }
    static std::string Sound(const char* name) { return std::string(Effects::kVoiceFolder) + name; }

    CardLogic& logic = CardLogic::get_Instance();
    Testing::SeatedRoom room{300, kEffectsTable, kEffectsOwn};
    sr::Ref<Effects> panel;
};

// Own chair 1 (the second voice set) at view seat 2; chair 2 (first set) at 0; chair 0 (first) at 1.
TEST_F(HandEffectPanelTest, APassSaysOneOfFourPassLinesShowsNothingAndLeavesTheCounts)
{
    logic.PlayCounter = 2;
    logic.LastPlayCount = 1;
    logic.LastPlayCards[0] = 0x05;
    for (const int32_t draw : {1, 4})
    {
        g_EffectDraw = draw;
        Play(kEffectsOwn, {});
        EXPECT_EQ(panel->LastSounds, (std::vector<std::string>{Voice("woman", Effects::kPassSuffix + std::to_string(draw))}));
        EXPECT_TRUE(Shown(2).empty());
    }
    EXPECT_EQ(logic.PlayCounter, 2);
    EXPECT_EQ(logic.LastPlayCount, 1);
    EXPECT_EQ(logic.LastPlayCards[0], 0x05);
}

TEST_F(HandEffectPanelTest, SinglesShowTheJokersOwnSlotsOrThePlayMarkAndSayTheirValue)
{
    struct Case
    {
        uint8_t card;
        int32_t played;
        std::vector<int32_t> shown;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {0x4E, 0, {Effects::FirstJokerSlot}, {Sound(Effects::kCardSound), Voice("man", "15")}},
        {0x4F, 1, {Effects::SecondJokerSlot}, {Sound(Effects::kCardSound), Voice("man", "16")}},
        {0x07, 0, {Effects::FirstMarkSlot}, {Sound(Effects::kCardSound), Voice("man", "8")}},
        {0x17, 2, {Effects::SecondMarkSlot}, {Sound(Effects::kCardSound), Voice("man", Effects::kMarkSuffix + std::string("1")), Voice("man", "8")}},
        {0x2D, 3, {Effects::LaterMarkSlot}, {Sound(Effects::kCardSound), Voice("man", Effects::kMarkSuffix + std::string("1")), Voice("man", "14")}},
    };
    for (const Case& c : cases)
    {
        HideAll();
        logic.PlayCounter = c.played;
        Play(2, {c.card});
        EXPECT_EQ(Shown(0), c.shown) << "card " << int(c.card);
        EXPECT_EQ(panel->LastSounds, c.sounds) << "card " << int(c.card);
        EXPECT_EQ(logic.PlayCounter, c.played + 1);
    }
}

TEST_F(HandEffectPanelTest, AKindOutsideTheTableShowsTheFirstMarkSilentlyAPairSpeaksWithoutAnEffect)
{
    // Three of a kind alone is no kind of the table.
    Play(0, {0x05, 0x15, 0x25});
    EXPECT_EQ(Shown(1), (std::vector<int32_t>{Effects::FirstMarkSlot}));
    EXPECT_EQ(panel->LastSounds, (std::vector<std::string>{Sound(Effects::kCardSound)}));
    HideAll();
    Play(0, {0x09, 0x19});
    EXPECT_TRUE(Shown(1).empty());
    EXPECT_EQ(panel->LastSounds, (std::vector<std::string>{Sound(Effects::kCardSound), Voice("man", Effects::kPairSuffix + std::string("10"))}));
    EXPECT_EQ(logic.PlayCounter, 2);
}

TEST_F(HandEffectPanelTest, BombsAndTheRocketPlayTheirExtraSoundBeforeTheirEffectAndLine)
{
    Play(kEffectsOwn, {0x08, 0x18, 0x28, 0x38});
    EXPECT_EQ(Shown(2), (std::vector<int32_t>{Effects::BombSlot}));
    EXPECT_EQ(panel->LastSounds,
              (std::vector<std::string>{Sound(Effects::kCardSound), Sound(Effects::kExtraB), Voice("woman", "_bomb")}));
    Play(kEffectsOwn, {0x4E, 0x4F});
    EXPECT_EQ(Shown(2), (std::vector<int32_t>{Effects::BombSlot, Effects::RocketSlot}));
    EXPECT_EQ(panel->LastSounds.back(), Voice("woman", "_rocket"));
}

// Chair 0 has the figure flag: the first slot of each pair; chair 2 the second.
TEST_F(HandEffectPanelTest, TheFigureEffectsPickTheirSlotByTheSeatedPlayersFigureFlag)
{
    NotifyCenter::Post(SeatFiguresPanel::kEffectB, BoxArgument<int32_t>(0).Get());
    NotifyCenter::Post(SeatFiguresPanel::kEffectA, BoxArgument<int32_t>(0).Get());
    EXPECT_EQ(Shown(1), (std::vector<int32_t>{Effects::SatFlaggedSlot, Effects::ClockFlaggedSlot}));
    NotifyCenter::Post(SeatFiguresPanel::kEffectB, BoxArgument<int32_t>(2).Get());
    NotifyCenter::Post(SeatFiguresPanel::kEffectA, BoxArgument<int32_t>(2).Get());
    EXPECT_EQ(Shown(0), (std::vector<int32_t>{Effects::SatSlot, Effects::ClockSlot}));
}
} // namespace
} // namespace Landlord
