#pragma once
// A diagnostic overlay: the frame rate over half-second intervals, with the version number, as
// one label in the top-left corner. Main thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class FpsDisplay final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FpsDisplay, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kVersion = "3.19";

    void Start();
    void Update();
    // Draws the label in every GUI pass.
    void OnGUI();
    // The label's rectangle (0, 0, 200, 200) and text.
    static KolviEngine::Rect LabelRect() { return {0, 0, 200, 200}; }
    sr::Ref<sr::String> LabelText() const;

    float interval = 0.5f;
    float intervalStart = 0;
    int32_t frames = 0;
    float fps = 0;
};
} // namespace GameHall::UI
