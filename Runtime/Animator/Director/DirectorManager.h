#pragma once
// The process's director manager: the unique identifiers of script playables, the nodes that
// script objects made (their classes' callback table, their list, their release), and the
// registered graphs: it advances their clocks at the
// frame start and each fixed step, and in each of the seven phases of the frame runs the prepare
// pass of that phase's graphs (on a worker for graphs without script callbacks) and then the
// players' phase callbacks. Registering while a phase runs, and every unregistering, is queued
// on lock-free stacks (any thread) and applied at the start of the next phase, so no list changes
// while a phase walks it; so are the script playables made and released, so no node a pass walks
// is freed under it. Everything else runs on the main thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Animator/Director/DirectorGraph.h"
#include "Runtime/Animator/Director/Playable.h"
#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Core/Threads/AtomicStack.h"

// One binding of a graph as a phase's list holds it.
struct DirectorBinding
{
    DirectorGraph* graph = nullptr;
    DirectorPlayer* player = nullptr;
    uint32_t outputIndex = 0;
    Playable* root = nullptr;
    // The hash at the last prepare pass (prepare lists only).
    uint64_t topologyHash = 0;
};

// The callbacks a script playable's class defines (null where it defines none).
struct PlayableScriptCallbacks
{
    ScriptingMethodPtr prepareFrame = nullptr;
    ScriptingMethodPtr processFrame = nullptr;
    ScriptingMethodPtr onSetTime = nullptr;
    ScriptingMethodPtr onSetPlayState = nullptr;
};

using DirectorPhaseFunction = void (*)(dynamic_array<DirectorBinding>& bindings);
struct DirectorPhaseCallback
{
    DirectorPhaseFunction function = nullptr;
    int32_t phase = 0;
};

class DirectorManager
{
public:
    DirectorManager() = default;
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // The counter plus one, atomically; the first value is 1.
    int32_t NextUniqueId() { return m_UniqueIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1; }
    // A new node bound to the script object, under the director label. With an object its class's
    // callbacks are resolved, and it is listed among the script playables at the next phase.
    Playable* CreatePlayable(ScriptingObjectPtr scriptObject);
    // Frees the node at once after emptying every port of every live node that holds it (a
    // connection whose second step was refused leaves one side holding it alone) and every graph
    // binding rooted at it; null does nothing. Not while a pass may reach the node: script
    // releases go through RequestDestroy.
    void ReleasePlayable(Playable* playable);
    // The script object lets go of the node: it reads as released and is never called back from
    // now on, and the node is freed at the next phase, so a pass that is walking it (a callback
    // that releases its own playable) ends safely. Any thread; null does nothing.
    void RequestDestroy(Playable* playable);

    // The callback table's index for a script class: -1 when the class (or the class it stands
    // for) defines none of the four callbacks, else n >= 1. Main thread.
    int16_t ResolveScriptCallbacks(ScriptingClassPtr scriptClass);
    // Entry n >= 1 of the table; null for any other index.
    const PlayableScriptCallbacks* GetScriptCallbacks(int16_t index) const;
    // After a scene unload and at shutdown: the class map and table emptied, every script
    // playable destroyed at once.
    void ClearScriptState();
    // Playables made with a script object and not yet destroyed, as of the last phase.
    const dynamic_array<Playable*>& GetScriptPlayables() const { return m_ScriptPlayables; }

    // At once on the main thread while no phase runs, else at the next phase.
    void RequestRegister(DirectorGraph& graph);
    // Always at the next phase.
    void RequestUnregister(DirectorGraph& graph);
    // Main thread, outside the phases.
    void RegisterGraph(DirectorGraph& graph);
    void UnregisterGraph(DirectorGraph& graph);

    void RunPhase(int32_t phase);
    // The frame start: the node pool's replenishing, then every per-frame graph advanced by the
    // delta of its mode.
    void AdvanceFrameClocks();
    // Each fixed step: the fixed-step graphs advanced by the fixed timestep.
    void AdvanceFixedClocks();
    // The player goes: per-frame graphs it alone plays are unregistered at once.
    void ForgetPlayer(DirectorPlayer& player);
    // The engine shuts down: pending unregistrations applied, every player told.
    void OnEngineShutdown();

    int32_t GetRegisteredGraphCount() const { return int32_t(m_FrameGraphs.size() + m_FixedGraphs.size()); }

    // The director player's default phase callback: every binding's graph processed from its root.
    static void ProcessPass(dynamic_array<DirectorBinding>& bindings);

private:
    struct CallbackGroup
    {
        DirectorPhaseFunction function;
        dynamic_array<DirectorBinding> bindings;
    };

    void ApplyGraphRequests();
    void ApplyPlayableRequests();
    void ForgetRoot(const Playable& root);
    ScriptingMethodPtr FindScriptCallback(ScriptingClassPtr keyClass, ScriptingClassPtr baseClass,
                                          PlayableCallback callback) const;
    void PrepareBinding(DirectorBinding& binding);
    static void PrepareWorkerBinding(void* manager, unsigned index);

    std::atomic<int32_t> m_UniqueIdCounter{0};
    std::vector<Playable*> m_Playables; // every live node this manager made

    dynamic_array<DirectorBinding> m_WorkerPrepare[kDirectorPhaseCount];
    dynamic_array<DirectorBinding> m_MainPrepare[kDirectorPhaseCount];
    std::vector<CallbackGroup> m_Groups[kDirectorPhaseCount];
    dynamic_array<DirectorGraph*> m_FrameGraphs{kMemDirector};
    dynamic_array<DirectorGraph*> m_FixedGraphs{kMemDirector};
    bool m_Running = false;
    int32_t m_RunningPhase = 0;
    AtomicStack m_RegisterRequests;
    AtomicStack m_UnregisterRequests;

    std::map<ScriptingClassPtr, int16_t> m_ScriptClassMap;
    dynamic_array<PlayableScriptCallbacks> m_ScriptCallbacks{kMemDirector};
    // The bridge the table was resolved through: methods of another one are stale.
    uint32_t m_ScriptBridgeGeneration = 0;
    dynamic_array<Playable*> m_ScriptPlayables{kMemDirector};
    AtomicStack m_CreatedPlayables;
    AtomicStack m_DestroyedPlayables;
};

DirectorManager& GetDirectorManager();
