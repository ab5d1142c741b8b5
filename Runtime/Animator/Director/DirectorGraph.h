#pragma once
// What a playing director player plays: its root playable bound to the player (the root's output
// port 0 holds the player marker), the graph's clock, the phase of the frame its passes run in, and
// whether it is registered with the DirectorManager. Main thread, except Advance, which the clocks
// may run on a worker.
#include <cstdint>

#include "Runtime/Animator/Director/Playable.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class DirectorPlayer;

// Where in the frame a graph's passes run.
enum DirectorPhase : int32_t
{
    kDirectorPhaseFixedUpdate = 0,     // each fixed step, after the scripts' fixed update
    kDirectorPhaseAfterFixedPhysics,   // each fixed step, after the physics steps
    kDirectorPhaseUpdate,              // after the scripts' update
    kDirectorPhasePreLegacyAnimation,  // before the legacy animation update
    kDirectorPhasePostLegacyAnimation, // after it
    kDirectorPhaseLateUpdate,          // after the scripts' late update
    kDirectorPhasePreRender,           // before rendering
    kDirectorPhaseCount
};

// 0 and 1 advance by the frame's scaled delta time, 2 by the unscaled one, 3 never (manual).
enum GraphTimeUpdateMode : int32_t
{
    kGraphTimeScaled = 1,
    kGraphTimeUnscaled = 2,
    kGraphTimeManual = 3,
};

struct DirectorGraph
{
    int32_t m_TimeUpdateMode = 0;
    dynamic_array<DirectorPlayer*> m_Players{kMemDynamicArray};
    dynamic_array<Playable*> m_Roots{kMemDynamicArray};
    dynamic_array<uint64_t> m_TopologyHashes = dynamic_array<uint64_t>(kMemDynamicArray);
    dynamic_array<int32_t> m_OutputIndices = dynamic_array<int32_t>(kMemDynamicArray);
    FrameData m_FrameData;
    int32_t m_UpdatePhase = kDirectorPhaseUpdate;
    bool m_Started = false;
    bool m_ReleaseRequested = false;
    // Keeps the player data alive while the graph plays; 0 when none.
    ScriptingGCHandle m_PlayerDataHandle = 0;

    // Binds the root to the player, holds the player data (may be null) and prepares every node
    // the root reaches once; a null root or player is logged and binds nothing.
    void Bind(Playable* root, DirectorPlayer* player, int32_t outputIndex, ScriptingObjectPtr playerData);
    // The first time: hands the held player data to the passes and registers the graph (unless
    // manual).
    void Start();
    // Lets go of the player data; the manager frees the graph when it next applies the
    // unregistration.
    void Release();
    void Advance(float delta, float timeScale);
};

// The prepare pass's call of every node it reaches.
void PreparePlayableFrame(FrameData* frameData, Playable& node, Playable* parent, DirectorPlayer* player,
                          int32_t outputIndex, void* userData);
