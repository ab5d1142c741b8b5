#pragma once
// The table's phase as one of five labels: `TablePhase` keeps the label index and is the only
// writer of `TableData.phase`; `PhaseView` holds the five labels ("Phase0" to "Phase4", children
// found at start, a missing one logged) and shows one. Main thread.
#include <array>
#include <cstdint>

#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"

namespace BankerAreas
{
class TablePhase final : public GamePlatform::SimpleSingleton<TablePhase>
{
public:
    static constexpr int32_t kLabelCount = 5;

    // Stores the status; the label follows it (0, 1 → 0; 20, 24 → 1; 21 → 2; 22 → 3; 23 → 4;
    // any other keeps the label); then `Refresh`.
    void SetStatus(int32_t status);
    // Shows the current label (one line without a view).
    void Refresh();
    int32_t get_LabelIndex() const { return m_LabelIndex; }

private:
    int32_t m_LabelIndex = 0;
};

class PhaseView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PhaseView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLabelPrefix = "Phase";

    static PhaseView* get_Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();
    // Finds the labels among the view's children.
    void Start();
    // Deactivates every active label, then activates the index's.
    void ShowOnly(int32_t index);

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Vector<sr::Ref<KolviEngine::Transform>> m_Labels = sr::Vector<sr::Ref<KolviEngine::Transform>>(TablePhase::kLabelCount);

    static inline PhaseView* s_Instance = nullptr;
};
} // namespace BankerAreas
