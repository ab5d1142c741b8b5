#pragma once
// Shows a list of objects one after another at fixed times from its `Begin` (the table's lamps
// and labels), then disables itself once every one is shown. Main thread.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel
{
class TimedActivator final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TimedActivator, KolviEngine::UserBehaviour)
public:
    // The time starts again and no target counts as shown.
    void Begin();
    // Activates each target whose time has come (a target beyond the list of times never shows).
    void Update();
    // Every entry shown (true for none).
    bool AllShown() const;

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> targets = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<float>> times = sr::New<sr::List<float>>();
    float elapsed = 0.0f;
    sr::Ref<sr::List<bool>> shown = sr::New<sr::List<bool>>();
};
} // namespace AnimalWheel
