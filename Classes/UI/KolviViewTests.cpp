/*
 * Drives the engine's main view through its layer, size, orientation, surface rebuilds and
 * touches, and checks what arrives at a recording surface host and in the engine's global state. A
 * size change travels in steps: the layout pass marks the surface as due, and the next tick or
 * didRotate rebuilds it through the host and may draw a frame. Touches go from a window to the
 * view, become engine records and are listed by the frame step. The shell and screen states are
 * global, so the tests set their flags before the calls that read them.
 */
#include "Classes/UI/KolviView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Classes/ShellEngineEntries.h"
#include "Classes/UI/ShellViewTestSupport.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/Window.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Testing/ObjectModelEnvironment.h"

using namespace viewtest;

namespace
{
using uikit::InterfaceOrientation;

class KolviViewTest : public ::testing::Test
{
protected:
    // A main view of the screen's size whose content orientation the engine knows: portrait.
    std::shared_ptr<KolviView> MakePortraitView()
    {
        auto view = KolviView::initFromMainScreen();
        view->setSurfaceHost(&host);
        // Coming from 0, the unknown orientation, 1 is set directly. The size that follows is
        // taller than wide and agrees with it, so the engine corrects nothing.
        view->willRotateToOrientation(1, 0);
        view->onUpdateSurfaceSize(view->Bounds().size);
        return view;
    }
    // Runs the view's own layout pass (as its window would).
    static void LayOut(KolviView& view)
    {
        view.SetNeedsLayout();
        view.LayoutIfNeeded();
    }

    ShellViewEnvironment environment;
    RecordingSurfaceHost host;
};

TEST_F(KolviViewTest, TheLayerClassFollowsTheRenderingInterface)
{
    const struct
    {
        int32_t api;
        bool eaglLayer;
    } cases[] = {{kKolviRenderingAPIOpenGLES2, true}, {kKolviRenderingAPIOpenGLES3, true},
                 {kKolviRenderingAPIMetal, false},    {kKolviRenderingAPINone, false}, {7, false}};
    for (const auto& entry : cases)
    {
        // The choice belongs to the class and has to be made before construction, when the view
        // gets its layer or none. The unlisted 7 counts as an interface without one.
        KolviRenderingView::InitializeForAPI(entry.api);
        KolviRenderingView view(uikit::Rect{{}, {100.0, 50.0}});
        EXPECT_EQ(view.layer() != nullptr, entry.eaglLayer) << "api " << entry.api;
        EXPECT_EQ(KolviRenderingView::layerClass() == KolviRenderingView::LayerClass::EAGL, entry.eaglLayer);
    }
}

TEST_F(KolviViewTest, TheLayerFollowsTheViewsBoundsAndContentScale)
{
    KolviRenderingView view(uikit::Rect{{10.0, 20.0}, {100.0, 50.0}});
    const std::shared_ptr<EAGLLayer>& layer = view.layer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetBoundsWidth(), 100.0);
    EXPECT_EQ(layer->GetBoundsHeight(), 50.0);
    // Both changes reach the layer fetched above without asking the view again. The drawable is
    // bounds times scale: 200 * 3 = 600 by 120 * 3 = 360.
    view.SetContentScaleFactor(3.0);
    view.SetFrame({{}, {200.0, 120.0}});
    EXPECT_EQ(layer->GetContentsScale(), 3.0);
    EXPECT_EQ(layer->GetDrawableWidth(), 600);
    EXPECT_EQ(layer->GetDrawableHeight(), 360);
}

TEST_F(KolviViewTest, TheMainScreensViewTakesTouchesDirectlyAndReportsItsPixelSize)
{
    const auto view = KolviView::initFromMainScreen();
    EXPECT_EQ(view->Bounds().size, kScreenPoints);
    EXPECT_EQ(view->ContentScaleFactor(), kScreenScale);
    EXPECT_TRUE(view->IsMultipleTouchEnabled());
    EXPECT_TRUE(view->IsExclusiveTouch());
    EXPECT_TRUE(view->IsAccessibilityElement());
    EXPECT_EQ(view->AccessibilityTraits(), uikit::kAccessibilityTraitAllowsDirectInteraction);
    EXPECT_EQ(view->surfaceSize(), kScreenPoints);
    EXPECT_EQ(GetIPhoneScreenState().screenWidth, 640);
    EXPECT_EQ(GetIPhoneScreenState().screenHeight, 960);
    // No orientation is known yet, so the engine keeps none.
    EXPECT_EQ(view->contentOrientation(), 0);
}

TEST_F(KolviViewTest, TheEngineCorrectsAnOrientationThatContradictsTheSize)
{
    const auto view = KolviView::initWithFrame({{}, {568.0, 320.0}}, 2.0);
    // Orientation 1 claims portrait while the size is wider than tall, so the update below settles
    // on 3, a landscape orientation.
    view->willRotateToOrientation(1, 0);
    view->onUpdateSurfaceSize({568.0, 320.0});
    EXPECT_EQ(view->contentOrientation(), 3);
    EXPECT_EQ(GetIPhoneScreenState().screenWidth, 1136);
    EXPECT_EQ(GetIPhoneScreenState().currentRenderingWidth, 1136);
}

TEST_F(KolviViewTest, PixelSizesAreTruncated)
{
    const auto view = KolviView::initWithFrame({{}, {100.7, 50.2}}, 1.5);
    // The scale is applied before the fraction is dropped: 100.7 * 1.5 = 151.05 gives 151, while
    // dropping it first would give 150.
    EXPECT_EQ(GetIPhoneScreenState().screenWidth, 151);
    EXPECT_EQ(GetIPhoneScreenState().screenHeight, 75);
}

TEST_F(KolviViewTest, RotationsTurnTheContentOrientation)
{
    const struct
    {
        int32_t start;
        int32_t to;
        int32_t from;
        int32_t expected;
    } cases[] = {
        {1, 3, 0, 3}, // from unknown: set directly
        {2, 7, 0, 1}, // 7 counts as portrait
        {1, 3, 1, 3}, // a quarter turn
        {3, 4, 3, 4}, // a half turn
        {2, 3, 1, 4}, // the turn from 1 to 3 applied to the content's own orientation
        {4, 1, 9, 4}, // 9 counts as 1: no turn at all
    };
    const auto view = KolviView::initFromMainScreen();
    for (const auto& entry : cases)
    {
        // From 0 the start is set directly, which wipes out the row before, so one view can serve
        // the whole table.
        view->willRotateToOrientation(entry.start, 0);
        view->willRotateToOrientation(entry.to, entry.from);
        EXPECT_EQ(view->contentOrientation(), entry.expected)
            << entry.start << ": " << entry.from << " -> " << entry.to;
    }
}

TEST_F(KolviViewTest, ASizeChangeRebuildsOnceAtTheTickOrAtDidRotateWhicheverComesFirst)
{
    // Both flags are needed for the counts below: without gfxReady a rebuild never reaches the
    // host, and without engineStarted it draws no frame.
    GetShellState().gfxReady = true;
    GetShellState().engineStarted = true;
    for (const bool tickFirst : {true, false})
    {
        RecordingSurfaceHost fresh;
        host = fresh;
        const auto view = MakePortraitView();
        view->recreateGLESSurface(); // the surface of the current size
        // Forgets the first surface and its frame, so that the counts below belong to the size
        // change alone.
        host.rebuilds.clear();
        host.frames.clear();

        view->SetFrame({{}, {480.0, 320.0}});
        view->willRotateToOrientation(3, 1);
        LayOut(*view);
        EXPECT_TRUE(view->needsSurfaceRecreate());
        if (tickFirst)
        {
            // The rebuild at the tick clears the mark, so didRotate then finds nothing due and
            // shows no second frame.
            view->recreateGLESSurfaceIfNeeded();
            view->didRotate();
        }
        else
        {
            view->didRotate();
            view->recreateGLESSurfaceIfNeeded();
        }
        ASSERT_EQ(host.rebuilds.size(), 1u) << "tick first " << tickFirst;
        EXPECT_EQ(host.rebuilds[0].renderWidth, 960);
        EXPECT_EQ(host.rebuilds[0].renderHeight, 640);
        EXPECT_FALSE(view->needsSurfaceRecreate());
        // The rebuild renders a frame without presenting it; didRotate after its own rebuild
        // shows one more that presents.
        ASSERT_EQ(host.frames.size(), tickFirst ? 1u : 2u);
        EXPECT_TRUE(host.frames[0].presentSuppressed);
        if (!tickFirst)
        {
            EXPECT_FALSE(host.frames[1].presentSuppressed);
        }
        // Suppression is a global flag for the rebuild's own frame; left up, it would keep later
        // frames from being presented.
        EXPECT_FALSE(GetShellState().suppressPresent);
    }
}

TEST_F(KolviViewTest, UnchangedSettingsRebuildNothing)
{
    GetShellState().gfxReady = true;
    const auto view = MakePortraitView();
    view->recreateGLESSurfaceIfNeeded(); // no surface yet: built
    view->recreateGLESSurfaceIfNeeded();
    LayOut(*view); // the same size
    view->recreateGLESSurfaceIfNeeded();
    view->didRotate();
    // The second tick, the layout, the third tick and didRotate all found the same size and
    // settings, so the first build stays the only one.
    ASSERT_EQ(host.rebuilds.size(), 1u);
    EXPECT_EQ(host.rebuilds[0].renderWidth, 640);
    EXPECT_EQ(host.rebuilds[0].renderHeight, 960);
    EXPECT_EQ(host.rebuilds[0].useVideoTextureCache, 0);
    // Before the engine has started no frame is drawn.
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(KolviViewTest, AntialiasingRaisedToFourRebuildsOnlyWhereMultisamplingIsSupported)
{
    // Registers the classes that CreateObject needs for QualitySettings. Declared outside the
    // loop, it outlives the object made in each pass.
    ObjectModelEnvironment objects{&RegisterPlayerManagerClasses};
    GetShellState().gfxReady = true;
    for (const bool msaaSupported : {true, false})
    {
        GetShellState().msaaSupported = msaaSupported;
        RecordingSurfaceHost fresh;
        host = fresh;
        const auto view = MakePortraitView();
        view->recreateGLESSurfaceIfNeeded();
        ASSERT_EQ(host.rebuilds.size(), 1u);
        EXPECT_EQ(host.rebuilds[0].sampleCount, 0);

        QualitySettings* quality = CreateObject<QualitySettings>(kMemBaseObject);
        QualitySetting level;
        level.antiAliasing = 4;
        quality->SetLevels({level});
        SetManagerAt(kQualitySettingsSlot, quality);
        // The size is unchanged, so only the new sample count can make this call rebuild.
        view->recreateGLESSurfaceIfNeeded();
        // The slot is emptied before the object dies so that it never points at freed memory, and
        // both happen ahead of the assertion below, which can leave the function early.
        SetManagerAt(kQualitySettingsSlot, nullptr);
        Object::DestroySingle(quality);

        if (msaaSupported)
        {
            ASSERT_EQ(host.rebuilds.size(), 2u);
            EXPECT_EQ(host.rebuilds[1].sampleCount, 4);
        }
        else
        {
            // Without multisampling the wanted 4 samples don't count as a change from the 0 the
            // surface has.
            EXPECT_EQ(host.rebuilds.size(), 1u);
        }
    }
}

TEST_F(KolviViewTest, WhileThePlayerIsPausedARebuildDrawsNoFrame)
{
    // Starts from the entries in force and replaces just isPaused; the scoped object then puts
    // them to use for the rest of the test.
    ShellEngineEntries paused = EngineEntries();
    paused.isPaused = [] { return true; };
    ScopedShellEngineEntries engine(paused);
    GetShellState().gfxReady = true;
    GetShellState().engineStarted = true;
    const auto view = MakePortraitView();
    view->SetFrame({{}, {480.0, 320.0}});
    LayOut(*view);
    view->didRotate();
    EXPECT_EQ(host.rebuilds.size(), 1u);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_FALSE(GetShellState().suppressPresent);
}

TEST_F(KolviViewTest, BeforeGraphicsARebuildOnlyForgetsThatItWasDue)
{
    const auto view = MakePortraitView();
    view->SetFrame({{}, {480.0, 320.0}});
    LayOut(*view);
    // Asserted because the later check for false would mean nothing if the mark had never been
    // set.
    ASSERT_TRUE(view->needsSurfaceRecreate());
    view->recreateGLESSurface();
    EXPECT_FALSE(view->needsSurfaceRecreate());
    EXPECT_TRUE(host.rebuilds.empty());
    EXPECT_TRUE(host.frames.empty());
}

// Changes the parameters before each rebuild and notes the order of events.
class RecordingRenderDelegate : public RenderPluginDelegate
{
public:
    explicit RecordingRenderDelegate(const RecordingSurfaceHost& host) : m_Host(host) {}
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // The number of rebuilds at that moment dates the event: before 0 and after 1 place the
        // two calls on either side of the rebuild.
        events.push_back("before " + std::to_string(m_Host.rebuilds.size()));
        params->sampleCount = 2;
    }
    void onAfterMainDisplaySurfaceRecreate() override { events.push_back("after " + std::to_string(m_Host.rebuilds.size())); }
    std::vector<std::string> events;

private:
    const RecordingSurfaceHost& m_Host;
};

TEST_F(KolviViewTest, TheRenderDelegateHearsOfEveryRebuildAndMayChangeItsParameters)
{
    GetShellState().gfxReady = true;
    RecordingRenderDelegate delegate(host);
    host.delegate = &delegate;
    const auto view = MakePortraitView();
    view->recreateGLESSurface();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"before 0", "after 1"}));
    ASSERT_EQ(host.rebuilds.size(), 1u);
    EXPECT_EQ(host.rebuilds[0].sampleCount, 2);
}

// A subview that counts the main view's layout passes.
class LayoutListeningView : public uikit::View, public KolviViewLayoutListener
{
public:
    void onKolviUpdateViewLayout() override { ++layouts; }
    int layouts = 0;
};

TEST_F(KolviViewTest, LayoutListenersHearEveryLayoutPassOfTheMainView)
{
    const auto view = MakePortraitView();
    auto listener = std::make_shared<LayoutListeningView>();
    view->AddSubview(listener);
    view->AddSubview(std::make_shared<uikit::View>());
    LayOut(*view);
    LayOut(*view);
    // A new size asks for layout by itself, so this third pass needs no SetNeedsLayout.
    view->SetFrame({{}, {480.0, 320.0}});
    view->LayoutIfNeeded();
    EXPECT_EQ(listener->layouts, 3);
}

// Touches delivered by a window to the main view, which fills it.
class KolviViewTouchTest : public KolviViewTest
{
protected:
    void SetUp() override
    {
        // The view fills the window from its origin, so window points and view points are the same
        // numbers in these tests.
        view = MakePortraitView();
        window.AddSubview(view);
        window.MakeKeyAndVisible();
        GetTouchInput().Init();
    }
    void TearDown() override { GetTouchInput().Shutdown(); }

    uikit::Window window{{{}, kScreenPoints}};
    std::shared_ptr<KolviView> view;
};

TEST_F(KolviViewTouchTest, ATouchBecomesAnEngineRecordInTheViewsPoints)
{
    const struct
    {
        const char* systemVersion;
        // Says which fields the system supplied: type and radius on 9.1, radius on 8.0, neither on
        // 7.1. The type still reads as kDirect when it isn't reported.
        uint32_t reported;
    } cases[] = {
        {"9.1", kAppTouchReportsType | kAppTouchReportsRadius},
        {"8.0", kAppTouchReportsRadius},
        {"7.1", 0},
    };
    for (const auto& entry : cases)
    {
        SetOSVersionFlags(entry.systemVersion);
        const auto touch = window.BeginTouch({20.0, 40.0}, 5.0);
        window.MoveTouch(touch, {25.0, 50.0}, 5.5);
        const AppTouch record = MakeAppTouch(*touch, *view);
        EXPECT_EQ(record.touch, touch.get());
        EXPECT_EQ(record.view, view.get());
        EXPECT_EQ(record.phase, Touch::kMoved);
        EXPECT_EQ(record.tapCount, 1);
        EXPECT_EQ(record.timestamp, 5.5);
        EXPECT_EQ(record.inOwnView.location, Vector2f(25, 50));
        EXPECT_EQ(record.inOwnView.previousLocation, Vector2f(20, 40));
        EXPECT_EQ(record.inOwnView.viewSize, Vector2f(320, 480));
        EXPECT_EQ(record.inMainView.location, Vector2f(25, 50));
        EXPECT_EQ(record.reported, entry.reported) << entry.systemVersion;
        EXPECT_EQ(record.type, Touch::kDirect);
        window.EndTouch(touch, 6.0);
    }
}

TEST_F(KolviViewTouchTest, ATouchOnASubviewIsMeasuredInItAndInTheMainView)
{
    auto banner = std::make_shared<uikit::View>(uikit::Rect{{100.0, 200.0}, {200.0, 50.0}});
    view->AddSubview(banner);
    const auto touch = window.BeginTouch({110.0, 210.0}, 1.0);
    const AppTouch record = MakeAppTouch(*touch, *view);
    EXPECT_EQ(record.view, banner.get());
    EXPECT_EQ(record.inOwnView.location, Vector2f(10, 10));
    EXPECT_EQ(record.inOwnView.viewSize, Vector2f(200, 50));
    EXPECT_EQ(record.inMainView.location, Vector2f(110, 210));
    EXPECT_EQ(record.inMainView.viewSize, Vector2f(320, 480));
}

TEST_F(KolviViewTouchTest, AViewWithoutExtentMeasuresTouchesAtItsOriginSoPositionsStayFinite)
{
    const auto touch = window.BeginTouch({20.0, 40.0}, 1.0);
    // The view collapses while the finger is down; the finger still moves and ends on it.
    view->SetFrame({{}, {0.0, 0.0}});
    window.MoveTouch(touch, {30.0, 60.0}, 1.1);
    const AppTouch record = MakeAppTouch(*touch, *view);
    EXPECT_EQ(record.inOwnView.location, Vector2f(0, 0));
    EXPECT_EQ(record.inOwnView.previousLocation, Vector2f(0, 0));
    // An extent of 1 by 1 is reported instead of zero, so a position can be divided by the view's
    // size without becoming infinite or undefined.
    EXPECT_EQ(record.inOwnView.viewSize, Vector2f(1, 1));

    GetTouchInput().UpdateFrameTouches();
    Touch engineTouch;
    ASSERT_TRUE(GetTouchInput().GetTouch(0, engineTouch));
    EXPECT_TRUE(std::isfinite(engineTouch.position.x) && std::isfinite(engineTouch.position.y));
    // Engine positions count pixels from the bottom, so the view's top-left origin lies at the
    // full height, 960.
    EXPECT_EQ(engineTouch.position, Vector2f(0, 960));
    EXPECT_EQ(engineTouch.positionDelta, Vector2f(0, 0));
    window.EndTouch(touch, 1.2);
    GetTouchInput().UpdateFrameTouches();
    ASSERT_TRUE(GetTouchInput().GetTouch(0, engineTouch));
    EXPECT_EQ(engineTouch.phase, Touch::kEnded);
}

// The whole path of a finger: the window delivers it to the main view, the view hands it to the
// engine's entries, and the engine's frame step lists it and moves the mouse.
class TouchPathTest : public KolviViewTouchTest
{
protected:
    void SetUp() override
    {
        KolviViewTouchTest::SetUp();
        m_Input = CreateObject<InputManager>(kMemBaseObject);
        SetManagerAt(kInputManagerSlot, m_Input);
        InitTouchInput();
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: touch input stops before its manager leaves the slot, and the
        // slot is empty before the manager is destroyed.
        ShutdownTouchInput();
        SetManagerAt(kInputManagerSlot, nullptr);
        Object::DestroySingle(m_Input);
        // The event queue is global and outlives the test, so events left by these fingers are
        // drained instead of reaching the next test.
        InputEvent event;
        while (GetGUIEventManager().PopEvent(event))
        {
        }
        KolviViewTouchTest::TearDown();
    }
    // One engine frame's touch step; the frame's list.
    std::vector<Touch> Frame()
    {
        // The last frame's input is closed first; the presses made by the touch step are then
        // still visible to the test when this returns.
        m_Input->InputEndFrame();
        UpdateFrameTouches();
        std::vector<Touch> touches(GetTouchInput().GetTouchCount());
        for (size_t i = 0; i < touches.size(); ++i)
            GetTouchInput().GetTouch(i, touches[i]);
        return touches;
    }

    // A member is built before SetUp creates the manager and destroyed after TearDown has removed
    // it, so the object model covers its whole life.
    ObjectModelEnvironment m_Objects{&RegisterPlayerManagerClasses};
    InputManager* m_Input = nullptr;
};

TEST_F(TouchPathTest, FingersAreNumberedInEventOrderAndReusedAfterALift)
{
    // A null touch starts a new finger. Both arrive in one event, and their order in the list
    // decides their numbers.
    const uikit::TouchSet fingers =
        window.SendTouches({{nullptr, uikit::TouchPhase::Began, {20.0, 40.0}}, {nullptr, uikit::TouchPhase::Began, {200.0, 300.0}}}, 1.0);
    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[1].fingerId, 1);

    window.EndTouch(fingers[0], 1.1);
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, Touch::kEnded);
    EXPECT_EQ(frame[1].phase, Touch::kStationary);

    window.BeginTouch({100.0, 100.0}, 1.2);
    frame = Frame();
    // The lifted finger was listed once as ended and is gone now, which frees number 0 for the new
    // one.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, Touch::kBegan);
    // Raw positions keep the view's points from the top-left corner: 100, 100, where position
    // would be doubled and flipped to 200, 760.
    EXPECT_EQ(frame[0].rawPosition, Vector2f(100, 100));
}

TEST_F(TouchPathTest, AFingerThatBeginsMovesAndEndsBetweenTwoFramesIsListedTwice)
{
    const auto touch = window.BeginTouch({20.0, 40.0}, 1.0);
    window.MoveTouch(touch, {30.0, 60.0}, 1.01);
    window.EndTouch(touch, 1.02);

    std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    // The three events fall into one frame. Began is listed first, already at the last position,
    // and the end waits for the next frame so that neither phase is lost.
    EXPECT_EQ(frame[0].phase, Touch::kBegan);
    // 30 * 2 = 60, and 960 - 60 * 2 = 840.
    EXPECT_EQ(frame[0].position, Vector2f(60, 840));
    // 20 pixels right and 40 down on a screen whose origin is at the bottom.
    EXPECT_EQ(frame[0].positionDelta, Vector2f(20, -40));

    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, Touch::kEnded);
    // The movement was spent in the first frame and isn't counted again.
    EXPECT_EQ(frame[0].positionDelta, Vector2f(0, 0));

    EXPECT_TRUE(Frame().empty());
}

TEST_F(TouchPathTest, TheTopLeftCornerIsTheScreensTopAndTheFirstFingerDrivesTheMouse)
{
    window.BeginTouch({0.0, 0.0}, 1.0);
    const std::vector<Touch> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].position, Vector2f(0, 960));
    EXPECT_EQ(frame[0].rawPosition, Vector2f(0, 0));
    EXPECT_EQ(frame[0].tapCount, 1);
    // The first finger also presses the mouse button and carries the pointer, at the same
    // bottom-based pixel position.
    EXPECT_TRUE(m_Input->GetKeyDown(kMouseButtonKeyCode));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(0, 960));
}
} // namespace
