/*
 * Drives the module through what it installs: the interface links a behaviour, then the two player
 * loop hooks send it events. A behaviour that uses key-downs shows that events arrive in order and
 * that a used one leaves the queue. After clean-up the interface and both hooks must be null
 * again.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"

namespace
{
// Uses every key-down and records the type and display of each event it sees.
class KeyUser final : public IOnGUIBehaviour
{
public:
    uint32_t GetGUITargetDisplays() const override { return 0xff; }
    bool UsesGUILayout() const override { return false; }
    ControlIDList& GetControlIDList() override { return ids; }
    int32_t GetInstanceID() const override { return 1; }
    void BeginGUI(int32_t, int32_t, int32_t) override {}
    void InvokeOnGUI() override
    {
        // This refers to the display's working copy, so setting its type here is how a behaviour
        // reports that it used the event.
        InputEvent& e = *GetOnGUIDispatcher().GetCurrentState().currentEvent;
        seen.push_back({e.type, e.displayIndex});
        if (e.type == kGUIKeyDown)
            e.type = kGUIUsed;
    }
    void EndGUI(int32_t) override {}
    bool EndGUIFromException(const std::exception_ptr&) override { return false; }

    ControlIDList ids;
    std::vector<std::pair<int64_t, int32_t>> seen;
};

TEST(IMGUIModule, FillsItsPlayerLoopSlotsAndClearsThemAgain)
{
    InitializeIMGUIModule();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ASSERT_NE(GetIIMGUI(), nullptr);
    ASSERT_NE(hooks.IMGUIProcessEvents, nullptr);
    ASSERT_NE(hooks.IMGUIRenderDisplay, nullptr);

    KeyUser behaviour;
    GetIIMGUI()->AddOnGUIBehaviour(behaviour);
    GUIEventManager& queue = GetGUIEventManager();
    // An event left over in the queue would be dispatched too and add to the exact list expected
    // below.
    queue.Clear();
    InputEvent key(0);
    key.type = kGUIKeyDown;
    InputEvent up(0);
    up.type = kGUIKeyUp;
    queue.QueueEvent(key);
    queue.QueueEvent(up);
    hooks.IMGUIProcessEvents();
    // Display 2 had no queued event, yet bit 2 of the 0xff mask lets the repaint through.
    hooks.IMGUIRenderDisplay(2);
    EXPECT_EQ(behaviour.seen, (std::vector<std::pair<int64_t, int32_t>>{{kGUIKeyDown, 0}, {kGUIKeyUp, 0}, {kGUIRepaint, 2}}));
    ASSERT_EQ(queue.GetCount(), 1u) << "the used key-down left the queue";
    EXPECT_EQ(queue.GetEvent(0).type, kGUIKeyUp);
    queue.Clear();
    GetIIMGUI()->RemoveOnGUIBehaviour(behaviour);

    CleanupIMGUIModule();
    EXPECT_EQ(GetIIMGUI(), nullptr);
    EXPECT_EQ(hooks.IMGUIProcessEvents, nullptr);
    EXPECT_EQ(hooks.IMGUIRenderDisplay, nullptr);
}
} // namespace
