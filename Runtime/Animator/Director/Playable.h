#pragma once
// A node of the director's playable graph: inputs (a weight and the connected node each) and
// outputs (the connected node each), its play state and the script object it is bound to. A new
// node has no inputs and one empty output port. Nodes made for script objects are allocated under
// the director label and freed by the DirectorManager.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/ScriptingTwin.h"

class Playable;

struct PlayableInput
{
    float weight = 1.0f;
    Playable* playable = nullptr;
};

// The node's ports; the DirectorManager hands out fresh ones.
struct PlayableNodeData
{
    std::vector<PlayableInput> inputs;
    std::vector<Playable*> outputs;
};

class Playable
{
public:
    static constexpr int32_t kPlayStatePlaying = 1;

    // Bound to the script object (null for none); the node keeps its address only.
    explicit Playable(ScriptingObjectPtr scriptObject);
    virtual ~Playable() = default;
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Passes the time on to every connected input (a node without script callbacks keeps none).
    // A node the pass has reached already is not entered again, so a graph with a cycle ends.
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    // Stores the state and passes it on to every connected input.
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    // Port -1 appends an input of weight 1; an existing port takes the child, its weight kept;
    // any other port refuses.
    virtual bool SetInput(Playable* child, int32_t port);
    // Port -1 means 0; an empty existing port takes the parent; an occupied one or one past the
    // outputs is logged and refused.
    virtual bool SetOutput(Playable* parent, int32_t port);

    // The target takes the source at its input port, then the source the target at its output
    // port; either refusal gives false (a done first step stays done).
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    // Empties an input (the entry and its weight stay), clearing the first output of the node that
    // was connected there; a port outside the inputs is logged and changes nothing.
    static void Disconnect(Playable* target, int32_t inputPort);
    // Disconnects every input, then takes fresh node data that keeps only the outputs.
    void ClearInputs();

    // Stored only for a weight not below 0 and an existing input.
    void SetInputWeight(int32_t port, float weight);
    // -1 outside the inputs.
    float GetInputWeight(int32_t port) const;

    int32_t GetInputCount() const { return int32_t(m_Node.inputs.size()); }
    int32_t GetOutputCount() const { return int32_t(m_Node.outputs.size()); }
    // Null for an index outside the ports or an empty port.
    Playable* GetInput(int32_t index) const;
    Playable* GetOutput(int32_t index) const;
    const PlayableNodeData& GetNodeData() const { return m_Node; }

    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    // Empties every port that holds the node.
    void ForgetNode(const Playable* node);

private:
    template <class Pass>
    void PassToInputs(Pass pass);

    ScriptingObjectPtr m_ScriptObject;
    bool m_InPass = false;
    int32_t m_PlayState = kPlayStatePlaying;
    PlayableNodeData m_Node;
};
