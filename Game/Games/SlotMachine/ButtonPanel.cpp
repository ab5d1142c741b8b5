/*
 * Turns the machine's phase into the enabled state of nine controls. The layouts are constant
 * tables that Apply walks, skipping entries marked unchanged. ButtonsFresh in the shared SlotData
 * ties the two classes together: code that changes State clears it, the watcher then has the panel
 * apply the matching layout, and applying sets it again. Controls switched singly in between are
 * left alone until the flag is next cleared.
 */
#include "Game/Games/SlotMachine/ButtonPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/SlotMachine/SlotData.h"

namespace SlotMachine
{
namespace
{
// Short names keep each table readable as one row, where the first entry is control 1. U leaves a
// control as it was, so the result of such a layout depends on what came before it.
constexpr int8_t T = 1, F = 0, U = -1;
constexpr ButtonPanel::Layout kState1{F, F, F, F, F, F, F, F, F};
constexpr ButtonPanel::Layout kState2{U, U, F, U, U, U, T, T, U};
constexpr ButtonPanel::Layout kState3{F, T, F, F, T, F, F, T, F};
constexpr ButtonPanel::Layout kState4{F, F, F, F, U, F, F, U, U};
constexpr ButtonPanel::Layout kState5{F, U, T, T, T, T, F, U, U};
constexpr ButtonPanel::Layout kState6{T, U, F, T, T, F, T, U, T};
// Has no unchanged entry, so the outcome is the same from any earlier layout: control 8 on and the
// rest off.
constexpr ButtonPanel::Layout kNoCredit{F, F, F, F, F, F, F, T, F};
} // namespace

KV_REFLECT(ButtonPanel, "Kolvi.Game.SlotMachine", "ButtonPanel", GameCore::kGameAssembly)
{
    KV_F(Control1);
    KV_F(Control2);
    KV_F(Control3);
    KV_F(Control4);
    KV_F(Control5);
    KV_F(Control6);
    KV_F(Control7);
    KV_F(Control8);
    KV_F(Control9);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(ApplyState1);
    KV_M(ApplyState2);
    KV_M(ApplyState3);
    KV_M(ApplyState4);
    KV_M(ApplyState5);
    KV_M(ApplyState6);
    KV_M(ApplyNoCredit);
}

KV_REFLECT(ButtonLayoutWatcher, "Kolvi.Game.SlotMachine", "ButtonLayoutWatcher", GameCore::kGameAssembly)
{
    KV_M(Update);
}

void ButtonPanel::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

// The range is checked before the index is formed, so 0 or 10 gives null rather than a read
// outside the array. SetInteractable and IsInteractable rely on this and need no check of their
// own.
KolviEngine::UI::Selectable* ButtonPanel::Control(int32_t number) const
{
    const sr::Ref<KolviEngine::UI::Selectable>* controls[kControlCount] = {&Control1, &Control2, &Control3, &Control4, &Control5,
                                                                         &Control6, &Control7, &Control8, &Control9};
    return number >= 1 && number <= kControlCount ? controls[number - 1]->Get() : nullptr;
}

void ButtonPanel::SetInteractable(int32_t number, bool interactable)
{
    if (KolviEngine::UI::Selectable* control = Control(number))
        control->set_interactable(interactable);
}

bool ButtonPanel::IsInteractable(int32_t number) const
{
    const KolviEngine::UI::Selectable* control = Control(number);
    return control && control->get_interactable();
}

void ButtonPanel::Apply(const Layout& layout)
{
    for (int32_t control = 0; control < kControlCount; ++control)
        if (layout[control] != U)
            SetInteractable(control + 1, layout[control] == T);
}

// Stops the watcher from applying the layout again on every update, which would undo controls
// switched singly afterwards.
void ButtonPanel::MarkFresh() { SlotData::get_Instance().ButtonsFresh = true; }

void ButtonPanel::ApplyState1()
{
    Apply(kState1);
    MarkFresh();
}

void ButtonPanel::ApplyState2()
{
    Apply(kState2);
    MarkFresh();
}

void ButtonPanel::ApplyState3()
{
    Apply(kState3);
    MarkFresh();
}

void ButtonPanel::ApplyState4()
{
    Apply(kState4);
    MarkFresh();
}

// The table enables control 3, so the auto-spin correction has to come after Apply.
void ButtonPanel::ApplyState5()
{
    Apply(kState5);
    // The collect-and-stop control waits for the player only while auto-spin is off.
    if (SlotData::get_Instance().AutoSpin)
        SetInteractable(3, false);
    MarkFresh();
}

void ButtonPanel::ApplyState6()
{
    Apply(kState6);
    MarkFresh();
}

// While ButtonsFresh is false, the watcher can still apply the phase's layout over this one on a
// later update.
void ButtonPanel::ApplyNoCredit() { Apply(kNoCredit); }

void ButtonPanel::ApplyState(int32_t state)
{
    switch (state)
    {
    case 1: ApplyState1(); break;
    case 2: ApplyState2(); break;
    case 3: ApplyState3(); break;
    case 4: ApplyState4(); break;
    case 5: ApplyState5(); break;
    case 6: ApplyState6(); break;
    default: GameCore::Log("Slot button layout of state " + std::to_string(state) + " outside 1 to 6: not applied", "ButtonPanel");
    }
}

// Changing State alone does nothing here; ButtonsFresh must be cleared as well. The range check
// keeps an unknown state from logging a line on every update. Without a panel the flag stays
// false, so the layout is applied once a panel exists.
void ButtonLayoutWatcher::Update()
{
    SlotData& data = SlotData::get_Instance();
    if (data.ButtonsFresh || data.State < 1 || data.State > 6)
        return;
    if (ButtonPanel* panel = ButtonPanel::Instance())
        panel->ApplyState(data.State);
}

void SetControl(int32_t number, bool interactable)
{
    if (ButtonPanel* panel = ButtonPanel::Instance())
        panel->SetInteractable(number, interactable);
}
} // namespace SlotMachine
