#include "Runtime/Animator/Director/Playable.h"

#include <algorithm>

#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

Playable::Playable(ScriptingObjectPtr scriptObject) : m_ScriptObject(scriptObject), m_Node(GetDirectorManager().NewNodeData()) {}

template <class Pass>
void Playable::PassToInputs(Pass pass)
{
    if (m_InPass)
        return;
    m_InPass = true;
    for (const PlayableInput& input : m_Node.inputs)
        if (input.playable)
            pass(*input.playable);
    m_InPass = false;
}

void Playable::SetTime(double time)
{
    PassToInputs([time](Playable& input) { input.SetTime(time); });
}

void Playable::SetPlayState(int32_t state)
{
    m_PlayState = state;
    PassToInputs([state](Playable& input) { input.SetPlayState(state); });
}

bool Playable::SetInput(Playable* child, int32_t port)
{
    if (port == -1)
    {
        m_Node.inputs.push_back(PlayableInput{1.0f, child});
        return true;
    }
    if (port < 0 || port >= GetInputCount())
        return false;
    m_Node.inputs[size_t(port)].playable = child;
    return true;
}

bool Playable::SetOutput(Playable* parent, int32_t port)
{
    if (port == -1)
        port = 0;
    if (port < 0)
        return false;
    if (port >= GetOutputCount())
    {
        KV_LOG_ERROR("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    if (m_Node.outputs[size_t(port)])
    {
        KV_LOG_ERROR(FormatString("Cannot connect output %d, it is already connected, the tree topology will be "
                                  "invalid. Disconnect it first",
                                  port)
                         .c_str());
        return false;
    }
    m_Node.outputs[size_t(port)] = parent;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (target && !target->SetInput(source, targetInputPort))
        return false;
    if (source && !source->SetOutput(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    if (!target)
        return;
    if (inputPort < 0 || inputPort >= target->GetInputCount())
    {
        KV_LOG_ERROR(FormatString("Attempt to disconnect invalid input (%d)", inputPort).c_str());
        return;
    }
    PlayableInput& input = target->m_Node.inputs[size_t(inputPort)];
    if (input.playable && input.playable->GetOutputCount() > 0)
        input.playable->m_Node.outputs[0] = nullptr;
    input.playable = nullptr;
}

void Playable::ClearInputs()
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        Disconnect(this, port);
    std::vector<Playable*> outputs = std::move(m_Node.outputs);
    m_Node = GetDirectorManager().NewNodeData();
    m_Node.outputs = std::move(outputs);
}

void Playable::SetInputWeight(int32_t port, float weight)
{
    if (weight >= 0.0f && port >= 0 && port < GetInputCount())
        m_Node.inputs[size_t(port)].weight = weight;
}

float Playable::GetInputWeight(int32_t port) const
{
    return port >= 0 && port < GetInputCount() ? m_Node.inputs[size_t(port)].weight : -1.0f;
}

Playable* Playable::GetInput(int32_t index) const
{
    return index >= 0 && index < GetInputCount() ? m_Node.inputs[size_t(index)].playable : nullptr;
}

Playable* Playable::GetOutput(int32_t index) const
{
    return index >= 0 && index < GetOutputCount() ? m_Node.outputs[size_t(index)] : nullptr;
}

void Playable::ForgetNode(const Playable* node)
{
    for (PlayableInput& input : m_Node.inputs)
        if (input.playable == node)
            input.playable = nullptr;
    std::replace(m_Node.outputs.begin(), m_Node.outputs.end(), const_cast<Playable*>(node), static_cast<Playable*>(nullptr));
}
