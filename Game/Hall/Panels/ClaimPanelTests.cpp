// The claim panel in the running engine: offers, the request buttons' wait, the timer replies and
// the countdown, over a private bus and a fake frame clock; the share over a fake screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Panels/ClaimPanel.h"
#include "Game/Hall/Panels/PanelTestFixture.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Bridge/ScreenshotShare.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"

namespace GameHall
{
namespace
{
using KolviEngine::UI::Button;
using TextGraphic = KolviEngine::UI::Text;

// Builds the child tree that ClaimPanel looks up by name and drives the panel through button
// clicks and delivered events. The arrays follow the panel's section order: 0 Ex, 1 One, 2 Two, 3
// Timer.
class ClaimPanelTest : public PanelEngineTest
{
protected:
    ClaimPanelTest()
    {
        panelObject = NewGameObject("claim panel");
        // The object stays off until the tree is complete, because the panel's Awake looks up each
        // child and uses most of them at once.
        panelObject->SetActive(false);
        KolviEngine::GameObject* frame = Child(panelObject, "Frame");
        // Starting at zero makes the opening tween visible: a scale of 1 can then only come from
        // the panel.
        frame->get_transform()->set_localScale(KolviEngine::Vector3(0, 0, 0));
        closeButton = Child(frame, "CloseButton")->AddComponent<Button>();
        KolviEngine::GameObject* sections = Child(frame, "Sections");
        // These names must match the last part of the panel's kSectionNames, or Awake will not
        // find the sections.
        const char* const names[4] = {"Ex", "One", "Two", "Timer"};
        for (int i = 0; i < 4; ++i)
        {
            KolviEngine::GameObject* section = Child(sections, names[i]);
            buttons[i] = Child(section, ClaimPanel::kSectionButtonName)->AddComponent<Button>();
            texts[i] = Child(section, i < 3 ? ClaimPanel::kAmountTextName : ClaimPanel::kCountdownTextName)->AddComponent<TextGraphic>();
        }
        panel = panelObject->AddComponent<ClaimPanel>();
        panelObject->SetActive(true);
    }
    // Writes at the same byte offsets that OnOfferEx reads, 8 and 20, so a change of the record
    // layout has to be made in both places.
    void DeliverOfferEx(int32_t available, int64_t amount)
    {
        const sr::Ref<GameCore::FirstNoticeEvent> event = sr::New<GameCore::FirstNoticeEvent>();
        std::memcpy(event->Record.data() + 8, &available, sizeof available);
        std::memcpy(event->Record.data() + 20, &amount, sizeof amount);
        Deliver(event);
    }
    // Works for the second and third notices, which both carry Flag and Value.
    template<class E>
    void DeliverOffer(uint8_t available, int64_t amount)
    {
        const sr::Ref<E> event = sr::New<E>();
        event->Flag = available;
        event->Value = amount;
        Deliver(event);
    }
    // The list length matters: the panel drops a TimerEvent with fewer than two values and a
    // TimerExEvent with fewer than three.
    template<class E>
    void DeliverTimer(std::vector<int64_t> values)
    {
        const sr::Ref<E> event = sr::New<E>();
        event->Values = std::move(values);
        Deliver(event);
    }
    // Goes through the button's own click, so the listener bound in Awake is tested along with the
    // method behind it.
    void Press(int section) { buttons[section]->OnPointerClick(Click().Get()); }

    sr::Ref<Button> closeButton;
    sr::Ref<Button> buttons[4];
    sr::Ref<TextGraphic> texts[4];
    sr::Ref<ClaimPanel> panel;
};

TEST_F(ClaimPanelTest, OpeningScalesTheFrameUpAndMarksThePopupOpen)
{
    EXPECT_TRUE(HallView::PopupOpen);
    EXPECT_TRUE(panel->Opening);
    // Frames last a quarter of a second here, so three make 0.75 s, past the 0.5 s tween.
    RunFrames(3);
    EXPECT_FLOAT_EQ(FrameScale(), 1.0f);

    // Close only starts the tween. Its end deactivates the object, and the OnDisable that follows
    // is what clears PopupOpen.
    closeButton->OnPointerClick(Click().Get());
    EXPECT_TRUE(panelObject->get_activeSelf()) << "the close tween runs first";
    RunFrames(3);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FLOAT_EQ(FrameScale(), 0.0f);
    EXPECT_FALSE(HallView::PopupOpen);
}

TEST_F(ClaimPanelTest, AnOfferShowsItsAmountWhileAvailableAndKeepsItWhenNot)
{
    // The amount does not fit in 32 bits; cut down to them it would show as 705032704.
    DeliverOfferEx(1, 5000000000);
    DeliverOffer<GameCore::SecondNoticeEvent>(1, 300);
    DeliverOffer<GameCore::ThirdNoticeEvent>(1, -4);
    EXPECT_EQ(texts[0]->get_text()->ToUtf8(), "5000000000");
    EXPECT_EQ(texts[1]->get_text()->ToUtf8(), "300");
    EXPECT_EQ(texts[2]->get_text()->ToUtf8(), "-4");
    EXPECT_EQ(panel->AmountEx, 5000000000);
    EXPECT_EQ(panel->AmountOne, 300);
    EXPECT_EQ(panel->AmountTwo, -4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buttons[i]->get_interactable()) << i;

    DeliverOfferEx(2, 7); // only 1 is available
    DeliverOffer<GameCore::SecondNoticeEvent>(0, 8);
    EXPECT_FALSE(buttons[0]->get_interactable());
    EXPECT_FALSE(buttons[1]->get_interactable());
    // No second notice came for this section, so it shows that each offer changes its own button
    // only.
    EXPECT_TRUE(buttons[2]->get_interactable());
    EXPECT_EQ(texts[0]->get_text()->ToUtf8(), "5000000000");
    EXPECT_EQ(panel->AmountOne, 300);

    // Showing the panel again runs OnEnable, which resets no amounts.
    panelObject->SetActive(false);
    panelObject->SetActive(true);
    EXPECT_EQ(panel->AmountEx, 5000000000) << "the amounts stay across hide and show";
}

TEST_F(ClaimPanelTest, ARequestBlocksTheButtonsUntilATimerReplyOrTheLimit)
{
    // The tip counters are static and may already have been raised, so the checks compare with the
    // count at the start.
    const int32_t tips = TipPanel::ShownCount();
    Press(3);
    EXPECT_TRUE(panel->Waiting);
    EXPECT_EQ(TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(TipPanel::Current().text, ClaimPanel::kTipTexts[0]);
    Press(3);
    Press(0);
    EXPECT_EQ(TipPanel::ShownCount(), tips + 1) << "buttons do nothing while waiting";

    DeliverTimer<TimerEvent>({0, 0}); // a reply with nothing to count releases the wait
    EXPECT_FALSE(panel->Waiting);
    EXPECT_FALSE(panel->Opening);

    // A claim shows no tip of its own, and the timer press after it is blocked before its tip, so
    // the count stays at one above the start.
    Press(1); // a claim waits too
    EXPECT_TRUE(panel->Waiting);
    Press(3);
    EXPECT_EQ(TipPanel::ShownCount(), tips + 1);
    DeliverTimer<TimerEvent>({0, 0});

    Press(3);
    RunFrames(19); // 4.75 s
    EXPECT_TRUE(panel->Waiting);
    // The twentieth frame brings the wait to exactly 5.0 s, which is not yet over the limit; the
    // twenty-first makes it 5.25 s and ends it.
    RunFrames(2);
    EXPECT_FALSE(panel->Waiting) << "no reply within five seconds";
    EXPECT_EQ(TipPanel::Current().text, ClaimPanel::kTipTexts[3]);
}

TEST_F(ClaimPanelTest, TheCountdownStepsEachSecondAndAZeroReplyStopsIt)
{
    DeliverTimer<TimerExEvent>({99, 3725, 6});
    EXPECT_EQ(panel->Countdown, 3725);
    // Five frames are 1.25 s, enough for one step. The check is an upper bound, so it does not
    // depend on how the one-second waits line up with frames.
    RunFrames(5); // at least one second
    EXPECT_LE(panel->Countdown, 3724);
    EXPECT_EQ(texts[3]->get_text()->ToUtf8(), ClaimPanel::CountdownText(panel->Countdown));

    const int32_t hidden = TipPanel::HiddenCount();
    DeliverTimer<TimerEvent>({0, 0});
    const int64_t stopped = panel->Countdown;
    // Three seconds, in which a countdown still running would have moved on.
    RunFrames(12);
    EXPECT_EQ(panel->Countdown, stopped) << "the zero reply stopped the countdown";
    EXPECT_EQ(TipPanel::HiddenCount(), hidden + 1);

    DeliverTimer<TimerEvent>({2, 0});
    // Four seconds for two steps leaves room for waits that end between frames, and shows that the
    // count halts at zero instead of going below it.
    RunFrames(16);
    EXPECT_EQ(panel->Countdown, 0);
    EXPECT_EQ(texts[3]->get_text()->ToUtf8(), "0:00:00");
}

TEST_F(ClaimPanelTest, TheCountdownTextShowsHoursMinutesAndSeconds)
{
    EXPECT_EQ(ClaimPanel::CountdownText(0), "0:00:00");
    EXPECT_EQ(ClaimPanel::CountdownText(59), "0:00:59");
    EXPECT_EQ(ClaimPanel::CountdownText(3725), "1:02:05");
    // One day, one hour, one minute and one second: the hours run on past 24.
    EXPECT_EQ(ClaimPanel::CountdownText(90061), "25:01:01");
}

TEST_F(ClaimPanelTest, AClaimFlagShowsItsTipAndHidingThePanelStopsListening)
{
    // The two results come in different event types on purpose, as OnFlag handles both.
    const sr::Ref<GameCore::HallByteEvent> done = sr::New<GameCore::HallByteEvent>();
    done->Result = 1;
    Deliver(done);
    EXPECT_EQ(TipPanel::Current().text, ClaimPanel::kTipTexts[1]);
    const sr::Ref<GameCore::HallByteNumberEvent> refused = sr::New<GameCore::HallByteNumberEvent>();
    refused->Result = 0;
    Deliver(refused);
    EXPECT_EQ(TipPanel::Current().text, ClaimPanel::kTipTexts[2]);

    panelObject->SetActive(false);
    EXPECT_FALSE(HallView::PopupOpen);
    // The amount was never set in this test, so a value other than 0 would mean the hidden panel
    // still heard the offer.
    DeliverOffer<GameCore::SecondNoticeEvent>(1, 12);
    EXPECT_EQ(panel->AmountOne, 0);
    panelObject->SetActive(true);
    // The bus goes away while the panel is enabled, so OnDisable has to cope without one and still
    // clear PopupOpen.
    GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    panelObject->SetActive(false); // no bus: nothing to remove
    EXPECT_FALSE(HallView::PopupOpen);
}
TEST_F(ClaimPanelTest, ShareSendsThePictureOfTheScreenWithTheShareTextAndTheRemoteShareLink)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kolvi-claim-share-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    GamePlatform::ScreenshotShare::Screen screen;
    screen.size = [] { return std::pair{4, 2}; };
    screen.readPixels = [](int32_t, int32_t, int32_t width, int32_t height) {
        // Three bytes a pixel: the full 4 by 2 screen needs 24.
        return std::optional(GamePlatform::ScreenshotShare::Picture{width, height,
                                                                    std::vector<uint8_t>(size_t(width * height * 3), 90)});
    };
    screen.persistentDataPath = [folder] { return folder.string(); };
    GamePlatform::ScreenshotShare::SetScreen(std::move(screen));
    // The settings' first use reads the product name, an engine side these tests do not link.
    sr::RegisterInternalCall("KolviEngine.Application::get_productName",
                             +[]() -> sr::String* { return sr::Autorelease(sr::String::FromUtf8("Kolvi")); });
    RemoteSettings::get_Instance().ParseTexts(u"{\"items\":[{\"name\":\"share_link\",\"value\":\"http://127.0.0.1/claims\"}]}");
    GamePlatform::NativeGlueDouble::Clear();

    panel->Share(); // the engine runs as the iPhone player here, so the share is made
    const auto calls = GamePlatform::NativeGlueDouble::Calls();
    // The fake screen and then the folder are put away before the ASSERT below, which leaves the
    // test at once when it fails. The file check has to come before the folder is removed.
    GamePlatform::ScreenshotShare::SetScreen({});
    EXPECT_TRUE(std::filesystem::exists(folder / GamePlatform::ScreenshotShare::kFileName));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "_showShareMenu");
    const std::vector<std::string> texts = {"我在游戏大厅领到了奖励，快来一起玩吧！",
                                            (folder / GamePlatform::ScreenshotShare::kFileName).string(), "Kolvi",
                                            "http://127.0.0.1/claims"};
    EXPECT_EQ(calls[0].texts, texts);
}

} // namespace
} // namespace GameHall
