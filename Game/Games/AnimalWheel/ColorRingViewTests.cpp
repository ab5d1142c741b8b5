// The colour ring and its lamps in the engine at 60 frames a second: the layout in the store's
// colour order, the lamp run's steps and what each lamp shows after it, and colours and slots
// from outside the wheel.
#include "Game/Games/AnimalWheel/ColorRingView.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel
{
namespace
{
using Scene::ColorLamp;

class ColorRingViewTest : public Testing::WheelSceneTest
{
protected:
    ColorRingViewTest()
    {
        // Colour c lies at list index c - 1, the same mapping the lamps use.
        for (int32_t colour = 1; colour <= 3; ++colour)
            lit.push_back(NewMaterial("Lit" + std::to_string(colour)));
        dark = NewMaterial("Dark");
        ring = NewColourRing(lit, dark.Get());
    }
    // The lamp's index among the lit materials (-1 dark, -2 anything else).
    int32_t Shown(int32_t index)
    {
        const sr::Ref<KolviEngine::Material> material = ring->LampAt(index)->lampRenderer->get_sharedMaterial();
        // Materials are matched by identity, so an equal copy would count as -2.
        for (size_t i = 0; i < lit.size(); ++i)
            if (material.Get() == lit[i].Get())
                return int32_t(i);
        return material.Get() == dark.Get() ? -1 : -2;
    }

    sr::Vector<sr::Ref<KolviEngine::Material>> lit;
    sr::Ref<KolviEngine::Material> dark;
    sr::Ref<Scene::ColorRing> ring;
};

TEST_F(ColorRingViewTest, WakingInstallsTheRingAndTheResetLaysTheLampsOutInTheStoresOrderOnRadiusNine)
{
    EXPECT_EQ(ColorRing::Instance(), ring.Get());
    const auto& order = WheelGameData::Instance().colourOrder;
    for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ring->LampAt(i)->kind, order[size_t(i)]);
        EXPECT_EQ(ring->LampAt(i)->slotIndex, i);
        // Members are placed at y = 0, so the length of the local position is the radius.
        EXPECT_NEAR(ring->LampAt(i)->get_transform()->get_localPosition().get_magnitude(), 9.0f, 1e-4f);
        EXPECT_EQ(ColourKindAtSlot(i), order[size_t(i)]) << "the phases' look-up reaches the scene's ring";
    }
}

TEST_F(ColorRingViewTest, TheLampRunDarkensEachLampThenLightsEachInItsColourOneStepEveryFrameTimeOfAFrameAndAHalf)
{
    std::array<uint8_t, kSlotCount> order{};
    // The colours repeat 1, 2, 3 round the ring. The order is stored without a reset, so the lamps
    // can take these colours only from the run.
    for (size_t i = 0; i < kSlotCount; ++i)
        order[i] = uint8_t(i % 3 + 1);
    // Lighting each lamp first means that a dark one later was darkened by the run.
    for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
        ring->LampAt(i)->SetColor(1, true);
    WheelGameData::Instance().SetColourOrder(order);
    ring->RunLamps();
    EXPECT_EQ(Shown(0), -1) << "the first step runs at once";
    EXPECT_NEAR(ring->lastStepSeconds, 0.0247f, 1e-4f);
    EXPECT_FLOAT_EQ(ring->lastStepSeconds, (1.0f / 60.0f) * (1.5f - 1.0f / 60.0f));
    // RunLamps has already taken the first step, so the count starts at 1.
    int32_t steps = 1, frames = 0, lastStep = ring->runStep;
    // The frame limit ends the loop even if the run never stops.
    while (ring->IsRunning() && frames < 1000)
    {
        RunFrames(1);
        ++frames;
        // The change to -1 at the end of the run is not a step and is not counted.
        if (ring->runStep != lastStep && ring->IsRunning())
        {
            ++steps;
            EXPECT_NEAR(ring->lastStepSeconds, 0.0247f, 1e-4f);
        }
        lastStep = ring->runStep;
        // At 24 the dark steps are done and the first lit step is still waiting, so this is the
        // moment when no lamp may be lit.
        if (ring->runStep == int32_t(kSlotCount))
        {
            for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
                EXPECT_EQ(Shown(i), -1) << "all dark before the first lights up, lamp " << i;
        }
    }
    // 24 lamps at two steps each make 48, and 48 waits of two frames make the 96 expected below.
    EXPECT_EQ(steps, 48);
    // A wait of 0.0247 s takes two frames of 1/60 s.
    EXPECT_NEAR(frames, 96, 2);
    for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
    {
        EXPECT_EQ(ring->LampAt(i)->kind, order[size_t(i)]) << i;
        EXPECT_EQ(Shown(i), int32_t(order[size_t(i)]) - 1) << i;
    }
}

TEST_F(ColorRingViewTest, ColoursAndSlotsFromOutsideTheWheelAreOneLineAndChangeNoLamp)
{
    ColorLamp& lamp = *ring->LampAt(4);
    lamp.SetColor(2, true);
    // 4 and -1 lie just outside the colours, and 255 is the largest value a byte of the colour
    // order can hold.
    for (const int32_t colour : {4, -1, 255})
    {
        const size_t lines = log.Lines().size();
        lamp.SetColor(colour, true);
        EXPECT_EQ(log.Lines().size(), lines + 1) << colour;
        EXPECT_EQ(lamp.kind, 2);
        EXPECT_EQ(Shown(4), 1);
    }
    for (const int32_t slot : {24, 255, -1})
    {
        const size_t lines = log.Lines().size();
        // A bad slot gives 0, the same answer as a lamp without colour.
        EXPECT_EQ(ring->FindAtSlot(slot), 0) << slot;
        EXPECT_EQ(log.Lines().size(), lines + 1) << slot;
    }
    // A bad colour in the round's order lights the lamps before it and leaves it as it was.
    std::array<uint8_t, kSlotCount> order = WheelGameData::Instance().colourOrder;
    order[3] = 4;
    WheelGameData::Instance().SetColourOrder(order);
    // The run still darkens lamp 3, but its kind must survive because the bad colour is refused.
    const int32_t before = ring->LampAt(3)->kind;
    ring->RunLamps();
    // A run takes about 96 frames, so 200 are enough to finish it.
    RunFrames(200);
    EXPECT_FALSE(ring->IsRunning());
    EXPECT_EQ(ring->LampAt(3)->kind, before);
    // Lamp 4 comes after the bad entry and still gets its colour, so the run did not stop there.
    EXPECT_EQ(ring->LampAt(4)->kind, order[4]);
    // One line comes from the direct call with 4 above, the other from the run.
    EXPECT_EQ(log.CountContaining("Lamp colour 4 outside 0 to 3"), 2u);
}
} // namespace
} // namespace AnimalWheel
