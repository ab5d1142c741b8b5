// The turn clock in the running engine: an empty turn expires at once, the warnings of a short
// turn, the tens digit around ten, the fill and the timeout with its chair.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/TurnClockPanel.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;

// Two probes listen in: "Table" hears the timeout and "View" the warnings. Both write to g_Heard,
// while the warning records are read from the arguments the View probe keeps.
class TurnClockPanelTest : public Testing::LandlordSceneTest
{
protected:
    TurnClockPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Clock");
        NewGraphic<KolviEngine::UI::Text>(TurnClockPanel::kLabelChild, object);
        fill = NewGraphic<KolviEngine::UI::Image>(TurnClockPanel::kFillChild, object).Get();
        NewGraphic<KolviEngine::UI::Image>(TurnClockPanel::kTensChild, object);
        NewGraphic<KolviEngine::UI::Image>(TurnClockPanel::kUnitsChild, object);
        clock = Add<TurnClockPanel>(object);
        // The clock starts hidden, so a test that finds it active knows that Show did it.
        object->SetActive(false);
        NewProbe("Table", "Table", {TurnClockPanel::kTimeout});
    }
    // The warnings posted since the last look, as their seconds left.
    std::vector<int32_t> Warnings()
    {
        // The kept arguments are cleared after reading, so a second call reports only warnings
        // posted since the first.
        std::vector<int32_t> seconds;
        for (const sr::Ref<sr::Object>& argument : warnings->Arguments)
            if (const std::optional<ClockWarningInfo> info = RecordNotice::Read<ClockWarningInfo>(argument.Get()))
                seconds.push_back(info->SecondsLeft);
        warnings->Arguments.clear();
        return seconds;
    }

    KolviEngine::UI::Image* fill = nullptr;
    sr::Ref<TurnClockPanel> clock;
    sr::Ref<Testing::ProbePanel> warnings = NewProbe("View", "View", {TurnClockPanel::kWarning});
};

TEST_F(TurnClockPanelTest, NoTimeLeftExpiresAtOnce)
{
    // Zero and a negative length must both expire inside Show, with no frame run.
    for (const int32_t seconds : {0, -4})
    {
        g_Heard.clear();
        clock->Show(seconds, 2);
        // Comparing the whole list also proves that the timeout came exactly once; the 2 is the
        // chair given to Show.
        EXPECT_EQ(g_Heard, (std::vector<std::string>{"Table:TurnTimeout=2"})) << seconds;
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
        EXPECT_EQ(clock->ShownUnits, -1) << "no digits";
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(TurnClockPanelTest, AFiveSecondTurnWarnsAtThreeAndExpiresFiveSecondsOn)
{
    clock->Show(5, 1);
    EXPECT_TRUE(clock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(clock->ShownUnits, 5);
    EXPECT_FLOAT_EQ(fill->get_fillAmount(), 1.0f);
    RunFrames(150, 0.01); // 1.5 s
    // 3.5 s are left and shown rounded up as 4. The fill follows the shown second, not the exact
    // time: 4 / 5 = 0.8.
    EXPECT_EQ(clock->ShownUnits, 4);
    EXPECT_FLOAT_EQ(fill->get_fillAmount(), 0.8f);
    RunFrames(320, 0.01); // 4.7 s
    // A turn of 5 s starts below 15 and 7, so 3 is the only threshold it meets.
    EXPECT_EQ(Warnings(), std::vector<int32_t>{3});
    // The list is searched, not compared whole, because the View probe's warnings are in it too.
    EXPECT_TRUE(std::find(g_Heard.begin(), g_Heard.end(), "Table:TurnTimeout=1") == g_Heard.end());
    RunFrames(40, 0.01); // 5.1 s
    EXPECT_TRUE(std::find(g_Heard.begin(), g_Heard.end(), "Table:TurnTimeout=1") != g_Heard.end());
    EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
}

TEST_F(TurnClockPanelTest, TheTensDigitShowsFromTenAndHidesBelow)
{
    // Starting at 16 puts the first threshold one second away: after 1.1 s, 14.9 s are left and
    // count as 15.
    clock->Show(16, 0);
    EXPECT_EQ(Warnings(), std::vector<int32_t>{});
    RunFrames(110, 0.01);
    EXPECT_EQ(Warnings(), std::vector<int32_t>{15});
    // Setting the digits directly tests the step from ten to nine without running the clock down.
    clock->SetDigits(10);
    EXPECT_TRUE(clock->TensImage->get_gameObject()->get_activeSelf());
    EXPECT_EQ(clock->ShownTens, 1);
    EXPECT_EQ(clock->ShownUnits, 0);
    clock->SetDigits(9);
    EXPECT_FALSE(clock->TensImage->get_gameObject()->get_activeSelf());
    EXPECT_EQ(clock->ShownUnits, 9);
    EXPECT_TRUE(clock->UnitsImage->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace Landlord
