// The decision clock in the running engine: no time times out at once, the chair it reports at
// the end (a showing-only clock reports -1), the digits and the fill each second.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Games/Landlord/ClockPanel.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;

class ClockPanelTest : public Testing::LandlordSceneTest
{
protected:
    ClockPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Clock");
        NewGraphic<KolviEngine::UI::Text>(ClockPanel::kLabelChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kFillChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kTensChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kUnitsChild, object);
        clock = Add<ClockPanel>(object);
        object->SetActive(false);
        NewProbe("ShowHand", "ShowHand", {ClockPanel::kTimeout});
    }
    bool TimedOut(int32_t chair) const
    {
        return std::find(g_Heard.begin(), g_Heard.end(), "ShowHand:ShowHandTimeout=" + std::to_string(chair)) != g_Heard.end();
    }

    sr::Ref<ClockPanel> clock;
};

TEST_F(ClockPanelTest, NoTimeTimesOutAtOnceWithTheChair)
{
    for (const int32_t seconds : {0, -3})
    {
        g_Heard.clear();
        clock->Show(seconds, 1);
        EXPECT_EQ(g_Heard, (std::vector<std::string>{"ShowHand:ShowHandTimeout=1"})) << seconds;
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
        EXPECT_EQ(clock->ShownUnits, -1) << "no digits";
        EXPECT_EQ(clock->get_Chair(), 1);
    }
}

TEST_F(ClockPanelTest, ACountdownShowsEachSecondAndReportsItsChairOneSecondAfterOne)
{
    struct Case
    {
        int32_t chair;
    };
    for (const Case c : {Case{2}, Case{-1}})
    {
        g_Heard.clear();
        clock->Show(3, c.chair);
        EXPECT_TRUE(clock->get_gameObject()->get_activeSelf());
        EXPECT_EQ(clock->ShownUnits, 3);
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 1.0f);
        RunFrames(150, 0.01); // 1.5 s
        EXPECT_EQ(clock->ShownUnits, 2);
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 2.0f / 3.0f);
        RunFrames(100, 0.01); // 2.5 s
        EXPECT_EQ(clock->ShownUnits, 1);
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 1.0f / 3.0f);
        EXPECT_FALSE(TimedOut(c.chair)) << c.chair;
        RunFrames(60, 0.01); // 3.1 s
        EXPECT_TRUE(TimedOut(c.chair)) << c.chair;
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
    }
}

TEST_F(ClockPanelTest, TheTensShowFromTenToNinetyNineAndHideBelow)
{
    struct Case
    {
        int32_t n, tens, units;
    };
    for (const Case c : {Case{99, 9, 9}, Case{15, 1, 5}, Case{10, 1, 0}, Case{9, -1, 9}, Case{0, -1, 0}})
    {
        clock->SetDigits(c.n);
        EXPECT_EQ(clock->ShownTens, c.tens) << c.n;
        EXPECT_EQ(clock->ShownUnits, c.units) << c.n;
        EXPECT_EQ(clock->TensImage->get_gameObject()->get_activeSelf(), c.tens >= 0) << c.n;
        EXPECT_TRUE(clock->UnitsImage->get_gameObject()->get_activeSelf()) << c.n;
    }
}
} // namespace
} // namespace Landlord
