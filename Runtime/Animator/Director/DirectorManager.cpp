/*
 * Runs playable graphs through the frame: clocks advance first, then each phase prepares its
 * bindings and calls its callback groups. A graph is bound, started and later released; starting
 * it files its roots under the phase it prepares in and under the phases its players ask for
 * callbacks in. Changes that can't be made on the spot go onto atomic stacks, which RunPhase
 * empties before it walks a list, so the lists hold still while workers and callbacks read them.
 * Playables follow the same pattern, with creation and destruction requests, and a table keyed by
 * script class remembers which callbacks each class has.
 */
#include "Runtime/Animator/Director/DirectorManager.h"

#include <algorithm>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// PrepareBinding sets this in the frame data's m_Flags after a topology change; it lasts until the
// graph's next Advance, which zeroes the flags.
constexpr uint32_t kTopologyChangedFlag = 1;

void ProcessPlayableFrame(FrameData* frameData, Playable& node, Playable*, DirectorPlayer* player, int32_t outputIndex,
                          void* userData)
{
    node.ProcessFrame(outputIndex, *frameData, player, userData);
}

// Removes every binding of the graph, the last one taking each found one's place.
void RemoveBindingsOf(dynamic_array<DirectorBinding>& bindings, const DirectorGraph& graph)
{
    // The index stays put after a removal, because the binding moved into the gap has not been
    // looked at yet. Removing A from [A1, B, A2] gives [A2, B], then [B], and only then does the
    // index move on. The order of the remaining bindings is not kept.
    for (size_t i = 0; i < bindings.size();)
        if (bindings[i].graph == &graph)
        {
            bindings[i] = bindings[bindings.size() - 1];
            bindings.resize_uninitialized(bindings.size() - 1);
        }
        else
            ++i;
}

// Takes out the first match and stops, putting the last graph in its place. A graph that is not in
// the list leaves it unchanged, which lets UnregisterGraph call this on both lists without asking
// which one holds the graph.
void RemoveGraph(dynamic_array<DirectorGraph*>& graphs, const DirectorGraph& graph)
{
    for (size_t i = 0; i < graphs.size(); ++i)
        if (graphs[i] == &graph)
        {
            graphs[i] = graphs[graphs.size() - 1];
            graphs.resize_uninitialized(graphs.size() - 1);
            return;
        }
}

// Wraps the subject's address in a node of its own and pushes it. The subject is not copied, so it
// must stay alive until ApplyRequests has handled the request.
template <class T>
void PushRequest(AtomicStack& stack, T& subject)
{
    AtomicNode* request = AllocateAtomicNode(kMemDirector);
    request->SetData(0, &subject);
    stack.Push(request);
}

// The requests in the order they were made (the stack gives the newest first).
template <class T = DirectorGraph, class Apply>
void ApplyRequests(AtomicStack& stack, Apply apply)
{
    std::vector<AtomicNode*> requests;
    // PopAll takes the whole chain at once, so a request pushed while these are applied waits on
    // the stack for the next call.
    for (AtomicNode* request = stack.PopAll(); request; request = request->GetNext())
        requests.push_back(request);
    // Requests made as A, B, C come off the stack as C, B, A; walking the vector backwards applies
    // A first again.
    for (auto request = requests.rbegin(); request != requests.rend(); ++request)
    {
        apply(*static_cast<T*>((*request)->GetData(0)));
        // The node is separate from its subject, so it can still be freed here after apply has
        // deleted the subject.
        FreeAtomicNode(*request, kMemDirector);
    }
}

// The script side's base class of playables: the class walk stops there, and what it defines
// itself is no callback.
ScriptingClassPtr ScriptPlayableBaseClass(ScriptMessageBridge& bridge)
{
    return bridge.FindClass("KolviEngine", "KolviEngine.Experimental.Director", "Playable");
}

// The name and parameter count by which FindScriptCallback looks up a callback in a script class.
struct ScriptCallbackForm
{
    const char* name;
    int32_t parameterCount;
};
// Indexed by the value of PlayableCallback, so the rows must stay in the order of that enum.
constexpr ScriptCallbackForm kScriptCallbackForms[int32_t(PlayableCallback::kCount)] = {
    {"PrepareFrame", 1}, {"ProcessFrame", 2}, {"OnSetTime", 1}, {"OnSetPlayState", 1}};

// The table's index is 16 bits wide.
constexpr size_t kMaxScriptCallbackEntries = 32767;

// Adapts the scene unload callback, whose argument is not used, to the manager's ClearScriptState.
void ClearScriptStateAfterSceneUnload(int32_t)
{
    GetDirectorManager().ClearScriptState();
}

// Picks each graph's step by its time mode. A graph whose mode is neither scaled nor unscaled gets
// a delta of 0: its time stands still, but Advance still raises its frame ID and clears its flags.
void AdvanceGraphs(dynamic_array<DirectorGraph*>& graphs, float scaledDelta, float unscaledDelta, float timeScale)
{
    for (DirectorGraph* graph : graphs)
    {
        const int32_t mode = graph->m_TimeUpdateMode;
        const float delta = mode == 0 || mode == kGraphTimeScaled ? scaledDelta
                            : mode == kGraphTimeUnscaled          ? unscaledDelta
                                                                  : 0.0f;
        graph->Advance(delta, timeScale);
    }
}

// The phase is a template argument because the hooks take no arguments; each instantiation is a
// plain function bound to one phase.
template <int32_t phase>
void RunPhaseHook()
{
    GetDirectorManager().RunPhase(phase);
}

void InstallDirectorHooks(void*)
{
    CallbackArray<void(int32_t)>& sceneUnloaded = GlobalCallbacks::Get().sceneUnloaded;
    // Guards against a second registration, which would make one unload clear the script state
    // twice.
    if (!sceneUnloaded.IsRegistered(&ClearScriptStateAfterSceneUnload))
        sceneUnloaded.Register(&ClearScriptStateAfterSceneUnload);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.AnimatorBeginFixedSteps = [] { GetDirectorManager().AdvanceFrameClocks(); };
    hooks.AnimatorFixedStepBegin = [] { GetDirectorManager().AdvanceFixedClocks(); };
    hooks.AnimatorPhaseFixedUpdate = &RunPhaseHook<kDirectorPhaseFixedUpdate>;
    hooks.AnimatorPhaseAfterFixedPhysics = &RunPhaseHook<kDirectorPhaseAfterFixedPhysics>;
    hooks.AnimatorPhaseUpdate = &RunPhaseHook<kDirectorPhaseUpdate>;
    hooks.AnimatorPhasePreLegacyAnimation = &RunPhaseHook<kDirectorPhasePreLegacyAnimation>;
    hooks.AnimatorPhasePostLegacyAnimation = &RunPhaseHook<kDirectorPhasePostLegacyAnimation>;
    hooks.AnimatorPhaseLateUpdate = &RunPhaseHook<kDirectorPhaseLateUpdate>;
    hooks.AnimatorPhasePreRender = &RunPhaseHook<kDirectorPhasePreRender>;
}

// Shuts the manager down first, while the callbacks are still in place, then takes back what
// InstallDirectorHooks set. A hook added there needs its entry in the list below too, or it would
// keep pointing into this code.
void UninstallDirectorHooks(void*)
{
    GetDirectorManager().OnEngineShutdown();
    GlobalCallbacks::Get().sceneUnloaded.Unregister(&ClearScriptStateAfterSceneUnload);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (PlayerLoopHook PlayerLoopHooks::*hook :
         {&PlayerLoopHooks::AnimatorBeginFixedSteps, &PlayerLoopHooks::AnimatorFixedStepBegin,
          &PlayerLoopHooks::AnimatorPhaseFixedUpdate, &PlayerLoopHooks::AnimatorPhaseAfterFixedPhysics,
          &PlayerLoopHooks::AnimatorPhaseUpdate, &PlayerLoopHooks::AnimatorPhasePreLegacyAnimation,
          &PlayerLoopHooks::AnimatorPhasePostLegacyAnimation, &PlayerLoopHooks::AnimatorPhaseLateUpdate,
          &PlayerLoopHooks::AnimatorPhasePreRender})
        hooks.*hook = nullptr;
}

// The variable exists for its initialiser, which registers the install and uninstall functions
// during static initialisation.
[[maybe_unused]] const int g_DirectorHooksRegistration =
    RegisterInitCleanupCallbacksStatic(0, &InstallDirectorHooks, &UninstallDirectorHooks, 0, nullptr);
} // namespace

void PreparePlayableFrame(FrameData* frameData, Playable& node, Playable*, DirectorPlayer*, int32_t, void*)
{
    node.PrepareFrame(*frameData);
}

// Appends one entry to each of m_Players, m_OutputIndices, m_Roots and m_TopologyHashes.
// RegisterGraph reads these arrays with one shared index, so they must keep the same length. Both
// null checks come before the first change, so a refused bind leaves the graph as it was.
void DirectorGraph::Bind(Playable* root, DirectorPlayer* player, int32_t outputIndex, ScriptingObjectPtr playerData)
{
    if (!root)
    {
        KV_LOG_ERROR("The playable you are trying to bind is null.");
        return;
    }
    if (!player)
    {
        KV_LOG_ERROR("The player you are trying to bind is null.");
        return;
    }
    Playable::Connect(root, GetDirectorPlayerMarker(), -1, -1);
    m_Players.push_back(player);
    // A negative index means the root's last output: with 3 outputs, -1 becomes 2. The count is
    // read after the connection to the player marker has been made.
    m_OutputIndices.push_back(outputIndex < 0 ? root->GetOutputCount() - 1 : outputIndex);
    m_Roots.push_back(root);
    m_FrameData.m_FrameID = 0;
    // A second bind replaces the data, so the first handle must not leak.
    if (m_PlayerDataHandle != 0)
        FreeGCHandle(m_PlayerDataHandle);
    m_PlayerDataHandle = playerData ? NewGCHandle(playerData) : 0;
    PlayableTraversal traversal{&PreparePlayableFrame, true};
    // This first prepare pass also yields the topology hash that later passes are compared with,
    // and tells whether the graph may be prepared on a worker.
    TraverseGraph(traversal, &m_FrameData, root, nullptr, player, m_OutputIndices.back(), nullptr, 1.0f);
    m_FrameData.m_CanRunOnWorker = traversal.canRunOnWorker;
    m_TopologyHashes.push_back(traversal.topologyHash);
}

// A second call does nothing until Release has reset m_Started. A manual graph is marked as
// started without being registered, so no phase reaches it through the manager's lists.
void DirectorGraph::Start()
{
    if (m_Started)
        return;
    m_FrameData.m_PlayerData = GetGCHandleTarget(m_PlayerDataHandle);
    if (m_TimeUpdateMode != kGraphTimeManual)
        GetDirectorManager().RequestRegister(*this);
    m_Started = true;
}

// A graph that was never started is deleted right here, so the caller must not touch it after this
// call. A started one lives on until ApplyGraphRequests handles its unregistration, and that
// includes a manual graph, which is in no list but is freed by the same path.
void DirectorGraph::Release()
{
    // Must be set before the unregistration is queued, since ApplyGraphRequests deletes only
    // graphs that carry this mark.
    m_ReleaseRequested = true;
    if (m_PlayerDataHandle != 0)
        FreeGCHandle(m_PlayerDataHandle);
    m_PlayerDataHandle = 0;
    // Nothing may read the object once the handle no longer keeps it.
    m_FrameData.m_PlayerData = nullptr;
    if (m_Started)
    {
        GetDirectorManager().RequestUnregister(*this);
        m_Started = false;
    }
    else
        KV_DELETE(this, kMemDirector);
}

// The previous values are saved before the new ones are written. Ticks are computed from the total
// time, not added up, so rounding does not pile up: at a frame rate of 30, a step of 0.25 from
// time 0.5 gives time 0.75 and 22 ticks, 22.5 cut down.
void DirectorGraph::Advance(float delta, float timeScale)
{
    m_FrameData.m_Flags = 0;
    m_FrameData.m_TimeScale = timeScale;
    ++m_FrameData.m_FrameID;
    m_FrameData.m_PreviousTime = m_FrameData.m_Time;
    m_FrameData.m_PreviousTicks = m_FrameData.m_Ticks;
    m_FrameData.m_PreviousFrameRate = m_FrameData.m_FrameRate;
    m_FrameData.m_Time += double(delta);
    m_FrameData.m_Ticks = uint64_t(double(m_FrameData.m_FrameRate) * m_FrameData.m_Time);
}

// Every playable goes into m_Playables at once. One with a script object also gets its callback
// index and is queued for m_ScriptPlayables, the list ClearScriptState destroys from. Without a
// bridge the class is null and the index becomes -1.
Playable* DirectorManager::CreatePlayable(ScriptingObjectPtr scriptObject)
{
    Playable* playable = KV_NEW(Playable, kMemDirector, scriptObject);
    m_Playables.push_back(playable);
    if (scriptObject)
    {
        ScriptMessageBridge* bridge = GetScriptMessageBridge();
        playable->SetScriptCallbacksIndex(ResolveScriptCallbacks(bridge ? bridge->GetObjectClass(scriptObject) : nullptr));
        PushRequest(m_CreatedPlayables, *playable);
    }
    return playable;
}

// Frees the node after taking its address out of the places that hold it: the list of playables,
// the other playables and the registered graphs. Each release walks all the remaining playables,
// so its cost grows with their number.
void DirectorManager::ReleasePlayable(Playable* playable)
{
    if (!playable)
        return;
    std::erase(m_Playables, playable);
    for (Playable* other : m_Playables)
        other->ForgetNode(playable);
    ForgetRoot(*playable);
    KV_DELETE(playable, kMemDirector);
}

// Cuts the link between the playable and its script object now and leaves the freeing to
// ApplyPlayableRequests. The twin has to be fetched before ForgetScriptObject, or its reference
// back to the engine could not be cleared.
void DirectorManager::RequestDestroy(Playable* playable)
{
    if (!playable)
        return;
    if (ScriptingObjectPtr twin = playable->GetScriptObject())
        if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
            bridge->ClearPlayableEngineReference(twin);
    // The twin may be on its way out (a finaliser releases it): nothing calls it from now on.
    playable->ForgetScriptObject();
    PushRequest(m_DestroyedPlayables, *playable);
}

// Sets the root to null instead of removing the binding, so the graph stays registered and its
// clock goes on. PrepareBinding checks for this null.
void DirectorManager::ForgetRoot(const Playable& root)
{
    auto forget = [&root](dynamic_array<DirectorBinding>& bindings) {
        for (DirectorBinding& binding : bindings)
            if (binding.root == &root)
                binding.root = nullptr;
    };
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        forget(m_WorkerPrepare[phase]);
        forget(m_MainPrepare[phase]);
        for (CallbackGroup& group : m_Groups[phase])
            forget(group.bindings);
    }
    for (dynamic_array<DirectorGraph*>* graphs : {&m_FrameGraphs, &m_FixedGraphs})
        for (DirectorGraph* graph : *graphs)
            for (Playable*& graphRoot : graph->m_Roots)
                if (graphRoot == &root)
                    graphRoot = nullptr;
}

// Creations go first: a playable created and destroyed between two calls must enter
// m_ScriptPlayables before it can be taken out. The other way round, the list would keep the
// address of a freed playable.
void DirectorManager::ApplyPlayableRequests()
{
    ApplyRequests<Playable>(m_CreatedPlayables, [this](Playable& playable) { m_ScriptPlayables.push_back(&playable); });
    ApplyRequests<Playable>(m_DestroyedPlayables, [this](Playable& playable) {
        for (size_t i = 0; i < m_ScriptPlayables.size(); ++i)
            if (m_ScriptPlayables[i] == &playable)
            {
                m_ScriptPlayables[i] = m_ScriptPlayables[m_ScriptPlayables.size() - 1];
                m_ScriptPlayables.resize_uninitialized(m_ScriptPlayables.size() - 1);
                break;
            }
        ReleasePlayable(&playable);
    });
}

// Walks from keyClass up through its parents, so the most derived definition wins, and stops
// before baseClass. A method with the right name and parameter count that the bridge does not
// accept as the callback does not end the walk. The caller must have made sure that there is a
// bridge.
ScriptingMethodPtr DirectorManager::FindScriptCallback(ScriptingClassPtr keyClass, ScriptingClassPtr baseClass,
                                                       PlayableCallback callback) const
{
    ScriptMessageBridge& bridge = *GetScriptMessageBridge();
    const ScriptCallbackForm& form = kScriptCallbackForms[int32_t(callback)];
    for (ScriptingClassPtr c = keyClass; c && c != baseClass; c = bridge.GetParentClass(c))
        if (ScriptingMethodPtr method = bridge.FindMethodInClass(c, form.name, form.parameterCount, kSearchAnyMethod))
            if (bridge.IsPlayableCallback(method, callback))
                return method;
    return nullptr;
}

// Gives a 1-based index into m_ScriptCallbacks, or -1 when the class has no callbacks to call.
// Classes that share a key class share one entry.
int16_t DirectorManager::ResolveScriptCallbacks(ScriptingClassPtr scriptClass)
{
    ScriptMessageBridge* bridge = GetScriptMessageBridge();
    if (!bridge || !scriptClass)
        return -1;
    // Both tables hold what an earlier bridge handed out. They are emptied together because the
    // map's values are indices into the callback table.
    if (m_ScriptBridgeGeneration != GetScriptMessageBridgeGeneration())
    {
        m_ScriptClassMap.clear();
        m_ScriptCallbacks.clear();
        m_ScriptBridgeGeneration = GetScriptMessageBridgeGeneration();
    }
    if (auto found = m_ScriptClassMap.find(scriptClass); found != m_ScriptClassMap.end())
        return found->second;
    const ScriptingClassPtr baseClass = ScriptPlayableBaseClass(*bridge);
    const ScriptingClassPtr keyClass = SkipClassesWhile(scriptClass, baseClass);
    if (!keyClass)
        return -1;
    // Results are stored under keyClass, so a class that differs from its key misses the first
    // lookup and is found here.
    if (auto found = m_ScriptClassMap.find(keyClass); found != m_ScriptClassMap.end())
        return found->second;
    PlayableScriptCallbacks callbacks;
    callbacks.prepareFrame = FindScriptCallback(keyClass, baseClass, PlayableCallback::kPrepareFrame);
    callbacks.processFrame = FindScriptCallback(keyClass, baseClass, PlayableCallback::kProcessFrame);
    callbacks.onSetTime = FindScriptCallback(keyClass, baseClass, PlayableCallback::kOnSetTime);
    callbacks.onSetPlayState = FindScriptCallback(keyClass, baseClass, PlayableCallback::kOnSetPlayState);
    // Classes without callbacks are remembered as -1 as well, which spares them the method search
    // next time.
    if (!callbacks.prepareFrame && !callbacks.processFrame && !callbacks.onSetTime && !callbacks.onSetPlayState)
        return m_ScriptClassMap[keyClass] = -1;
    // The size is checked before the push, so the highest index given out is 32767, the largest an
    // int16_t can hold.
    if (m_ScriptCallbacks.size() >= kMaxScriptCallbackEntries)
    {
        KV_LOG_ERROR("Too many script playable classes with callbacks: their callbacks are not called.");
        return m_ScriptClassMap[keyClass] = -1;
    }
    m_ScriptCallbacks.push_back(callbacks);
    return m_ScriptClassMap[keyClass] = int16_t(m_ScriptCallbacks.size());
}

// Index 1 is the first entry; 0, negative and too large indices give null, as does a table built
// for an earlier bridge generation. The pointer leads into the table and is stale once
// ClearScriptState has run.
const PlayableScriptCallbacks* DirectorManager::GetScriptCallbacks(int16_t index) const
{
    if (index < 1 || size_t(index) > m_ScriptCallbacks.size() ||
        m_ScriptBridgeGeneration != GetScriptMessageBridgeGeneration())
        return nullptr;
    return &m_ScriptCallbacks[size_t(index) - 1];
}

// Empties the callback tables, then destroys the script playables.
void DirectorManager::ClearScriptState()
{
    m_ScriptClassMap.clear();
    m_ScriptCallbacks.clear();
    // Brings the list up to date first: pending creations get into it, and playables already
    // queued for destruction leave it, so the loop does not request them twice.
    ApplyPlayableRequests();
    // RequestDestroy only queues, so m_ScriptPlayables does not change during this walk; the
    // second apply does the removing and freeing.
    for (Playable* playable : m_ScriptPlayables)
        RequestDestroy(playable);
    ApplyPlayableRequests();
}

void DirectorManager::RequestRegister(DirectorGraph& graph)
{
    // Only the main thread may change the lists, and not while a phase walks them.
    if (!CurrentThreadIsMainThread() || m_Running)
        PushRequest(m_RegisterRequests, graph);
    else
        RegisterGraph(graph);
}

// Queued even on the main thread, unlike a registration, so the graph must stay valid until the
// next ApplyGraphRequests.
void DirectorManager::RequestUnregister(DirectorGraph& graph)
{
    PushRequest(m_UnregisterRequests, graph);
}

// Files each player's binding under the graph's own phase for preparing, and under the phase of
// each callback the player reports. A graph with the update phase whose player asks for a late
// update callback is prepared in phase 2 and handed to that callback in phase 5.
void DirectorManager::RegisterGraph(DirectorGraph& graph)
{
    (graph.m_UpdatePhase == kDirectorPhaseFixedUpdate ? m_FixedGraphs : m_FrameGraphs).push_back(&graph);
    // An out-of-range phase is pulled to the nearest valid one, so 9 becomes 6, the pre-render
    // phase.
    const int32_t phase = std::clamp(graph.m_UpdatePhase, 0, kDirectorPhaseCount - 1);
    dynamic_array<DirectorPhaseCallback> callbacks(kMemTempAlloc);
    for (size_t i = 0; i < graph.m_Players.size(); ++i)
    {
        const DirectorBinding binding{&graph, graph.m_Players[i], uint32_t(graph.m_OutputIndices[i]), graph.m_Roots[i],
                                      graph.m_TopologyHashes[i]};
        (graph.m_FrameData.m_CanRunOnWorker ? m_WorkerPrepare : m_MainPrepare)[phase].push_back(binding);
        callbacks.clear();
        graph.m_Players[i]->GetPhaseCallbacks(callbacks);
        for (const DirectorPhaseCallback& callback : callbacks)
        {
            std::vector<CallbackGroup>& groups = m_Groups[std::clamp(callback.phase, 0, kDirectorPhaseCount - 1)];
            // Players with the same callback function in a phase share one group, so the function
            // is called once with all their bindings. Groups run in the order in which their
            // functions first appeared.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const CallbackGroup& g) { return g.function == callback.function; });
            if (group == groups.end())
                group = groups.insert(groups.end(), CallbackGroup{callback.function, dynamic_array<DirectorBinding>(kMemDirector)});
            // The hash is 0 here because only the prepare bindings are compared by topology.
            group->bindings.push_back(DirectorBinding{&graph, binding.player, binding.outputIndex, binding.root, 0});
        }
    }
}

// Finds the prepare bindings through m_UpdatePhase, which therefore must not change while the
// graph is registered. The groups of every phase are searched, since a callback's phase need not
// be the graph's. Emptied groups stay, so a group function can be called with an empty list.
void DirectorManager::UnregisterGraph(DirectorGraph& graph)
{
    RemoveGraph(m_FrameGraphs, graph);
    RemoveGraph(m_FixedGraphs, graph);
    const int32_t phase = std::clamp(graph.m_UpdatePhase, 0, kDirectorPhaseCount - 1);
    RemoveBindingsOf(m_WorkerPrepare[phase], graph);
    RemoveBindingsOf(m_MainPrepare[phase], graph);
    for (std::vector<CallbackGroup>& groups : m_Groups)
        for (CallbackGroup& group : groups)
            RemoveBindingsOf(group.bindings, graph);
}

// Registrations go first, so a graph started and released between two calls is added, removed and
// then freed. In the opposite order a freed graph would be registered.
void DirectorManager::ApplyGraphRequests()
{
    ApplyRequests(m_RegisterRequests, [this](DirectorGraph& graph) { RegisterGraph(graph); });
    ApplyRequests(m_UnregisterRequests, [this](DirectorGraph& graph) {
        UnregisterGraph(graph);
        if (graph.m_ReleaseRequested)
            KV_DELETE(&graph, kMemDirector);
    });
}

void DirectorManager::PrepareBinding(DirectorBinding& binding)
{
    // A root freed while its graph plays leaves a graph that is only advanced; a culled player's
    // graph is only advanced too.
    if (!binding.root || binding.player->SkipsFramePreparation())
        return;
    FrameData& frameData = binding.graph->m_FrameData;
    PlayableTraversal traversal{&PreparePlayableFrame, true};
    // The traversal calls PrepareFrame on the nodes it reaches and hashes the topology along the
    // way, so a change is noticed only after the nodes have been prepared.
    TraverseGraph(traversal, &frameData, binding.root, nullptr, binding.player, int32_t(binding.outputIndex), nullptr,
                  1.0f);
    if (traversal.topologyHash == binding.topologyHash)
        return;
    frameData.m_Flags |= kTopologyChangedFlag;
    binding.player->OnGraphTopologyChanged(frameData, binding.root, int32_t(binding.outputIndex));
    // Storing the new hash makes the player hear of a change once, not every frame. For bindings
    // in m_WorkerPrepare the notification above may run on a worker thread.
    binding.topologyHash = traversal.topologyHash;
}

// The parallel job's entry point: the index picks one binding of the running phase, so no two
// calls of a job share a binding.
void DirectorManager::PrepareWorkerBinding(void* manager, unsigned index)
{
    DirectorManager& self = *static_cast<DirectorManager*>(manager);
    self.PrepareBinding(self.m_WorkerPrepare[self.m_RunningPhase][index]);
}

// Runs one phase in a fixed order: queued requests, preparation on workers and on this thread,
// then the callback groups. An unknown phase is ignored before anything is applied.
void DirectorManager::RunPhase(int32_t phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    ApplyGraphRequests();
    ApplyPlayableRequests();
    // From here on RequestRegister queues its graph, since adding to a list could move the storage
    // that the loops and the jobs are reading.
    m_Running = true;
    // Has to be set before the job is scheduled, because PrepareWorkerBinding reads it to find its
    // list.
    m_RunningPhase = phase;
    dynamic_array<DirectorBinding>& workerBindings = m_WorkerPrepare[phase];
    JobFence fence;
    // Without a job queue (a process that runs no workers) the worker bindings run here too.
    if (!workerBindings.empty() && GetJobQueue())
        ScheduleParallelJob(fence, &PrepareWorkerBinding, this, int32_t(workerBindings.size()), nullptr);
    else
        for (DirectorBinding& binding : workerBindings)
            PrepareBinding(binding);
    for (DirectorBinding& binding : m_MainPrepare[phase])
        PrepareBinding(binding);
    // The callbacks may read what the workers prepare, so no group runs until the jobs are done.
    SyncFence(fence);
    for (CallbackGroup& group : m_Groups[phase])
        group.function(group.bindings);
    m_Running = false;
}

// Calls ProcessFrame on the nodes each binding reaches. It neither compares topology nor asks
// whether the player skips preparation.
void DirectorManager::ProcessPass(dynamic_array<DirectorBinding>& bindings)
{
    for (DirectorBinding& binding : bindings)
    {
        PlayableTraversal traversal{&ProcessPlayableFrame, false};
        TraverseGraph(traversal, &binding.graph->m_FrameData, binding.root, nullptr, binding.player,
                      int32_t(binding.outputIndex), nullptr, 1.0f);
    }
}

void DirectorManager::AdvanceFrameClocks()
{
    // Comes before the early return so that the node pool is refilled even in frames without a
    // registered graph.
    GetPlayableNodePool().Replenish();
    const TimeManager* time = GetTimeManagerPtr();
    if (m_FrameGraphs.empty() || !time)
        return;
    AdvanceGraphs(m_FrameGraphs, time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()), time->GetTimeScale());
}

void DirectorManager::AdvanceFixedClocks()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_FixedGraphs.empty() || !time)
        return;
    // The fixed step serves as both the scaled and the unscaled delta, so with a step of 0.02
    // graphs of either mode advance by 0.02.
    const float step = time->GetFixedDeltaTime();
    AdvanceGraphs(m_FixedGraphs, step, step, time->GetTimeScale());
}

void DirectorManager::ForgetPlayer(DirectorPlayer& player)
{
    // The graphs are collected first because UnregisterGraph moves entries of m_FrameGraphs, which
    // would upset a loop still walking it.
    std::vector<DirectorGraph*> alone;
    for (DirectorGraph* graph : m_FrameGraphs)
        if (graph->m_Players.size() == 1 && graph->m_Players[0] == &player)
            alone.push_back(graph);
    for (DirectorGraph* graph : alone)
        UnregisterGraph(*graph);
}

// Applies the waiting graph requests first, so players of graphs still queued for registration are
// told too and graphs already released are not visited. The script playables are destroyed after
// the players have been told.
void DirectorManager::OnEngineShutdown()
{
    ApplyGraphRequests();
    for (dynamic_array<DirectorGraph*>* graphs : {&m_FrameGraphs, &m_FixedGraphs})
        for (DirectorGraph* graph : *graphs)
            for (DirectorPlayer* player : graph->m_Players)
                player->OnDirectorShutdown();
    ClearScriptState();
}

// The manager is built on the first call, so code that runs during static initialisation can use
// it whatever the order of the source files.
DirectorManager& GetDirectorManager()
{
    static DirectorManager manager;
    return manager;
}
