// Invoke, InvokeRepeating, CancelInvoke and IsInvoking: each pending invoke is one entry of the
// delayed-call queue under the behaviour's instance identifier, so it dies with its object. The
// entry owns a malloc'd copy of the method name.
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// Both clocks' passes (the end of each fixed step, after Update and after LateUpdate).
constexpr uint32_t kInvokeMode = kCallInFixedStep | kCallInFrame;
constexpr float kMinimumRepeatRate = 0.00001f;

void DelayedInvokeCallback(Object* behaviour, void* name)
{
    auto& userBehaviour = static_cast<UserBehaviour&>(*behaviour);
    if (userBehaviour.GetInstance())
        userBehaviour.CallMethodByName(static_cast<const char*>(name));
}

void FreeInvokeName(void* name)
{
    std::free(name);
}

int32_t CompareInvokeName(void* stored, void* wanted)
{
    return std::strcmp(static_cast<const char*>(stored), static_cast<const char*>(wanted)) == 0 ? 1 : 0;
}

DelayedCallManager* InvokeQueue()
{
    return HasManagerAt(kDelayedCallManagerSlot) ? &GetDelayedCallManager() : nullptr;
}
} // namespace

void UserBehaviour::InvokeDelayed(const std::string& methodName, float delay, float repeatRate)
{
    if (!(repeatRate > kMinimumRepeatRate || repeatRate == 0.0f))
        RaiseEngineException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* queue = InvokeQueue();
    if (!queue)
        return;
    char* name = static_cast<char*>(std::malloc(methodName.size() + 1));
    std::memcpy(name, methodName.c_str(), methodName.size() + 1);
    queue->CallDelayed(&DelayedInvokeCallback, GetInstanceID(), name, &FreeInvokeName, kInvokeMode, delay, repeatRate);
}

void UserBehaviour::CancelInvoke(const std::string& methodName)
{
    if (DelayedCallManager* queue = InvokeQueue())
        queue->CancelCallDelayed(GetInstanceID(), &DelayedInvokeCallback, &CompareInvokeName,
                                 const_cast<char*>(methodName.c_str()));
}

void UserBehaviour::CancelAllInvokes()
{
    if (DelayedCallManager* queue = InvokeQueue())
        queue->CancelCallDelayed(GetInstanceID(), &DelayedInvokeCallback, nullptr, nullptr);
}

bool UserBehaviour::IsInvoking(const std::string& methodName) const
{
    const DelayedCallManager* queue = InvokeQueue();
    return queue && queue->IsCallQueued(GetInstanceID(), &DelayedInvokeCallback, &CompareInvokeName,
                                        const_cast<char*>(methodName.c_str()));
}

bool UserBehaviour::IsInvokingAny() const
{
    const DelayedCallManager* queue = InvokeQueue();
    return queue && queue->IsCallQueued(GetInstanceID(), &DelayedInvokeCallback, nullptr, nullptr);
}
