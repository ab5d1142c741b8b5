// The countdown text, the delayed call scheduler, the sorting order component, the frame-rate
// display and the popup scalers, on the test's clocks and frames.
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/DelayedCallScheduler.h"
#include "Game/Hall/UI/FpsDisplay.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/UISortingOrder.h"
#include "Game/Hall/UI/ClipStore.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

namespace GameHall::UI
{
// Counts its object's deactivations.
class DisableCounter final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DisableCounter, KolviEngine::UserBehaviour)
public:
    void OnDisable() { ++disables; }
    // ClosingTwiceDeactivatesOnce reads this to tell one deactivation from two.
    int disables = 0;
};
KV_REFLECT(DisableCounter, "Kolvi.Game.Hall.Tests", "DisableCounter", GameCore::kGameAssembly)
{
    KV_M(OnDisable);
}

namespace
{
using TimersTest = HallUiTest;

TEST_F(TimersTest, TwoDigits)
{
    EXPECT_EQ(CountdownText::TwoDigits(7)->ToUtf8(), "07");
    EXPECT_EQ(CountdownText::TwoDigits(12)->ToUtf8(), "12");
    // The zero goes in front of the sign: -3 is padded like any other number below ten.
    EXPECT_EQ(CountdownText::TwoDigits(-3)->ToUtf8(), "0-3");
    EXPECT_EQ(CountdownText::TwoDigits(0)->ToUtf8(), "00");
}

TEST_F(TimersTest, ACountdownShowsEachSecondThenRunsItsAction)
{
    const sr::Ref<KolviEngine::UI::Text> label = TextPart("Timer", canvas);
    const sr::Ref<CountdownText> countdown = label->get_gameObject()->AddComponent<CountdownText>();
    // Set before Begin, which writes the first text at once. {2} is the seconds field.
    countdown->format = sr::String::FromUtf8("{2}");
    int finished = 0;
    countdown->Begin(3, [&finished] { ++finished; });
    // Taken before any time passes, so the list starts with the full count, "03".
    std::vector<std::string> shown{label->get_text()->ToUtf8()};
    for (int second = 0; second < 5; ++second)
    {
        RunSeconds(1);
        shown.push_back(label->get_text()->ToUtf8());
        // After three seconds the label reads "00", yet the action has not run: zero is shown for
        // its own second, and the action follows in the fourth.
        if (second == 2)
        {
            EXPECT_EQ(finished, 0);
        }
    }
    // The last entries show that the label keeps "00" once the count is over, and that the action
    // does not run again.
    EXPECT_EQ(shown, (std::vector<std::string>{"03", "02", "01", "00", "00", "00"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(countdown->running);
}

TEST_F(TimersTest, ACountOfZeroOrLessRunsAtOnceAndShowsNothing)
{
    const sr::Ref<KolviEngine::UI::Text> label = TextPart("Timer", canvas);
    const sr::Ref<CountdownText> countdown = label->get_gameObject()->AddComponent<CountdownText>();
    // Neither value starts a count. The action runs inside Begin, before it returns, and the label
    // keeps its empty text.
    for (int32_t seconds : {0, -5})
    {
        int finished = 0;
        countdown->Begin(seconds, [&finished] { ++finished; });
        EXPECT_EQ(finished, 1) << seconds;
        EXPECT_EQ(label->get_text()->ToUtf8(), "");
        EXPECT_FALSE(countdown->running);
    }
}

TEST_F(TimersTest, TheFormatsFillHoursMinutesSecondsAndDays)
{
    const sr::Ref<KolviEngine::UI::Text> label = TextPart("Timer", canvas);
    const sr::Ref<CountdownText> countdown = label->get_gameObject()->AddComponent<CountdownText>();
    countdown->format = sr::String::FromUtf8("{0}:{1}:{2}");
    // 3700 = 1 × 3600 + 1 × 60 + 40, hence 01:01:40.
    countdown->Begin(3700, nullptr);
    EXPECT_EQ(label->get_text()->ToUtf8(), "01:01:40");
    countdown->format = sr::String::FromUtf8("{3}d {0}:{1}:{2}");
    // 90061 = 86400 + 3600 + 60 + 1. The hours field holds what is left after whole days, so it
    // reads 01 and not 25. This Begin also replaces the count still running from the one before.
    countdown->Begin(90061, nullptr);
    EXPECT_EQ(label->get_text()->ToUtf8(), "01d 01:01:01");
    // Stop leaves the last text standing; the two seconds after it must not change the label.
    countdown->Stop();
    RunSeconds(2);
    EXPECT_EQ(label->get_text()->ToUtf8(), "01d 01:01:01");
}

TEST_F(TimersTest, WithoutALabelNothingStarts)
{
    // The object has no Text component. Begin then starts nothing and drops the action rather than
    // running it.
    const sr::Ref<CountdownText> countdown = NewObject("Bare")->AddComponent<CountdownText>();
    int finished = 0;
    countdown->Begin(2, [&finished] { ++finished; });
    // Well past the two-second count, so an action that was merely late would have shown up.
    RunSeconds(4);
    EXPECT_FALSE(countdown->running);
    EXPECT_EQ(finished, 0);
}

// Records scheduled calls by name, with the argument after a colon when there is one. The
// callbacks point back to this object, so it has to outlive the calls that are run.
struct CallLog
{
    std::vector<std::string> calls;
    sr::Ref<DelayedCallScheduler::Callback> Named(const char* name)
    {
        return DelayedCallScheduler::Callback::FromLambda([this, name](sr::Object* argument) {
            // The cast holds because the tests pass either a string or null as the argument.
            calls.push_back(std::string(name) + (argument ? ":" + static_cast<sr::String*>(argument)->ToUtf8() : ""));
        });
    }
};

TEST_F(TimersTest, DueCallsRunInOrderEqualTimesNewestFirst)
{
    const sr::Ref<DelayedCallScheduler> scheduler = DelayedCallScheduler::get_Instance();
    // Asking again gives the same scheduler, so calls made through either reference share one
    // queue.
    EXPECT_EQ(DelayedCallScheduler::get_Instance().Get(), scheduler.Get());
    CallLog log;
    scheduler->Schedule(log.Named("late"), nullptr, 1);
    scheduler->Schedule(log.Named("first"), sr::String::FromUtf8("x"), 0.5f);
    scheduler->Schedule(log.Named("second"), nullptr, 0.5f);
    // No time has passed and the earliest call is due at 0.5 s, so this update runs nothing.
    scheduler->Update();
    EXPECT_TRUE(log.calls.empty());
    // The scheduler reads the test's clock, which moves only when the test moves it. At 0.5 s two
    // calls are due, and "second", scheduled later for the same time, runs before "first".
    localTime += std::chrono::milliseconds(500);
    scheduler->Update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"second", "first:x"}));
    // Now at 1 s, where "late" is due. A call is removed when it runs, so the queue ends empty.
    localTime += std::chrono::milliseconds(500);
    scheduler->Update();
    EXPECT_EQ(log.calls.back(), "late");
    EXPECT_EQ(scheduler->Count(), 0);
}

TEST_F(TimersTest, AZeroSecondCallMadeInACallbackRunsInTheSameUpdate)
{
    const sr::Ref<DelayedCallScheduler> scheduler = DelayedCallScheduler::get_Instance();
    CallLog log;
    const sr::Ref<DelayedCallScheduler::Callback> inner = log.Named("inner");
    scheduler->Schedule(DelayedCallScheduler::Callback::FromLambda([&](sr::Object*) {
                            log.calls.emplace_back("outer");
                            // Scheduled while Update is running and due at the current time: the
                            // same Update must pick it up instead of leaving it for the next one.
                            scheduler->Schedule(inner, nullptr, 0);
                        }),
                        nullptr, 0);
    scheduler->Update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"outer", "inner"}));
    // A second update adds nothing, so both calls left the queue when they ran.
    scheduler->Update();
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(TimersTest, CancelDropsTheFirstMatchOnly)
{
    const sr::Ref<DelayedCallScheduler> scheduler = DelayedCallScheduler::get_Instance();
    CallLog log;
    const sr::Ref<DelayedCallScheduler::Callback> repeated = log.Named("repeated");
    scheduler->Schedule(repeated, sr::String::FromUtf8("1"), 1);
    scheduler->Schedule(repeated, sr::String::FromUtf8("2"), 2);
    scheduler->Schedule(log.Named("other"), nullptr, 1.5f);
    // Two entries share this callback. The one due at 1 s is dropped and the one due at 2 s stays.
    scheduler->Cancel(repeated.Get());
    // Three seconds put both remaining calls behind the clock. They still run by due time: "other"
    // at 1.5 s, then "repeated:2" at 2 s.
    localTime += std::chrono::seconds(3);
    scheduler->Update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"other", "repeated:2"}));
    scheduler->Schedule(repeated, nullptr, 1);
    // Clear removes waiting calls without running them.
    scheduler->Clear();
    EXPECT_EQ(scheduler->Count(), 0);
}

TEST_F(TimersTest, TheSchedulerRunsOnTheSystemClockThroughItsUpdate)
{
    // Takes the test's clocks away, so due times are measured on the system clock.
    HallClocks::Install(nullptr, nullptr);
    const sr::Ref<DelayedCallScheduler> scheduler = DelayedCallScheduler::get_Instance();
    CallLog log;
    scheduler->Schedule(log.Named("now"), nullptr, 0);
    scheduler->Schedule(log.Named("hour"), nullptr, 3600);
    // Here the frame drives the scheduler, with no direct call to Update. The zero-second call
    // runs, and the one an hour away remains as the single entry counted below.
    frames.RunFrame(kFrameSeconds);
    EXPECT_EQ(log.calls, std::vector<std::string>{"now"});
    EXPECT_EQ(scheduler->Count(), 1);
}

TEST_F(TimersTest, SortingOrderKeepsAnExistingCanvas)
{
    KolviEngine::GameObject* coin = NewRectObject("Coin", canvas);
    const sr::Ref<KolviEngine::Canvas> own = coin->AddComponent<KolviEngine::Canvas>();
    const sr::Ref<UISortingOrder> sorting = coin->AddComponent<UISortingOrder>();
    // Assigned after the component is added, so the order reaches the canvas in the frame run
    // next.
    sorting->order = 100;
    RunFrames(1);
    // The component must use the canvas that was already there: same object, now with
    // overrideSorting on.
    EXPECT_EQ(coin->GetComponent<KolviEngine::Canvas>().Get(), own.Get());
    EXPECT_TRUE(own->get_overrideSorting());
    EXPECT_EQ(own->get_sortingOrder(), 100);
    // Without one it gets its own.
    KolviEngine::GameObject* bare = NewRectObject("Bare", canvas);
    // A negative order is passed on unchanged, and the missing canvas is added by the component.
    bare->AddComponent<UISortingOrder>()->order = -4;
    RunFrames(1);
    ASSERT_TRUE(bare->GetComponent<KolviEngine::Canvas>());
    EXPECT_EQ(bare->GetComponent<KolviEngine::Canvas>()->get_sortingOrder(), -4);
}

TEST_F(TimersTest, TheFrameRateAtSixtyFramesASecond)
{
    const sr::Ref<FpsDisplay> display = NewObject("Fps")->AddComponent<FpsDisplay>();
    display->Start();
    // 45 steps of 1/60 s make 0.75 s of real time. Start and Update are called by hand, so no
    // other frame enters the measurement.
    for (int frame = 0; frame < 45; ++frame)
    {
        realTime += 1.0f / 60;
        display->Update();
    }
    // The tolerance of 1 allows for where the measuring interval falls among the frames.
    EXPECT_NEAR(display->fps, 60, 1.0f);
    EXPECT_NE(display->LabelText()->ToUtf8().find("3.19"), std::string::npos);
    EXPECT_NE(display->LabelText()->ToUtf8().find("60"), std::string::npos);
    EXPECT_EQ(FpsDisplay::LabelRect().get_width(), 200.0f);
}

TEST_F(TimersTest, TheFrameRateLabelIsDrawnInARepaintPass)
{
    // Text rendering is set up before IMGUI and taken down after it, at the end of the test.
    InitializeTextRenderingModule();
    InitializeIMGUIModule();
    GetGUIEventManager().Clear();
    GetOnGUIDispatcher().SetTargetSize(1440, 810);
    // The label draws with the skin's font; only the display's own text uses these letters.
    TextRenderingPrivate::Font& labelFont = texttest::MakeDynamicFont("WenQuanYi Micro Hei", 16);
    const sr::Ref<KolviEngine::GUISkin> skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    skin->set_font(TwinOf(labelFont));
    skin->MakeCurrent();
    KolviEngine::GUI::s_Skin = skin.Get();
    NewObject("Fps")->AddComponent<FpsDisplay>();
    // The baseline: 'V' is not cached before the repaint, so finding it afterwards means that the
    // label was drawn.
    EXPECT_FALSE(labelFont.IsCharacterCached('V', 0, 0));

    // OnGUI drawing is driven by events. The test queues a repaint itself and has the dispatcher
    // process it, without running a frame.
    InputEvent repaint(0);
    repaint.type = KolviEngine::kEventRepaint;
    GetGUIEventManager().QueueEvent(repaint);
    GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());

    // A cached glyph shows that the label asked this font for the letter, which checks the drawing
    // without reading pixels.
    for (const char letter : std::string_view("VersionFPS"))
        EXPECT_TRUE(labelFont.IsCharacterCached(static_cast<uint8_t>(letter), 0, 0)) << letter;
    // Both statics refer to the local `skin` and would otherwise keep pointing to it after the
    // test.
    KolviEngine::GUISkin::current = nullptr;
    KolviEngine::GUI::s_Skin = nullptr;
    GetGUIEventManager().Clear();
    CleanupIMGUIModule();
    CleanupTextRenderingModule();
}

TEST_F(TimersTest, TheClipStoreFindsByNameAndAnUnknownClipLogsWithTheStack)
{
    const sr::Ref<ClipStore> store = NewObject("Clips")->AddComponent<ClipStore>();
    EXPECT_EQ(ClipStore::get_instance().Get(), store.Get());
    KolviEngine::GameObject* first = NewObject("Coin");
    store->thirdList->Add(sr::Ref<KolviEngine::GameObject>(NewObject("Other")));
    store->thirdList->Add(sr::Ref<KolviEngine::GameObject>(first));
    // A second "Coin" after the first: the lookup must return the earlier entry of the list.
    store->thirdList->Add(sr::Ref<KolviEngine::GameObject>(NewObject("Coin")));
    EXPECT_EQ(store->GetThird(Text("Coin")).Get(), first);
    // An unknown name gives null.
    EXPECT_EQ(store->GetThird(Text("None")).Get(), nullptr);
    std::vector<std::pair<GamePlatform::LogLevel, std::string>> lines;
    // The sink collects into the local `lines`; the previous one is restored before the checks.
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink(
        [&lines](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
            lines.emplace_back(level, std::string(text));
        });
    store->PlayEffect(Text("missing"));
    store->PlayFixedEffectA();
    GamePlatform::SetLogSink(previous);
    // Each missing clip writes two lines, the error being the second: 0 and 1 come from
    // PlayEffect, 2 and 3 from PlayFixedEffectA.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].first, GamePlatform::LogLevel::Error);
    EXPECT_EQ(lines[1].second, "No effect clip to play: missing");
    EXPECT_EQ(lines[3].second, "No effect clip to play: common_click");
}

TEST_F(TimersTest, PopupScaleInGrowsOnEnableAndIsZeroOnDisable)
{
    KolviEngine::GameObject* popup = NewRectObject("Popup", canvas);
    // Switched off before the component is added, so that its first enable is the SetActive(true)
    // below, from a scale of zero.
    popup->SetActive(false);
    TransformOf(popup)->set_localScale(KolviEngine::Vector3::get_zero());
    popup->AddComponent<PopupScaleIn>();
    popup->SetActive(true);
    // Half the scale after 0.25 s and all of it after 0.5 s: the growth is even over half a
    // second.
    RunSeconds(0.25f);
    EXPECT_NEAR(TransformOf(popup)->get_localScale().x, 0.5f, 1e-4f);
    RunSeconds(0.25f);
    EXPECT_EQ(TransformOf(popup)->get_localScale().z, 1.0f);
    // Disabling resets the scale to zero at once, so the next enable grows from nothing again.
    popup->SetActive(false);
    EXPECT_EQ(TransformOf(popup)->get_localScale().x, 0.0f);
}

TEST_F(TimersTest, ClosingTwiceDeactivatesOnce)
{
    KolviEngine::GameObject* popup = NewRectObject("Popup", canvas);
    const sr::Ref<ScaleOutCloser> closer = popup->AddComponent<ScaleOutCloser>();
    const sr::Ref<DisableCounter> counter = popup->AddComponent<DisableCounter>();
    RunFrames(1);
    closer->Close();
    RunFrames(1);
    // Comes one frame into the first close, while the object is still active. It must not lead to
    // a second deactivation.
    closer->Close();
    // The shrink is still under way here; 0.2 s later it has ended and the object is off.
    RunSeconds(0.1f);
    EXPECT_TRUE(popup->get_activeSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(popup->get_activeSelf());
    EXPECT_EQ(counter->disables, 1);
    EXPECT_EQ(TransformOf(popup)->get_localScale().x, 0.0f);
    // Further time in which a second close, had it been queued, would have ended; the counter must
    // stay at 1.
    RunSeconds(0.5f);
    EXPECT_EQ(counter->disables, 1);
}
} // namespace
} // namespace GameHall::UI
