#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"

#include <cmath>

#include "Runtime/Animator/Evaluation/TransitionRules.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

using namespace pelvaro::animation;

namespace
{
bool IsFloatKind(uint32_t type) { return type == kFloatType; }
bool IsIntKind(uint32_t type) { return type == kIntType; }
bool IsBoolKind(uint32_t type) { return type == kBoolType || type == kTriggerType; }
} // namespace

AnimatorControllerPlayable::~AnimatorControllerPlayable() { FreeControllerData(); }

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    SetupController();
}

void AnimatorControllerPlayable::FreeControllerData()
{
    DestroyControllerInput(m_Input, m_Allocator);
    DestroyControllerMemory(m_Memory, m_Allocator);
    DestroyControllerWorkspace(m_Workspace, m_Allocator);
    m_Input = nullptr;
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
}

void AnimatorControllerPlayable::SetupController()
{
    FreeControllerData();
    if (!m_Controller)
        return;
    // The asset answers null for a constant that fails its check (logged once by the asset), so
    // nothing below indexes unchecked data.
    const ControllerConstant* constant = m_Controller->GetControllerConstant();
    if (!constant)
        return;
    m_Constant = constant;
    m_Input = CreateControllerInput(*constant, m_Allocator);
    m_Memory = CreateControllerMemory(*constant, m_Allocator);
    m_Workspace = CreateControllerWorkspace(*constant, m_Allocator);
    if (!m_Input || !m_Memory || !m_Workspace)
        FreeControllerData();
}

void AnimatorControllerPlayable::CheckControllerChange()
{
    if (m_Controller && m_Controller->GetControllerConstant() != m_Constant)
        SetupController();
}

void AnimatorControllerPlayable::SetBoundParameters(const int32_t* valueIndices, uint32_t count)
{
    m_BoundParameters = valueIndices;
    m_BoundParameterCount = valueIndices ? count : 0;
}

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, Access access, bool (*kindFits)(uint32_t),
                                                  const ValueConstant*& entry) const
{
    entry = nullptr;
    if (!m_Memory || !m_Constant)
        return kParameterNoMemory;
    const int32_t index = FindValueIndex(m_Constant->m_Values.Get(), id);
    if (index < 0)
        return kParameterNotFound;
    if (access == Access::kWrite && uint32_t(index) < m_BoundParameterCount && m_BoundParameters[index] != -1)
        return kParameterDrivenByCurve;
    const ValueConstant& candidate = m_Constant->m_Values->m_ValueArray[index];
    if (!kindFits(candidate.m_Type))
        return kParameterWrongType;
    entry = &candidate;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsFloatKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_FloatValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsFloatKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_FloatValues[entry->m_Index] = value;
    return code;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsIntKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_IntValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsIntKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_IntValues[entry->m_Index] = value;
    return code;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, uint8_t& value) const
{
    value = 0;
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kRead, IsBoolKind, entry);
    if (code == kParameterDone)
        value = m_Memory->m_Values->m_BoolValues[entry->m_Index];
    return code;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, uint8_t value)
{
    const ValueConstant* entry;
    const int32_t code = FindParameter(id, Access::kWrite, IsBoolKind, entry);
    if (code == kParameterDone)
        m_Memory->m_Values->m_BoolValues[entry->m_Index] = value != 0;
    return code;
}

uint32_t AnimatorControllerPlayable::GetLayerCount() const { return IsValid() ? m_Memory->m_LayerCount : 0; }

bool AnimatorControllerPlayable::CheckLayerIndex(int32_t layer) const
{
    if (!m_Memory)
        return false;
    if (layer >= 0 && uint32_t(layer) < m_Memory->m_LayerCount)
        return true;
    KV_LOG_WARNING_OBJECT(FormatString("Invalid Layer Index '%d'", layer), m_Controller->GetInstanceID());
    return false;
}

StateMachineMemory* AnimatorControllerPlayable::GetStateMachineMemory(int32_t layer) const
{
    if (!m_Memory || layer < 0 || uint32_t(layer) >= m_Memory->m_LayerCount)
        return nullptr;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    if (machine >= m_Memory->m_StateMachineCount)
        return nullptr;
    return m_Memory->m_StateMachineMemory[machine].Get();
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetStateMachineMemory(layer);
    return memory && memory->m_InTransition;
}

bool AnimatorControllerPlayable::FindState(uint32_t id, int32_t& layer, int32_t& state) const
{
    layer = state = -1;
    if (!m_Memory)
        return false;
    for (uint32_t l = 0; l < m_Constant->m_LayerCount; ++l)
    {
        const LayerConstant& constant = *m_Constant->m_LayerArray[l];
        if (constant.m_StateMachineMotionSetIndex != 0 || constant.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
            continue;
        const int32_t found = FindStateByID(*m_Constant->m_StateMachineArray[constant.m_StateMachineIndex], id);
        if (found >= 0)
        {
            layer = int32_t(l);
            state = found;
            return true;
        }
    }
    return false;
}

void AnimatorControllerPlayable::GotoState(uint32_t id, int32_t layer, float normalizedTime, float transitionDuration,
                                           float transitionTime)
{
    if (!IsValid())
        return;
    if (layer == -1)
    {
        int32_t state;
        if (id == 0)
            layer = 0;
        else if (!FindState(id, layer, state))
            KV_LOG_WARNING_OBJECT("Animator.GotoState: State could not be found", m_Controller->GetInstanceID());
    }
    if (!CheckLayerIndex(layer))
        return;
    const LayerConstant& constant = *m_Constant->m_LayerArray[layer];
    if (constant.m_StateMachineIndex == uint32_t(-1))
        return;
    if (constant.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
    {
        KV_LOG_WARNING_OBJECT("Animator.GotoState: Cannot find statemachine", m_Controller->GetInstanceID());
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        KV_LOG_WARNING_OBJECT("Calling Animator.GotoState on Synchronize layer", m_Controller->GetInstanceID());
        return;
    }
    if (uint32_t(layer) >= m_Input->m_GotoRequestCount || constant.m_StateMachineIndex >= m_Memory->m_StateMachineCount)
        return;
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[constant.m_StateMachineIndex];
    if (std::isinf(normalizedTime) && normalizedTime < 0)
    {
        const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[constant.m_StateMachineIndex];
        if (memory.m_CurrentStateIndex >= 0 && uint32_t(memory.m_CurrentStateIndex) < machine.m_StateConstantCount)
        {
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (id == current.m_FullPathID || id == current.m_PathID || id == current.m_NameID)
                return;
        }
        normalizedTime = 0;
    }
    memory.m_ActiveGotoState = true;
    StateGotoRequest& request = m_Input->m_GotoRequests[layer];
    request.m_StateID = id;
    request.m_NormalizedOffset = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    if (!m_Memory || layer < 0 || uint32_t(layer) >= m_Memory->m_LayerCount)
        return 0;
    return m_Memory->m_LayerWeights[layer];
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    if (!CheckLayerIndex(layer) || !std::isfinite(weight))
        return;
    m_Memory->m_LayerWeights[layer] = weight;
}

void AnimatorControllerPlayable::Evaluate(const Context& context, const Input& input, Output& output)
{
    ForEachAnimationInput([&](AnimationPlayable& child, int32_t) { EvaluateInput(child, context, input, output); });
}
