#pragma once
// DirectorPlayer (class 320, abstract): a behaviour that plays one graph of playables. It never
// joins the behaviour update lists; the DirectorManager advances its graph's clock and runs its
// passes in the graph's phase of the frame. Main thread.
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Core/Behaviours/Behaviour.h"

class ClassRegistry;

class DirectorPlayer : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour)
public:
    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The passes the player runs and their phases: the process pass in the update phase.
    virtual void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallback>& callbacks);
    // A prepare pass found the graph changed since the last one.
    virtual void OnGraphTopologyChanged(FrameData&, Playable* /*root*/, int32_t /*outputIndex*/) {}
    virtual int32_t GetTimeUpdateMode() const { return kGraphTimeScaled; }
    // True while the player is culled: the frame's prepare pass leaves its graph alone, so nothing
    // in it moves. Players that never cull keep the answer false.
    virtual bool SkipsFramePreparation() const { return false; }
    // The graph's time (and ticks); nothing without a graph.
    void SetTime(double time);
    // 0 without a graph.
    double GetTime() const;
    // Stops what plays, then binds the root in a new graph and starts it; the graph keeps the
    // player data (may be null) alive and hands it to every process pass.
    virtual void Play(Playable* root, ScriptingObjectPtr playerData = nullptr);
    // Lets go of the graph (freed at the next phase); nothing when none plays.
    virtual void Stop();
    // The engine is shutting down while the graph is registered.
    virtual void OnDirectorShutdown() {}
    // A graph not started yet runs in the update phase.
    virtual void ApplyUpdatePhase();

    DirectorGraph* GetGraph() const { return m_Graph; }

protected:
    ~DirectorPlayer() override = default;
    void Cleanup() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    DirectorGraph* m_Graph = nullptr;
};

void RegisterAnimatorClasses(ClassRegistry& registry);
