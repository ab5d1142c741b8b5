#pragma once
// Small helpers the gem table's views share: a number shown as a decimal text, a control made
// interactable or not, and a button bound to one action of a view. A missing control is skipped.
// Main thread.
#include <cstdint>
#include <string>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GemBoard
{
inline void ShowNumber(KolviEngine::UI::Text* text, int64_t value)
{
    if (text)
        text->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}

inline void SetControlInteractable(KolviEngine::UI::Selectable* control, bool on)
{
    if (control)
        control->set_interactable(on);
}

// The button's clicks run `Action` on the view, in place of any earlier listener.
template<auto Action, class View>
void BindButton(KolviEngine::UI::Button* button, View* view)
{
    if (!button)
        return;
    button->get_onClick()->RemoveAllListeners();
    button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<Action>(view));
}
// A copy of the prefab from the pool, under the parent at its origin; null (one line naming the
// owner) without a prefab or a pool host.
sr::Ref<KolviEngine::Transform> SpawnFromPool(KolviEngine::GameObject* prefab, KolviEngine::Transform* parent, const char* owner);
// Gives the copy back to the pool once: false (one line) when the pool does not hold it out.
bool DespawnToPool(KolviEngine::Transform* copy, const char* owner);
// Leaves the table: the game is exited and the hall is told to take the player back.
void LeaveTable();
} // namespace GemBoard
