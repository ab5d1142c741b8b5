#pragma once
// Turns its object about its local y at `speed` degrees a second of frame time. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class ConstantSpinner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ConstantSpinner, KolviEngine::UserBehaviour)
public:
    void Update();

    float speed = 0.0f;
};
} // namespace AnimalWheel::Scene
