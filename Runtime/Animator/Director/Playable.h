#pragma once
// A node of the director's playable graph: inputs (a weight and the connected node each) held in
// a pooled PlayableNode, one output port (the parent, or the marker of the director player that
// plays the graph), its play state, a version that every SetInput and SetOutput raises, and the
// address of the script object it is bound to. Nodes made for script objects are allocated under
// the director label and freed by the DirectorManager. TraverseGraph walks a graph depth first
// for the director's passes and folds the versions into a topology hash.
#include <cstdint>

#include "Runtime/Animator/Director/PlayableNodePool.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class AnimationPlayable;
class DirectorPlayer;

// What an output port holds when a director player plays its node; neither a node nor nothing.
Playable* GetDirectorPlayerMarker();

// A graph's clock, handed to every node a pass visits.
struct FrameData
{
    uint32_t m_FrameID = 0;
    double m_Time = 0;
    uint64_t m_Ticks = 0;
    uint32_t m_FrameRate = 0;
    double m_PreviousTime = 0;
    uint64_t m_PreviousTicks = 0;
    uint32_t m_PreviousFrameRate = 0;
    float m_TimeScale = 0;
    bool m_CanRunOnWorker = true;
    // Bit 0: the graph's topology changed since the last pass.
    uint32_t m_Flags = 0;
    ScriptingObjectPtr m_PlayerData = nullptr;
};

class Playable
{
public:
    static constexpr int32_t kPlayStatePlaying = 1;

    // Bound to the script object (null for none); the node keeps its address only.
    explicit Playable(ScriptingObjectPtr scriptObject);
    // Gives the ports back to the pool; neighbours are not disconnected.
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Whether passes over this node's graph may run on a worker thread: only when its script class
    // has no callbacks, as those run on the main thread.
    virtual bool CanRunOnWorkerThread() const { return m_ScriptCallbacksIndex == -1; }
    // The node as an animation node, null for the other kinds: the animation walks ask this of
    // every input every frame, where a cast would compare type names.
    virtual AnimationPlayable* AsAnimationPlayable() { return nullptr; }
    // The director's prepare and process passes: a script playable's "PrepareFrame" and
    // "ProcessFrame" (the latter with the graph's player data); the animation kinds do their work
    // here instead.
    virtual void PrepareFrame(const FrameData& frameData);
    virtual void ProcessFrame(int32_t outputIndex, const FrameData& frameData, DirectorPlayer* player, void* userData);
    // A script class with callbacks that lacks "OnSetTime" keeps the time from its inputs;
    // otherwise its callback runs first, then every connected input gets the time. A node the pass
    // has reached already is not entered again, so a graph with a cycle ends.
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    // Stores the state, then as SetTime with "OnSetPlayState".
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    // Port -1 appends an input of weight 1 (moving to a larger node first when the append would
    // fill it); an existing port takes the child, its weight kept, unless it holds the player
    // marker; any other port refuses. The version rises either way.
    virtual bool SetInput(Playable* child, int32_t port);
    // Port -1 means 0; an empty existing port (or one holding the player marker) takes the
    // parent; an occupied one or one past the outputs is logged and refused. The version rises
    // either way.
    virtual bool SetOutput(Playable* parent, int32_t port);

    // The target takes the source at its input port, then the source the target at its output
    // port; either refusal gives false (a done first step stays done). A target that is the
    // player marker takes nothing.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // Empties an input (the entry and its weight stay), clearing the first output of the node that
    // was connected there; a port outside the inputs is logged and changes nothing.
    static void Disconnect(Playable* target, int32_t inputPort);
    // Disconnects every input and empties the inputs; the node keeps its size class and capacity.
    void ClearInputs();

    // Stored only for a weight not below 0 and an existing input. Inline: the state machines set
    // and test every input's weight of their mixers each frame.
    void SetInputWeight(int32_t port, float weight)
    {
        if (weight >= 0.0f && port >= 0 && port < GetInputCount())
            m_Node->inputs[size_t(port)].weight = weight;
    }
    // -1 outside the inputs.
    float GetInputWeight(int32_t port) const
    {
        return port >= 0 && port < GetInputCount() ? m_Node->inputs[size_t(port)].weight : -1.0f;
    }

    int32_t GetInputCount() const { return int32_t(m_Node->inputs.size()); }
    int32_t GetOutputCount() const { return int32_t(m_Node->outputs.size()); }
    // Null for an index outside the ports, an empty port or the player marker.
    Playable* GetInput(int32_t index) const;
    Playable* GetOutput(int32_t index) const;
    const PlayableNode& GetNode() const { return *m_Node; }
    uint64_t GetVersion() const { return m_Version; }

    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    // -1: no script callbacks; n >= 1: entry n of the director manager's callback table.
    int16_t GetScriptCallbacksIndex() const { return m_ScriptCallbacksIndex; }
    void SetScriptCallbacksIndex(int16_t index) { m_ScriptCallbacksIndex = index; }
    // The script object let go of the node (or is going): nothing calls it again.
    void ForgetScriptObject()
    {
        m_ScriptObject = nullptr;
        m_ScriptCallbacksIndex = -1;
    }
    // Empties every port that holds the node.
    void ForgetNode(const Playable* node);

private:
    friend struct PlayableTraversalAccess;
    template <class Pass>
    void PassToInputs(Pass pass);

    ScriptingObjectPtr m_ScriptObject;
    int32_t m_PlayState = kPlayStatePlaying;
    int16_t m_ScriptCallbacksIndex = -1;
    PlayableNode* m_Node;
    uint64_t m_Version = 1;
    bool m_InPass = false;
};

// One depth-first walk of a graph: each node before its inputs, inputs in port order, a node of
// positive accumulated weight called back. With visitPlayingInputs an input whose node plays is
// entered whatever its weight; otherwise only inputs of positive weight. Every entered node
// answers whether it may run on a worker and adds rotl1(version x 0x106689D45497FDB5) to the
// hash (by exclusive or), so a changed connection shows as a changed hash.
struct PlayableTraversal
{
    using Callback = void (*)(FrameData* frameData, Playable& node, Playable* parent, DirectorPlayer* player,
                              int32_t outputIndex, void* userData);

    Callback callback = nullptr;
    bool visitPlayingInputs = false;
    bool canRunOnWorker = true;
    uint64_t topologyHash = 0;
};

// parent null: the walk's root, which starts the hash and the worker answer afresh.
void TraverseGraph(PlayableTraversal& traversal, FrameData* frameData, Playable* node, Playable* parent,
                   DirectorPlayer* player, int32_t outputIndex, void* userData, float weight);
