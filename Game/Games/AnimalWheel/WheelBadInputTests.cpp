// Server values outside the wheel reaching the scene's views in the engine during whole rounds:
// ring and pointer slots 24 and 255 in the result, the layout's pointer slot, animal kinds 0 and 9
// and colour 4 in the layout's orders. Each is one line where a view meets it, that call changes
// nothing, and the round comes back to betting.
#include <functional>

#include "Game/Games/AnimalWheel/Testing/WheelTableScene.h"

namespace AnimalWheel
{
namespace
{
constexpr int kRoundFrames = 50 * 60;

class WheelBadInputTest : public Testing::WheelTableSceneTest
{
protected:
    bool PlayOneRound(const WheelRoundResult& result, const WheelRoundLayout& layout)
    {
        flow.OnDestroy();
        flow.Awake();
        return Testing::PlayRound(flow, kRoundFrames, result, layout, [this] { RunFrames(1); });
    }
};

TEST_F(WheelBadInputTest, ValuesOutsideTheWheelAreOneLineAtTheViewThatMeetsThemAndTheRoundGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void(WheelRoundResult&, WheelRoundLayout&)> spoil;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"ring slot 24", [](WheelRoundResult& r, WheelRoundLayout&) { r.ringSlots[0] = 24; },
         "Animal ring spin at slot 24 outside 0 to 23"},
        {"ring slot 255", [](WheelRoundResult& r, WheelRoundLayout&) { r.ringSlots[0] = 255; },
         "Animal ring spin at slot 255 outside 0 to 23"},
        {"pointer slot 255", [](WheelRoundResult& r, WheelRoundLayout&) { r.pointerSlots[0] = 255; },
         "Pointer spin to slot 255 outside 0 to 23"},
        {"pointer slot 24", [](WheelRoundResult& r, WheelRoundLayout&) { r.pointerSlots[0] = 24; },
         "Pointer spin to slot 24 outside 0 to 23"},
        {"layout pointer slot 24", [](WheelRoundResult&, WheelRoundLayout& l) { l.pointerSlot = 24; },
         "Pointer set to slot 24 outside 0 to 23"},
        {"animal kind 0", [](WheelRoundResult&, WheelRoundLayout& l) { l.animalOrder[5] = 0; },
         "Animal order names kind 0 outside 1 to 4 at slot 5"},
        {"animal kind 9", [](WheelRoundResult&, WheelRoundLayout& l) { l.animalOrder[5] = 9; },
         "Animal order names kind 9 outside 1 to 4 at slot 5"},
        {"colour 4", [](WheelRoundResult&, WheelRoundLayout& l) { l.colourOrder[7] = 4; },
         "Colour order names colour 4 outside 0 to 3 at slot 7"},
    };
    ASSERT_TRUE(PlayOneRound(Testing::RoundResult(1, 1), Testing::RoundLayout())) << "a sound round first";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WheelRoundResult result = Testing::RoundResult(1, 1);
        WheelRoundLayout layout = Testing::RoundLayout();
        c.spoil(result, layout);
        log.Clear();
        EXPECT_TRUE(PlayOneRound(result, layout)) << "back to betting";
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        EXPECT_FALSE(animals->IsSpinning());
        EXPECT_FALSE(pointer->IsMoving());
        EXPECT_GE(pointer->currentSlot, 0);
        EXPECT_LT(pointer->currentSlot, int32_t(kSlotCount));
        for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
        {
            EXPECT_GE(animals->FigureAt(i)->GetKind(), 1) << i;
            EXPECT_LE(animals->FigureAt(i)->GetKind(), 4) << i;
            EXPECT_LE(lamps->LampAt(i)->kind, 3) << i;
        }
    }
    // The next betting's lamp run meets the colour too, and leaves its lamp as it was.
    RunFrames(120);
    EXPECT_FALSE(lamps->IsRunning());
    EXPECT_EQ(log.CountContaining("Lamp colour 4 outside 0 to 3"), 1u);
}
} // namespace
} // namespace AnimalWheel
