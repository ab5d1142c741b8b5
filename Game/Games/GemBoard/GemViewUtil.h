#pragma once
// Small helpers the gem table's views share over the game core's view helpers: a control made
// interactable or not (a missing one is skipped), pooled copies and leaving the table. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Common/ViewUtil.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
using GameCore::BindButton;
using GameCore::ShowNumber;

inline void SetControlInteractable(KolviEngine::UI::Selectable* control, bool on)
{
    if (control)
        control->set_interactable(on);
}

// A copy of the prefab from the pool, under the parent at its origin; null (one line naming the
// owner) without a prefab or a pool host.
sr::Ref<KolviEngine::Transform> SpawnFromPool(KolviEngine::GameObject* prefab, KolviEngine::Transform* parent, const char* owner);
// Gives the copy back to the pool once: false (one line) when the pool does not hold it out.
bool DespawnToPool(KolviEngine::Transform* copy, const char* owner);
// Leaves the table: the game is exited and the hall is told to take the player back.
void LeaveTable();
} // namespace GemBoard
