#pragma once
// The wheel scene's round: the behaviour ("RoundFlow") that owns the table's `RoundFlow` and hands
// it the scene's frame messages; its start also ends the loader scene's loader, which stayed
// across the load. Main thread.
#include <memory>

#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class RoundFlow final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoundFlow, KolviEngine::UserBehaviour)
public:
    void Awake() { m_Flow.Awake(); }
    void Start();
    void Update() { m_Flow.Update(); }
    void OnDestroy() { m_Flow.OnDestroy(); }

    AnimalWheel::RoundFlow& Flow() { return m_Flow; }

private:
    AnimalWheel::RoundFlow m_Flow;
};
} // namespace AnimalWheel::Scene
