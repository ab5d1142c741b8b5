#include "Runtime/Player/Modules/PlayerLoopHooks.h"

#include <iterator>
#include <type_traits>

namespace
{
constinit PlayerLoopHooks g_PlayerLoopHooks;

template <class Hook>
constexpr PlayerLoopHookSlotInfo MakeSlotInfo(const char* name, Hook PlayerLoopHooks::*member)
{
    if constexpr (std::is_same_v<Hook, PlayerLoopDisplayHook>)
        return {name, nullptr, member};
    else
        return {name, member, nullptr};
}

constexpr PlayerLoopHookSlotInfo kSlotInfos[] = {
#define KOLVI_PLAYER_LOOP_HOOK_INFO(name, type) MakeSlotInfo(#name, &PlayerLoopHooks::name),
    KOLVI_PLAYER_LOOP_HOOK_SLOTS(KOLVI_PLAYER_LOOP_HOOK_INFO)
#undef KOLVI_PLAYER_LOOP_HOOK_INFO
};
static_assert(std::size(kSlotInfos) == kPlayerLoopHookCount);
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return g_PlayerLoopHooks;
}

const PlayerLoopHookSlotInfo* GetPlayerLoopHookSlotInfo(int32_t slot)
{
    if (slot < 0 || slot >= kPlayerLoopHookCount)
        return nullptr;
    return &kSlotInfos[slot];
}
