// The tip panel on a real canvas: its timing, its frame's size, the busy icon, the blocker, the
// persistent form, and the hall services' static face forwarding to it.
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::Vector3;

// Builds the tip layer by hand under the fixture's canvas and puts a live panel on it. The parts
// are kept separately, so tests can compare what the panel found and did with the real objects.
class TipPanelTest : public HallUiTest
{
protected:
    TipPanelTest()
    {
        KolviEngine::GameObject* panelObject = NewRectObject("TipLayer", canvas);
        Place(panelObject, 0, 0, 1440, 810);
        blocker = Part<KolviEngine::UI::Image>(Names::kTipBlocker, panelObject, 1440, 810);
        frame = Part<KolviEngine::UI::Image>(Names::kTipFrame, panelObject);
        message = TextPart("Message", frame->get_gameObject().Get());
        icon = Part<KolviEngine::UI::Image>("BusyIcon", frame->get_gameObject().Get(), 64, 64);
        // Added last, because Awake runs inside AddComponent and looks the parts up by name at
        // that moment.
        panel = panelObject->AddComponent<TipPanel>();
    }
    // Takes the forwarding functions out of the static face, which outlives the fixture, so the
    // next test starts without them.
    ~TipPanelTest() override { GameHall::TipPanel::InstallLive({}); }

    float FrameScale() { return frame->get_transform()->get_localScale().x; }
    bool BlockerShown() { return blocker->get_gameObject()->get_activeSelf(); }
    // The common case: no busy icon, hides itself, and blocks touches behind it.
    void ShowPlain(const char* text, float seconds = 3) { panel->Show(Text(text), false, true, false, seconds); }

    sr::Ref<KolviEngine::UI::Image> blocker, frame, icon;
    sr::Ref<KolviEngine::UI::Text> message;
    sr::Ref<TipPanel> panel;
};

TEST_F(TipPanelTest, AwakeFindsItsPartsAndBecomesTheInstance)
{
    EXPECT_EQ(TipPanel::get_instance().Get(), panel.Get());
    EXPECT_EQ(panel->frame.Get(), frame.Get());
    EXPECT_EQ(panel->message.Get(), message.Get());
    EXPECT_EQ(panel->busyIcon.Get(), icon.Get());
    EXPECT_EQ(panel->blocker.Get(), blocker->get_transform().Get());
    // The defaults from the header, still untouched because nothing has been shown yet.
    EXPECT_EQ(panel->duration, 3.0f);
    EXPECT_EQ(panel->tweenTime, 0.1f);
}

TEST_F(TipPanelTest, HidesInTheFirstFrameWithMoreThanItsSeconds)
{
    ShowPlain("网络连接失败");
    // Two frames of 0.05 s cover the 0.1 s pop-in, so the frame has reached full scale.
    RunFrames(2);
    EXPECT_EQ(FrameScale(), 1.0f);
    EXPECT_TRUE(BlockerShown());
    // 60 frames of 0.05 s: 3 s exactly, not more.
    RunFrames(58);
    EXPECT_TRUE(panel->IsShown());
    // The 61st frame brings the clock to 3.05 s, the first value above 3.
    RunFrames(1);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(FrameScale(), 0.0f);
    EXPECT_FALSE(BlockerShown());
    // Only the frame and the blocker are hidden; the panel's object has to stay active for Update
    // to run again.
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
}

TEST_F(TipPanelTest, ASecondShowRestartsTheClockWithTheNewText)
{
    ShowPlain("first");
    RunSeconds(2);
    ShowPlain("second");
    EXPECT_EQ(message->get_text()->ToUtf8(), "second");
    RunSeconds(2.95f); // 4.95 s since the first
    EXPECT_TRUE(panel->IsShown());
    // A show on a visible tip does not pop in again, so the scale never drops back to zero.
    EXPECT_EQ(FrameScale(), 1.0f);
    // Two more frames make 3.05 s since the second show, just past its 3 s.
    RunFrames(2);
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(TipPanelTest, FrameSizes)
{
    // Empty: 0 + 0 + 100 is not more than 100, so the golden width.
    ShowPlain("");
    EXPECT_NEAR(frame->get_rectTransform()->get_sizeDelta().x, 161.8f, 1e-3f);
    EXPECT_EQ(frame->get_rectTransform()->get_sizeDelta().y, 100.0f);
    panel->Hide();
    ShowPlain("正在登录");
    const float measured = UiUtil::MeasureText(message.Get());
    EXPECT_GT(measured, 0.0f);
    // The plain height of 100 also serves as the fixed extra width beside the text.
    EXPECT_NEAR(frame->get_rectTransform()->get_sizeDelta().x, measured + message->get_preferredWidth() + 100, 1e-3f);
    panel->Hide();
    panel->Show(Text("请稍候"), true, false, false, 3);
    // The height comes from the 64 high icon plus 250, which is 314, and not from the text.
    EXPECT_EQ(frame->get_rectTransform()->get_sizeDelta().y, 64.0f + 250.0f);
}

TEST_F(TipPanelTest, TheBusyIconTurnsOnceASecondAndStopsOnHide)
{
    panel->Show(Text("请稍候"), true, false, false, 3);
    EXPECT_TRUE(icon->get_gameObject()->get_activeSelf());
    RunSeconds(0.25f);
    // A quarter of a second at 360 degrees a second is 90; the tolerance allows for the tween's
    // stepping.
    EXPECT_NEAR(icon->get_transform()->get_localEulerAngles().z, 90, 0.5f);
    // Without auto-hide it stays.
    RunSeconds(5);
    EXPECT_TRUE(panel->IsShown());
    panel->Hide();
    EXPECT_FALSE(icon->get_gameObject()->get_activeSelf());
    // Kill returns how many tweens it ended, so 0 shows that hiding left no endless turn on the
    // icon.
    EXPECT_EQ(Tweening::TweenManager::Kill(icon->get_transform().Get()), 0);
}

TEST_F(TipPanelTest, PassTouchesKeepsTheBlockerHiddenAndHideIsImmediate)
{
    panel->Show(Text("tip"), false, true, true, 3);
    RunFrames(3);
    EXPECT_FALSE(BlockerShown());
    EXPECT_EQ(FrameScale(), 1.0f);
    panel->Hide();
    EXPECT_EQ(FrameScale(), 0.0f);
    // Further frames show that no tween brings the frame back after the hide.
    RunFrames(3);
    EXPECT_EQ(FrameScale(), 0.0f);
}

TEST_F(TipPanelTest, PersistentShowsAtFullScaleAndNeverEndsAlone)
{
    panel->ShowPersistent(Text("正在重新连接"));
    // Checked before any frame has run: the persistent form sets the scale directly instead of
    // using a tween.
    EXPECT_EQ(FrameScale(), 1.0f);
    EXPECT_TRUE(BlockerShown());
    RunSeconds(10);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(FrameScale(), 1.0f);
    // An ordinary show takes over the persistent notice and starts its clock, so it ends after 3 s
    // like any other.
    ShowPlain("连接成功");
    EXPECT_EQ(message->get_text()->ToUtf8(), "连接成功");
    RunSeconds(3.1f);
    EXPECT_FALSE(panel->IsShown());
}

TEST_F(TipPanelTest, TheCoresTipShowsOnTheLivePanel)
{
    // The count belongs to the static face and may already include shows from earlier tests, so
    // only the difference is checked.
    const int32_t shown = GameHall::TipPanel::ShownCount();
    GameHall::TipPanel::Show(Text("余额不足"), false, true, false, 3);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, "余额不足");
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(message->get_text()->ToUtf8(), "余额不足");
    GameHall::TipPanel::Hide();
    EXPECT_FALSE(panel->IsShown());
    GameHall::TipPanel::ShowFor(Text("two"), 1);
    RunSeconds(1.1f);
    EXPECT_FALSE(panel->IsShown());
    GameHall::TipPanel::ShowPersistent(Text("stay"));
    RunSeconds(5);
    EXPECT_TRUE(panel->IsShown());
    // A destroyed panel leaves the face recording only.
    KolviEngine::Object::DestroyImmediate(panel->get_gameObject().Get());
    // Destroying the panel ran its OnDestroy, which emptied the forwarding functions; this call
    // must still record its text without a panel.
    GameHall::TipPanel::Show(Text("after"), false, true, false, 3);
    EXPECT_EQ(GameHall::TipPanel::Current().text, "after");
}
} // namespace
} // namespace GameHall::UI
