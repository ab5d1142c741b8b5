// The utility behaviours in the running engine: the relay panel's buttons in real GUI passes (a
// skin of the test's own with buttons of fixed size), the timed destroy on the frame clock, and
// the panel's stored targets through a real copy.
#include "Game/Utility/UtilityBehaviours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Testing/FrameDriver.h"

namespace GameUtility
{
namespace
{
constexpr const char* kReceiverAssembly = "UtilityReceivers.dll";

// What the targets received, as "target:message" or "target:message(argument)".
std::vector<std::string> g_Received;

// Records each message together with its object's name, so one string comparison checks the
// target, the message and the order of sending.
class MessageReceiver final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MessageReceiver, KolviEngine::UserBehaviour)
public:
    void Appear() { Note("Appear"); }
    void Hide() { Note("Hide"); }
    void Spin() { Note("Spin"); }
    // std::to_string(0.5f) gives "0.500000", and the first three characters leave "0.5", which the
    // expected strings use.
    void ScaleTo(float scale) { Note("ScaleTo(" + std::to_string(scale).substr(0, 3) + ")"); }
    void ResetState() { Note("ResetState"); }

private:
    void Note(const std::string& message) { g_Received.push_back(get_gameObject()->get_name()->ToUtf8() + ":" + message); }
};

KV_REFLECT(MessageReceiver, "Kolvi.Utility.Tests", "MessageReceiver", kReceiverAssembly)
{
    KV_M(Appear);
    KV_M(Hide);
    KV_M(Spin);
    KV_M(ScaleTo);
    KV_M(ResetState);
}

// Runs the panel on real GUI events. Press turns a button index into a mouse position, Send queues
// one event and dispatches it at once, and the receivers append to g_Received. The skin, the event
// manager and g_Received are shared by the whole process, so the constructor sets or clears them
// and the destructor releases the skin and events again.
class UtilityBehavioursTest : public ScriptApiTesting::EngineTest
{
protected:
    static constexpr float kButtonHeight = 20;

    UtilityBehavioursTest() : EngineTest(&RegisterClasses, {kUtilityAssembly, kReceiverAssembly})
    {
        // TimedDestroy needs the first call to remove its object, and the copy test needs the
        // second for Instantiate.
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(800, 600);
        m_Skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
        // Press computes positions from this fixed height: button i covers y from 20 * i to 20 *
        // (i + 1). A change of the height must go through kButtonHeight to keep the two in step.
        m_Skin->get_button()->set_fixedWidth(100);
        m_Skin->get_button()->set_fixedHeight(kButtonHeight);
        KolviEngine::GUI::s_Skin = m_Skin.Get();
        g_Received.clear();
    }
    ~UtilityBehavioursTest() override
    {
        // The static skin pointers are cleared before the live objects are destroyed, so that they
        // do not point at a destroyed skin. The module is cleaned up last, after the finalizers
        // have run.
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
    KolviEngine::GameObject* NewTarget(const char* name)
    {
        KolviEngine::GameObject* object = NewGameObject(name);
        object->AddComponent<MessageReceiver>();
        return object;
    }
    // One press and release of button `index` (0 to 5) of the column.
    void Press(int index)
    {
        // Aims at the middle of the button: index 4 gives 20 * 4 + 10 = 90, inside the fifth
        // button's range of 80 to 100.
        const float y = kButtonHeight * float(index) + kButtonHeight / 2;
        Send(KolviEngine::kEventMouseDown, y);
        Send(KolviEngine::kEventMouseUp, y);
    }
    void Send(int64_t type, float y)
    {
        InputEvent event(0);
        event.type = type;
        // Half of the fixed width of 100, so x lies inside every button of the column.
        event.mousePosition[0] = 50;
        event.mousePosition[1] = y;
        GetGUIEventManager().QueueEvent(event);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        // Leaves the queue empty, so the next Send does not dispatch this event a second time.
        GetGUIEventManager().Clear();
    }
    MessageRelayPanel* NewPanel(KolviEngine::GameObject* first, KolviEngine::GameObject* second)
    {
        MessageRelayPanel* panel = sr::Autorelease(NewGameObject("Panel")->AddComponent<MessageRelayPanel>());
        // The targets must be set before the frame runs, because Start copies the first target
        // into the current one only once.
        panel->SetTargets(first, second);
        m_Frames.RunFrame(); // Start
        return panel;
    }

    FrameDriver m_Frames;
    sr::Ref<KolviEngine::GUISkin> m_Skin;
};

TEST_F(UtilityBehavioursTest, EachButtonSendsItsMessagesToTheCurrentTarget)
{
    NewPanel(NewTarget("First"), NewTarget("Second"));
    // Button 4 is left out because it would change the target for the presses after it. Button 3
    // sends two messages, so these five presses leave six entries.
    for (int button : {0, 1, 2, 3, 5})
        Press(button);
    EXPECT_EQ(g_Received, (std::vector<std::string>{"First:Appear", "First:Hide", "First:Spin", "First:ScaleTo(0.5)",
                                                    "First:Appear", "First:ResetState"}));
}

TEST_F(UtilityBehavioursTest, TheFifthButtonSwitchesTargetsAndTwicePressedComesBackToTheFirst)
{
    KolviEngine::GameObject* first = NewTarget("First");
    MessageRelayPanel* panel = NewPanel(first, NewTarget("Second"));
    EXPECT_EQ(panel->get_CurrentTarget(), first);
    Press(4);
    // The old target hears Spin before the switch and the new one Appear after it.
    EXPECT_EQ(g_Received, (std::vector<std::string>{"First:Spin", "Second:Appear"}));
    Press(4);
    EXPECT_EQ(panel->get_CurrentTarget(), first);
    EXPECT_EQ(g_Received.back(), "First:Appear");
}

TEST_F(UtilityBehavioursTest, WithoutAFirstTargetThePanelShowsNoButtons)
{
    MessageRelayPanel* panel = NewPanel(nullptr, NewTarget("Second"));
    EXPECT_EQ(panel->get_CurrentTarget(), nullptr);
    // The clicks land where the buttons would be, so an empty g_Received shows that none of them
    // was drawn.
    for (int button = 0; button < 6; ++button)
        Press(button);
    EXPECT_TRUE(g_Received.empty());
}

TEST_F(UtilityBehavioursTest, SwitchingToAMissingSecondTargetSendsNothingFurtherAndHidesTheButtons)
{
    MessageRelayPanel* panel = NewPanel(NewTarget("First"), nullptr);
    Press(4);
    // Spin goes out while the first target is still current. The switch then makes the current
    // target null, which suppresses the Appear that would follow.
    EXPECT_EQ(g_Received, std::vector<std::string>{"First:Spin"});
    EXPECT_EQ(panel->get_CurrentTarget(), nullptr);
    Press(0);
    EXPECT_EQ(g_Received.size(), 1u);
}

TEST_F(UtilityBehavioursTest, APrivateStoredFieldSurvivesACopyAndAnUnmarkedOneComesBackWithItsConstructorValue)
{
    KolviEngine::GameObject* first = NewTarget("First");
    KolviEngine::GameObject* second = NewTarget("Second");
    MessageRelayPanel* panel = NewPanel(first, second);
    ASSERT_EQ(panel->get_CurrentTarget(), first);
    // The original's current target is already set here, so a null in the copy can only mean that
    // the field was not carried over.
    const sr::Ref<MessageRelayPanel> copy = KolviEngine::Object::Instantiate(panel);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_CurrentTarget(), nullptr) << "not stored: the constructor's value";
    // Start is called directly, without a frame, to show that the copied first target is enough to
    // restore the current one.
    copy->Start();
    EXPECT_EQ(copy->get_CurrentTarget(), first) << "the stored first target came along";
}

TEST_F(UtilityBehavioursTest, TheTimedDestroyRemovesItsObjectAfterTheDelayAndDetachedChildrenStay)
{
    // One row detaches the child and expects it to outlive the parent; the other leaves it
    // attached and expects it to go with the parent.
    struct Case
    {
        bool detach;
        bool childSurvives;
    };
    for (const Case& test : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(test.detach);
        KolviEngine::GameObject* parent = NewGameObject("Parent");
        KolviEngine::GameObject* child = NewGameObject("Child");
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        TimedDestroy* timer = sr::Autorelease(parent->AddComponent<TimedDestroy>());
        timer->Delay = 0.5f;
        timer->DetachChildren = test.detach;
        // The reference keeps the child's script object alive, so that it can still be asked
        // whether it was destroyed after the parent is gone.
        const sr::Ref<KolviEngine::GameObject> kept = child;
        for (int frame = 0; frame < 20; ++frame) // 0.4 s
            m_Frames.RunFrame(0.02);
        EXPECT_TRUE(KolviEngine::Object::IsTruthy(parent));
        // Ten more frames bring the total to 30 * 0.02 = 0.6 s, past the delay of 0.5 s.
        for (int frame = 0; frame < 10; ++frame)
            m_Frames.RunFrame(0.02);
        EXPECT_FALSE(KolviEngine::Object::IsTruthy(parent));
        EXPECT_EQ(KolviEngine::Object::IsTruthy(kept.Get()), test.childSurvives);
        if (test.childSurvives)
        {
            // A surviving child must also be at the top level, with no link left to the destroyed
            // parent.
            EXPECT_FALSE(kept->get_transform()->get_parent());
        }
    }
}
} // namespace
} // namespace GameUtility
