#include "Runtime/Player/Modules/PlayerLoopHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int, int32_t>> g_Calls;

template <int Slot>
void RecordHook()
{
    g_Calls.emplace_back(Slot, -1);
}

template <int Slot>
void RecordDisplayHook(int32_t display)
{
    g_Calls.emplace_back(Slot, display);
}

// Fills every slot through its number with a hook that records that number.
template <int... Slot>
void FillEverySlot(PlayerLoopHooks& hooks, std::integer_sequence<int, Slot...>)
{
    (
        [&] {
            const PlayerLoopHookSlotInfo* info = GetPlayerLoopHookSlotInfo(Slot);
            if (info->hook)
                hooks.*(info->hook) = &RecordHook<Slot>;
            else
                hooks.*(info->displayHook) = &RecordDisplayHook<Slot>;
        }(),
        ...);
}

class PlayerLoopHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Calls.clear(); }
    void TearDown() override { GetPlayerLoopHooks() = PlayerLoopHooks{}; }
};
} // namespace

TEST_F(PlayerLoopHooksTest, EverySlotStartsNullAndTheTableResetsByAssignment)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_EQ(hooks.NavigationPreUpdate, nullptr);
    EXPECT_EQ(hooks.IMGUIProcessEvents, nullptr);
    hooks.GIUpdate = &RecordHook<33>;
    hooks = PlayerLoopHooks{};
    EXPECT_EQ(hooks.GIUpdate, nullptr);
}

TEST_F(PlayerLoopHooksTest, SlotNumbersReachTheNamedMembersInSlotOrder)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    FillEverySlot(hooks, std::make_integer_sequence<int, kPlayerLoopHookCount>());

    hooks.NavigationPreUpdate();
    hooks.PhysicsFixedUpdate();
    hooks.LegacyAnimationUpdate();
    hooks.CanvasRenderOverlays(2);
    hooks.FrameBeginHookB();
    hooks.AnimatorPhaseLateUpdate();
    hooks.TreeWindUpdate();
    hooks.VRFrameStart();
    hooks.VREndOfFrame();
    hooks.IMGUIRenderDisplay(0);
    hooks.IMGUIProcessEvents();
    const std::vector<std::pair<int, int32_t>> expected = {{0, -1},  {2, -1},  {10, -1}, {13, 2},
                                                           {18, -1}, {24, -1}, {32, -1}, {39, -1},
                                                           {41, -1}, {42, 0},  {43, -1}};
    EXPECT_EQ(g_Calls, expected);
}

TEST_F(PlayerLoopHooksTest, OnlyTheTwoPerDisplaySlotsTakeTheDisplayIndex)
{
    std::vector<int32_t> displaySlots;
    for (int32_t slot = 0; slot < kPlayerLoopHookCount; ++slot)
    {
        const PlayerLoopHookSlotInfo* info = GetPlayerLoopHookSlotInfo(slot);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->hook == nullptr, info->displayHook == nullptr) << slot;
        if (info->displayHook)
            displaySlots.push_back(slot);
    }
    EXPECT_EQ(displaySlots, (std::vector<int32_t>{kPlayerLoopHookCanvasRenderOverlays, kPlayerLoopHookIMGUIRenderDisplay}));
    EXPECT_EQ(displaySlots, (std::vector<int32_t>{13, 42}));
    EXPECT_EQ(std::string(GetPlayerLoopHookSlotInfo(0)->name), "NavigationPreUpdate");
    EXPECT_EQ(std::string(GetPlayerLoopHookSlotInfo(43)->name), "IMGUIProcessEvents");
    EXPECT_EQ(GetPlayerLoopHookSlotInfo(-1), nullptr);
    EXPECT_EQ(GetPlayerLoopHookSlotInfo(44), nullptr);
}
