// The scroll widget in real GUI passes: presses of its two buttons through queued mouse events,
// the shown value following the target by 5 % of the gap a pass, and the target held in [-1, 0].
#include "Game/Games/Bet15/Bet15GuiScroller.h"

#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Testing/FrameDriver.h"

namespace Bet15
{
namespace
{
using Scroller = Scene::Bet15GuiScroller;

// Owns one scroller on a live object with a fresh skin. Tests move it on by running a frame, which
// brings Start, or by sending GUI events, which bring OnGUI.
class Bet15GuiScrollerTest : public ScriptApiTesting::EngineTest
{
protected:
    Bet15GuiScrollerTest() : EngineTest(&RegisterClasses, {GameCore::kGameAssembly})
    {
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        // The target has to contain the widget's rectangles, which reach x = 540 and y = 300.
        GetOnGUIDispatcher().SetTargetSize(800, 600);
        scroller = sr::Autorelease(NewGameObject("Scroller")->AddComponent<Scroller>());
        scroller->skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
    }
    // The static skin pointers are cleared before the objects are destroyed, so they don't outlive
    // the skin made in the constructor. The module is cleaned up last, after the finalizers have
    // run.
    ~Bet15GuiScrollerTest() override
    {
        KolviEngine::GUI::s_Skin = nullptr;
        KolviEngine::GUISkin::current = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // One press and release in the middle of the rectangle.
    void Press(const KolviEngine::Rect& button)
    {
        // Both halves are needed for a click, and each is a GUI event of its own, so the value
        // also moves while a press is being sent.
        Send(KolviEngine::kEventMouseDown, button);
        Send(KolviEngine::kEventMouseUp, button);
    }
    // Queues one event at the centre of the rectangle and has it processed at once, then clears
    // the queue so the next call starts empty. For the lower button, {500, 100, 40, 20}, the mouse
    // is at (520, 110).
    void Send(int64_t type, const KolviEngine::Rect& at)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition[0] = at.x + at.width / 2;
        event.mousePosition[1] = at.y + at.height / 2;
        GetGUIEventManager().QueueEvent(event);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        GetGUIEventManager().Clear();
    }
    // A repaint, which the dispatcher runs as two GUI passes: its layout pass, then its own.
    void Pass() { Send(KolviEngine::kEventRepaint, KolviEngine::Rect{0, 0, 1, 1}); }

    FrameDriver m_Frames;
    Scroller* scroller = nullptr;
};

TEST_F(Bet15GuiScrollerTest, ALowerPressStepsTheTargetAndTheValueClosesFivePercentOfTheGapAPass)
{
    m_Frames.RunFrame(); // Start
    EXPECT_EQ(scroller->lowerRect.x, 500.0f);
    EXPECT_EQ(scroller->targetValue, 0.0f);
    Press(scroller->lowerRect);
    EXPECT_NEAR(scroller->targetValue, -0.1f, 1e-6f);
    // The value has moved already, because OnGUI follows the target in the same pass that steps
    // it.
    EXPECT_LT(scroller->value, 0.0f);
    for (int repaint = 0; repaint < 3; ++repaint)
    {
        const float before = scroller->value;
        Pass();
        // A repaint is two passes, so the step is applied twice: from -0.005 the value goes to
        // -0.00975 and then to -0.0142625.
        const float afterOnePass = before + 0.05f * (-0.1f - before);
        EXPECT_NEAR(scroller->value, afterOnePass + 0.05f * (-0.1f - afterOnePass), 1e-6f);
    }
}

TEST_F(Bet15GuiScrollerTest, ARaiseWhileTheValueIsAboveZeroPinsTheTargetAtZero)
{
    // Set before the first frame, because Start copies the value into the target just once.
    scroller->value = 0.3f;
    m_Frames.RunFrame(); // Start: the target starts at the value
    EXPECT_NEAR(scroller->targetValue, 0.3f, 1e-6f);
    Press(scroller->raiseRect);
    // The step alone would give 0.4, which is above the highest bound, so the target drops to 0
    // and not back to 0.3.
    EXPECT_EQ(scroller->targetValue, 0.0f);
}
TEST_F(Bet15GuiScrollerTest, QuickPressesNeverTakeTheTargetPastItsBounds)
{
    struct Case
    {
        const char* name;
        bool lower;
        int presses;
        float target;
    };
    // Eleven steps of 0.1 would reach -1.1 without the bound, and one raise from 0 would reach
    // 0.1.
    const Case cases[] = {
        {"eleven lower presses before the value has moved far", true, 11, -1.0f},
        {"a raise press at the top", false, 1, 0.0f},
    };
    m_Frames.RunFrame(); // Start
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases use one scroller and Start has already run, so the value and the target are
        // reset by hand.
        scroller->value = 0.0f;
        scroller->targetValue = 0.0f;
        for (int press = 0; press < c.presses; ++press)
            Press(c.lower ? scroller->lowerRect : scroller->raiseRect);
        EXPECT_NEAR(scroller->targetValue, c.target, 1e-6f);
        // 400 repaints are 800 follow steps, enough for the value to settle on the target and show
        // any overshoot.
        for (int repaint = 0; repaint < 400; ++repaint)
            Pass();
        EXPECT_GE(scroller->value, -1.0f);
        EXPECT_LE(scroller->value, 0.0f);
    }
}
} // namespace
} // namespace Bet15
