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

// Holds one decision clock and a probe listening for its notice. The probe's entries in g_Heard
// read "panel:notice=argument", for example "ShowHand:ShowHandTimeout=1" for chair 1.
class ClockPanelTest : public Testing::LandlordSceneTest
{
protected:
    ClockPanelTest()
    {
        // The four children are made under the names BindChildren looks up, and before the
        // component is added, so that they exist when Awake binds them.
        KolviEngine::GameObject* object = NewObject("Clock");
        NewGraphic<KolviEngine::UI::Text>(ClockPanel::kLabelChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kFillChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kTensChild, object);
        NewGraphic<KolviEngine::UI::Image>(ClockPanel::kUnitsChild, object);
        clock = Add<ClockPanel>(object);
        // Hidden only after the component is in place: the digits test uses the bound images
        // without ever calling Show, so the binding has to be done by the end of this constructor.
        object->SetActive(false);
        NewProbe("ShowHand", "ShowHand", {ClockPanel::kTimeout});
    }
    bool TimedOut(int32_t chair) const
    {
        // Compares whole entries, so a notice with another chair does not count. It tells whether
        // the notice came, not how many times.
        return std::find(g_Heard.begin(), g_Heard.end(), "ShowHand:ShowHandTimeout=" + std::to_string(chair)) != g_Heard.end();
    }

    sr::Ref<ClockPanel> clock;
};

// No frame is run here, so the notice has to be posted within Show itself. Both 0 and -3 skip the
// countdown loop and go straight to Timeout.
TEST_F(ClockPanelTest, NoTimeTimesOutAtOnceWithTheChair)
{
    for (const int32_t seconds : {0, -3})
    {
        // Cleared on each pass because the comparison below is with the whole list, which must
        // hold exactly one entry.
        g_Heard.clear();
        clock->Show(seconds, 1);
        EXPECT_EQ(g_Heard, (std::vector<std::string>{"ShowHand:ShowHandTimeout=1"})) << seconds;
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
        // Still the field's initial value, as ShowSecond is not reached without a positive number
        // of seconds.
        EXPECT_EQ(clock->ShownUnits, -1) << "no digits";
        EXPECT_EQ(clock->get_Chair(), 1);
    }
}

// Samples the clock about half a second after each change, so a frame more or less at the boundary
// cannot alter the result. For 3 seconds the digits change at about 1 s and 2 s, and the notice is
// due at about 3 s.
TEST_F(ClockPanelTest, ACountdownShowsEachSecondAndReportsItsChairOneSecondAfterOne)
{
    struct Case
    {
        int32_t chair;
    };
    // The second pass reuses the clock that the first one left hidden, so it also checks that Show
    // brings it back.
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
        // The last digit, 1, stays up for its full second, so at 2.5 s nothing may have been
        // reported yet.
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
    // 9 follows 10 on purpose of order: the tens image is then visible from the case before and
    // must be switched off. The last case gives 0 a units digit, though a countdown itself ends
    // without drawing 0.
    for (const Case c : {Case{99, 9, 9}, Case{15, 1, 5}, Case{10, 1, 0}, Case{9, -1, 9}, Case{0, -1, 0}})
    {
        clock->SetDigits(c.n);
        EXPECT_EQ(clock->ShownTens, c.tens) << c.n;
        EXPECT_EQ(clock->ShownUnits, c.units) << c.n;
        // Reads the image's own active flag, because the clock above it stays inactive throughout
        // this test.
        EXPECT_EQ(clock->TensImage->get_gameObject()->get_activeSelf(), c.tens >= 0) << c.n;
        EXPECT_TRUE(clock->UnitsImage->get_gameObject()->get_activeSelf()) << c.n;
    }
}

// The table clock runs the same countdown and reports its chair as a byte under its own notice.
class TableClockPanelTest : public Testing::LandlordSceneTest
{
protected:
    TableClockPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("TableClock");
        NewGraphic<KolviEngine::UI::Text>(TableClockPanel::kLabelChild, object);
        NewGraphic<KolviEngine::UI::Image>(TableClockPanel::kFillChild, object);
        NewGraphic<KolviEngine::UI::Image>(TableClockPanel::kTensChild, object);
        NewGraphic<KolviEngine::UI::Image>(TableClockPanel::kUnitsChild, object);
        clock = Add<TableClockPanel>(object);
        object->SetActive(false);
        // Listens for the decision clock's notice too, so that a post under the wrong name would
        // show up in g_Heard.
        probe = NewProbe("Table", "Table", {TableClockPanel::kTimeout, ClockPanel::kTimeout});
    }
    // The bytes heard under the table clock's notice.
    std::vector<int32_t> Reported() const
    {
        // Entry i of g_Heard belongs to argument i of the probe, so the two lists must be cleared
        // together. An argument that does not unbox as a byte is left out, which makes the
        // comparisons fail on a wrong type.
        std::vector<int32_t> bytes;
        for (size_t i = 0; i < g_Heard.size(); ++i)
            if (g_Heard[i].rfind(std::string("Table:") + TableClockPanel::kTimeout, 0) == 0)
                if (const std::optional<uint8_t> chair = UnboxArgument<uint8_t>(probe->Arguments[i].Get()))
                    bytes.push_back(*chair);
        return bytes;
    }

    sr::Ref<TableClockPanel> clock;
    sr::Ref<Testing::ProbePanel> probe;
};

TEST_F(TableClockPanelTest, CountsDownLikeTheDecisionClockAndReportsTheChairAsAByte)
{
    struct Case
    {
        int32_t chair;
        int32_t byte;
    };
    // Chair -1 converted to an unsigned byte wraps to 256 - 1 = 255.
    for (const Case c : {Case{1, 1}, Case{-1, 255}})
    {
        g_Heard.clear();
        probe->Arguments.clear();
        // Twelve seconds take the clock from two digits to one: it shows 12, 11 and 10 during the
        // first three seconds, then 9 with the tens hidden.
        clock->Show(12, c.chair);
        EXPECT_EQ(clock->ShownTens, 1);
        EXPECT_EQ(clock->ShownUnits, 2);
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 1.0f);
        RunFrames(250, 0.01); // 2.5 s
        EXPECT_EQ(clock->ShownTens, 1);
        EXPECT_EQ(clock->ShownUnits, 0);
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 10.0f / 12.0f);
        RunFrames(100, 0.01); // 3.5 s
        EXPECT_EQ(clock->ShownTens, -1);
        EXPECT_EQ(clock->ShownUnits, 9);
        EXPECT_FALSE(clock->TensImage->get_gameObject()->get_activeSelf());
        EXPECT_FLOAT_EQ(clock->FillImage->get_fillAmount(), 9.0f / 12.0f);
        EXPECT_TRUE(Reported().empty());
        // 250 + 100 + 900 frames of 0.01 s make 12.5 s, half a second past the end.
        RunFrames(900, 0.01); // 12.5 s
        EXPECT_EQ(Reported(), std::vector<int32_t>{c.byte}) << c.chair;
        // Reported skips entries under other notices, so the total is checked separately.
        EXPECT_EQ(g_Heard.size(), 1u) << "the decision clock's notice is not posted";
        EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
    }
}

TEST_F(TableClockPanelTest, NoTimeTimesOutAtOnce)
{
    // The chair is reported with no frame run, as in the decision clock.
    clock->Show(0, 2);
    EXPECT_EQ(Reported(), std::vector<int32_t>{2});
    EXPECT_FALSE(clock->get_gameObject()->get_activeSelf());
}

// The call panel's clock and the ready clock on the same countdown.
class CallAndReadyClockTest : public Testing::LandlordSceneTest
{
protected:
    // One probe hears both clocks, so g_Heard keeps their notices in the order they were posted.
    CallAndReadyClockTest()
    {
        callClock = NewClock<CallClock>("CallClock");
        readyClock = NewClock<TurnClock>("ReadyClock");
        probe = NewProbe("Clocks", "Clocks", {CallClock::kTimeout, TurnClock::kTimeout});
    }
    template<class Clock>
    sr::Ref<Clock> NewClock(const char* name)
    {
        KolviEngine::GameObject* object = NewObject(name);
        // The label has to be a Text and the other three Images, the types BindChildren asks for.
        // Comparing with a std::string compares the characters, not the pointers.
        for (const char* part : {CountdownClock::kLabelChild, CountdownClock::kFillChild, CountdownClock::kTensChild,
                                 CountdownClock::kUnitsChild})
            if (part == std::string(CountdownClock::kLabelChild))
                NewGraphic<KolviEngine::UI::Text>(part, object);
            else
                NewGraphic<KolviEngine::UI::Image>(part, object);
        const sr::Ref<Clock> clock = Add<Clock>(object);
        object->SetActive(false);
        return clock;
    }
    // The flags the ready clock reported.
    std::vector<bool> ReadyOuts() const
    {
        // The entry for a boolean argument is matched without "=value", so the flag itself is
        // taken from the probe's argument at the same index.
        std::vector<bool> flags;
        for (size_t i = 0; i < g_Heard.size(); ++i)
            if (g_Heard[i] == std::string("Clocks:") + TurnClock::kTimeout)
                if (const std::optional<bool> flag = UnboxArgument<bool>(probe->Arguments[i].Get()))
                    flags.push_back(*flag);
        return flags;
    }

    sr::Ref<CallClock> callClock;
    sr::Ref<TurnClock> readyClock;
    sr::Ref<Testing::ProbePanel> probe;
};

// Follows two starts of one clock. Start(0) sets Flag and reports true at once; Start(3) clears
// it, so the notice after the countdown adds false, giving {true, false}.
TEST_F(CallAndReadyClockTest, TheReadyClockWithNoTimeReportsTrueAtOnceAndACountedOneFalse)
{
    readyClock->Start(0);
    EXPECT_EQ(ReadyOuts(), std::vector<bool>{true});
    EXPECT_FALSE(readyClock->get_gameObject()->get_activeSelf());
    readyClock->Start(3);
    EXPECT_EQ(readyClock->get_Value(), 3);
    EXPECT_TRUE(readyClock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(readyClock->ShownUnits, 3);
    EXPECT_FLOAT_EQ(readyClock->FillImage->get_fillAmount(), 1.0f);
    RunFrames(150, 0.01); // 1.5 s
    EXPECT_EQ(readyClock->ShownUnits, 2);
    EXPECT_FLOAT_EQ(readyClock->FillImage->get_fillAmount(), 2.0f / 3.0f);
    RunFrames(100, 0.01); // 2.5 s
    EXPECT_EQ(readyClock->ShownUnits, 1);
    EXPECT_FLOAT_EQ(readyClock->FillImage->get_fillAmount(), 1.0f / 3.0f);
    // The single entry is the one from Start(0); the running countdown has not reported yet.
    EXPECT_EQ(ReadyOuts().size(), 1u);
    RunFrames(60, 0.01); // 3.1 s
    EXPECT_EQ(ReadyOuts(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(readyClock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(readyClock->GetPanelName(), TurnClock::kPanelName);
}

TEST_F(CallAndReadyClockTest, TheCallClockReportsItsChairAtZeroAndWhenStoppedEvenUnstarted)
{
    // Only the chair is set, with no countdown started, so the 2 heard below comes from the stored
    // field through Stop.
    callClock->set_Chair(2);
    callClock->Stop();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Clocks:CallClockOut=2"}));
    EXPECT_FALSE(callClock->get_gameObject()->get_activeSelf());
    g_Heard.clear();
    callClock->Start(2, 1);
    EXPECT_TRUE(callClock->get_gameObject()->get_activeSelf());
    // At 1.5 s of 2 the clock is in its last second and must still be silent.
    RunFrames(150, 0.01);
    EXPECT_TRUE(g_Heard.empty());
    RunFrames(60, 0.01); // 2.1 s
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Clocks:CallClockOut=1"}));
}

TEST_F(CallAndReadyClockTest, BothShowSevenWithoutTensAndTwelveAndTenWithThem)
{
    struct Case
    {
        int32_t n, tens, units;
    };
    // The casts give both clocks the one pointer type that the list needs.
    for (CountdownClock* clock : {static_cast<CountdownClock*>(callClock.Get()), static_cast<CountdownClock*>(readyClock.Get())})
        for (const Case c : {Case{7, -1, 7}, Case{12, 1, 2}, Case{10, 1, 0}})
        {
            // Called directly, without Show, so only the digits change. 7 comes first, when
            // ShownTens is already -1, so there it is the image's active flag that proves the tens
            // were hidden.
            clock->SetDigits(c.n);
            EXPECT_EQ(clock->ShownTens, c.tens) << c.n;
            EXPECT_EQ(clock->ShownUnits, c.units) << c.n;
            EXPECT_EQ(clock->TensImage->get_gameObject()->get_activeSelf(), c.tens >= 0) << c.n;
            EXPECT_TRUE(clock->UnitsImage->get_gameObject()->get_activeSelf()) << c.n;
        }
}
} // namespace
} // namespace Landlord
