#pragma once
// The machine's nine controls, enabled and disabled as a set by the machine's phase
// (`SlotData::State`): one layout per phase and the no-credit one. The watcher applies the layout
// of the current phase once after each change of phase; single controls switched afterwards stay
// until the next change. A missing control is skipped. Main thread.
#include <array>
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Selectable.h"

namespace SlotMachine
{
class ButtonPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ButtonPanel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kControlCount = 9;
    // A layout: per control, T = 1, F = 0, unchanged = -1.
    using Layout = std::array<int8_t, kControlCount>;

    static ButtonPanel* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();

    void ApplyState1();
    void ApplyState2();
    void ApplyState3();
    void ApplyState4();
    void ApplyState5();
    void ApplyState6();
    // Leaves `ButtonsFresh` as it is.
    void ApplyNoCredit();
    // The layout of the state 1 to 6; any other state is one line and changes nothing.
    void ApplyState(int32_t state);

    // Control n, 1 to 9; null outside.
    KolviEngine::UI::Selectable* Control(int32_t number) const;
    // Sets control n interactable when it is there.
    void SetInteractable(int32_t number, bool interactable);
    bool IsInteractable(int32_t number) const;

    sr::Ref<KolviEngine::UI::Selectable> Control1;
    sr::Ref<KolviEngine::UI::Selectable> Control2;
    sr::Ref<KolviEngine::UI::Selectable> Control3;
    sr::Ref<KolviEngine::UI::Selectable> Control4;
    sr::Ref<KolviEngine::UI::Selectable> Control5;
    sr::Ref<KolviEngine::UI::Selectable> Control6;
    sr::Ref<KolviEngine::UI::Selectable> Control7;
    sr::Ref<KolviEngine::UI::Selectable> Control8;
    sr::Ref<KolviEngine::UI::Selectable> Control9;

private:
    void Apply(const Layout& layout);
    void MarkFresh();

    static inline ButtonPanel* s_Instance = nullptr;
};

// Applies the current phase's layout on the panel once after each change of phase.
class ButtonLayoutWatcher final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ButtonLayoutWatcher, KolviEngine::UserBehaviour)
public:
    void Update();
};

// Switches one control of the panel when there is one.
void SetControl(int32_t number, bool interactable);
} // namespace SlotMachine
