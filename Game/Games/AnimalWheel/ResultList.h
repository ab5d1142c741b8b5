#pragma once
// The result list panel's lines: `ResultListPanel` keeps the lines that registered with it (its
// one instance in a static field), and each `AnimalListedToggle` registers itself at start and
// follows the value of the toggle on its own object. `SceneReloader` loads the active scene
// again when the virtual input registry reports its button (the engine's input until a touch
// backend is chosen). Main thread.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::UI
{
class Toggle;
}

namespace AnimalWheel
{
class AnimalListedToggle;

class ResultListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ResultListPanel, KolviEngine::UserBehaviour)
public:
    // The live panel, or null.
    static sr::Ref<ResultListPanel> get_Instance();

    void Awake();
    void OnDestroy();
    // Appends the line; a line already listed is only logged, with its object's name.
    void Add(AnimalListedToggle* line);
    // Sends the chosen lines' result indexes in list order (SubId 63, 12 bytes, 255 for the rest)
    // and hides the panel.
    void Submit();
    void Hide() { get_gameObject()->SetActive(false); }
    sr::List<sr::Ref<AnimalListedToggle>>& get_Items() { return *items; }

    sr::Ref<sr::List<sr::Ref<AnimalListedToggle>>> items = sr::New<sr::List<sr::Ref<AnimalListedToggle>>>();
};

class AnimalListedToggle final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AnimalListedToggle, KolviEngine::UserBehaviour)
public:
    // Registers with the panel (one line without a live panel) and listens to the own toggle
    // (one line without one).
    void Start();
    // The toggle's value.
    void SetSelected(bool isOn) { selected = isOn; }
    // The line's result index 0 to 11; -1 outside the animal and colour kinds.
    int32_t ResultIndex() const;

    bool selected = false;
    uint8_t animal = 0;
    uint8_t color = 0;
};

class SceneReloader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SceneReloader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kReloadButton = "Reload";

    // In a frame in which the button went down, the active scene is loaded again by its name,
    // asynchronously.
    void Update();
};
} // namespace AnimalWheel
