#include "Runtime/Animator/Director/Playable.h"

#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// Its address is the marker; nothing is ever stored there.
alignas(Playable*) unsigned char g_DirectorPlayerMarker;

bool IsNode(const Playable* target)
{
    return target && target != GetDirectorPlayerMarker();
}

PlayableNode* AcquireNodeWithOneOutput()
{
    PlayableNode* node = GetPlayableNodePool().Acquire(0);
    node->outputs.push_back(PlayableConnection{});
    return node;
}

// Out of line, so the connection path does not carry the message formatting's frame.
[[gnu::cold, gnu::noinline]] void LogOutputAlreadyConnected(int32_t port)
{
    KV_LOG_ERROR(FormatString("Cannot connect output %d, it is already connected, the tree topology will be "
                              "invalid. Disconnect it first",
                              port)
                     .c_str());
}

constexpr uint64_t kVersionHashFactor = 0x106689D45497FDB5ull;

ScriptPlayableFrame ScriptFrameOf(const FrameData& frameData)
{
    return ScriptPlayableFrame{int32_t(frameData.m_FrameID), frameData.m_Time, frameData.m_PreviousTime,
                               frameData.m_TimeScale};
}

// The node's callbacks, copied: a callback may resolve a new class and so move the table.
bool ScriptCallbacksOf(const Playable& node, PlayableScriptCallbacks& callbacks)
{
    const int16_t index = node.GetScriptCallbacksIndex();
    if (index < 1 || !node.GetScriptObject())
        return false;
    const PlayableScriptCallbacks* entry = GetDirectorManager().GetScriptCallbacks(index);
    if (!entry)
        return false;
    callbacks = *entry;
    return true;
}
} // namespace

Playable* GetDirectorPlayerMarker()
{
    return reinterpret_cast<Playable*>(&g_DirectorPlayerMarker);
}

// The traversal marks the nodes it is inside of, as the state and time passes do.
struct PlayableTraversalAccess
{
    static bool& InPass(Playable& node) { return node.m_InPass; }
    static uint64_t Version(const Playable& node) { return node.m_Version; }
};

Playable::Playable(ScriptingObjectPtr scriptObject) : m_ScriptObject(scriptObject), m_Node(AcquireNodeWithOneOutput()) {}

Playable::~Playable()
{
    GetPlayableNodePool().Release(m_Node);
}

// By index, the node read again each time: a script callback further down may connect inputs here
// and so move the ports to a larger node.
template <class Pass>
void Playable::PassToInputs(Pass pass)
{
    if (m_InPass)
        return;
    m_InPass = true;
    for (size_t i = 0; i < m_Node->inputs.size(); ++i)
        if (Playable* input = m_Node->inputs[i].target; IsNode(input))
            pass(*input);
    m_InPass = false;
}

void Playable::PrepareFrame(const FrameData& frameData)
{
    PlayableScriptCallbacks callbacks;
    if (ScriptCallbacksOf(*this, callbacks) && callbacks.prepareFrame)
        if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
            bridge->InvokePlayableFrameCallback(callbacks.prepareFrame, m_ScriptObject, ScriptFrameOf(frameData),
                                                PlayableCallback::kPrepareFrame, nullptr);
}

void Playable::ProcessFrame(int32_t, const FrameData& frameData, DirectorPlayer*, void*)
{
    PlayableScriptCallbacks callbacks;
    if (ScriptCallbacksOf(*this, callbacks) && callbacks.processFrame)
        if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
            bridge->InvokePlayableFrameCallback(callbacks.processFrame, m_ScriptObject, ScriptFrameOf(frameData),
                                                PlayableCallback::kProcessFrame, frameData.m_PlayerData);
}

void Playable::SetTime(double time)
{
    PlayableScriptCallbacks callbacks;
    if (ScriptCallbacksOf(*this, callbacks))
    {
        if (!callbacks.onSetTime)
            return;
        if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
            bridge->InvokePlayableTimeCallback(callbacks.onSetTime, m_ScriptObject, float(time));
    }
    PassToInputs([time](Playable& input) { input.SetTime(time); });
}

void Playable::SetPlayState(int32_t state)
{
    m_PlayState = state;
    PlayableScriptCallbacks callbacks;
    if (ScriptCallbacksOf(*this, callbacks))
    {
        if (!callbacks.onSetPlayState)
            return;
        if (ScriptMessageBridge* bridge = GetScriptMessageBridge())
            bridge->InvokePlayableStateCallback(callbacks.onSetPlayState, m_ScriptObject, state);
    }
    PassToInputs([state](Playable& input) { input.SetPlayState(state); });
}

bool Playable::SetInput(Playable* child, int32_t port)
{
    ++m_Version;
    if (port == -1)
    {
        if (m_Node->inputs.size() + 1 >= m_Node->inputs.capacity())
            m_Node = GetPlayableNodePool().Grow(m_Node);
        m_Node->inputs.push_back(PlayableConnection{1.0f, child});
        return true;
    }
    if (port < 0 || port >= GetInputCount())
        return false;
    PlayableConnection& input = m_Node->inputs[size_t(port)];
    if (input.target == GetDirectorPlayerMarker())
        return false;
    input.target = child;
    return true;
}

bool Playable::SetOutput(Playable* parent, int32_t port)
{
    ++m_Version;
    if (port == -1)
        port = 0;
    if (port < 0)
        return false;
    if (port >= GetOutputCount())
    {
        KV_LOG_ERROR("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayableConnection& output = m_Node->outputs[size_t(port)];
    if (IsNode(output.target))
    {
        LogOutputAlreadyConnected(port);
        return false;
    }
    output.target = parent;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (IsNode(target) && !target->SetInput(source, targetInputPort))
        return false;
    if (IsNode(source) && !source->SetOutput(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    if (!IsNode(target))
        return;
    if (inputPort < 0 || inputPort >= target->GetInputCount())
    {
        KV_LOG_ERROR(FormatString("Attempt to disconnect invalid input (%d)", inputPort).c_str());
        return;
    }
    PlayableConnection& input = target->m_Node->inputs[size_t(inputPort)];
    if (IsNode(input.target) && input.target->GetOutputCount() > 0)
        input.target->m_Node->outputs[0].target = nullptr;
    input.target = nullptr;
}

void Playable::ClearInputs()
{
    // Disconnect of every port, without its checks: every port exists, and the entries themselves
    // go with the inputs below.
    for (const PlayableConnection& input : m_Node->inputs)
        if (IsNode(input.target))
        {
            dynamic_array<PlayableConnection>& childOutputs = input.target->m_Node->outputs;
            if (!childOutputs.empty())
                childOutputs[0].target = nullptr;
        }
    // The node keeps its size class: a graph rebuilt every frame then finds room for its inputs
    // where they were, instead of trading nodes with the pool twice a frame (at the growing
    // append and here). The storage goes back to the pool when the playable is destroyed.
    m_Node->inputs.clear();
}

Playable* Playable::GetInput(int32_t index) const
{
    if (index < 0 || index >= GetInputCount())
        return nullptr;
    Playable* target = m_Node->inputs[size_t(index)].target;
    return IsNode(target) ? target : nullptr;
}

Playable* Playable::GetOutput(int32_t index) const
{
    if (index < 0 || index >= GetOutputCount())
        return nullptr;
    Playable* target = m_Node->outputs[size_t(index)].target;
    return IsNode(target) ? target : nullptr;
}

void Playable::ForgetNode(const Playable* node)
{
    for (PlayableConnection& input : m_Node->inputs)
        if (input.target == node)
            input.target = nullptr;
    for (PlayableConnection& output : m_Node->outputs)
        if (output.target == node)
            output.target = nullptr;
}

void TraverseGraph(PlayableTraversal& traversal, FrameData* frameData, Playable* node, Playable* parent,
                   DirectorPlayer* player, int32_t outputIndex, void* userData, float weight)
{
    if (!IsNode(node))
        return;
    bool& inPass = PlayableTraversalAccess::InPass(*node);
    if (inPass)
        return;
    if (!parent)
    {
        traversal.topologyHash = 0;
        traversal.canRunOnWorker = node->CanRunOnWorkerThread();
    }
    else if (traversal.canRunOnWorker && !node->CanRunOnWorkerThread())
        traversal.canRunOnWorker = false;
    if (weight > 0.0f && traversal.callback)
        traversal.callback(frameData, *node, parent, player, outputIndex, userData);
    inPass = true;
    // By index over a copy of each entry: a script callback below may connect inputs here and so
    // move the ports to a larger node.
    for (size_t i = 0; i < node->GetNode().inputs.size(); ++i)
    {
        const PlayableConnection input = node->GetNode().inputs[i];
        if (!IsNode(input.target))
            continue;
        if ((traversal.visitPlayingInputs && input.target->GetPlayState() == Playable::kPlayStatePlaying) ||
            input.weight > 0.0f)
            TraverseGraph(traversal, frameData, input.target, node, player, outputIndex, userData,
                          input.weight * weight);
    }
    inPass = false;
    const uint64_t product = PlayableTraversalAccess::Version(*node) * kVersionHashFactor;
    traversal.topologyHash ^= (product << 1) | (product >> 63);
}
