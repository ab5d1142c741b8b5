#pragma once
// An overlay of two alternative children, one shared instance made on demand under the hall's
// panel layer from its prefab; it shows either child or hides itself. Main thread.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

class TwoStateOverlay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TwoStateOverlay, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPath = "Samples/TwoStateOverlay";
    static constexpr const char* kFirstStateName = "FirstState";
    static constexpr const char* kSecondStateName = "SecondState";

    // The shared overlay; while there is none (or its object was destroyed) a new one is made
    // from the prefab under the hall's panel layer. A missing UI root or prefab raises the
    // null-reference error.
    static sr::Ref<TwoStateOverlay> GetInstance();

    // Activates the overlay and the one child, deactivates the other. Before the children were
    // found the overlay is activated and then the null-reference error raised.
    void ShowFirst();
    void ShowSecond();
    // Deactivates the overlay; the children keep their states.
    void Hide();

    // Runs as the component is added, so the overlay can be shown in the frame it is made:
    // finds the two children by name under its own transform (a missing one raises).
    void Awake();

    sr::Ref<KolviEngine::GameObject> firstState;
    sr::Ref<KolviEngine::GameObject> secondState;

private:
    void Show(KolviEngine::GameObject* shown, KolviEngine::GameObject* hidden);
};

} // namespace KolviSamples
