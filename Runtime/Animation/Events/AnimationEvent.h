#pragma once
// A named call an animation clip makes at a time of its timeline, with the parameters its
// script method may take, and its stored form (the element of a clip's event list). While an
// event is being fired it also carries what fired it: a legacy state (its script wrapper) or an
// animator's state and clip records.
#include <cstdint>
#include <string>

#include "Runtime/Animator/AnimatorInfo.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    // Kept, stored and handed to scripts; nothing here acts on it.
    int32_t messageOptions = 0;

    // Set only while the event is fired, never stored.
    ScriptingObjectPtr stateSender = nullptr;
    const AnimatorStateInfo* animatorStateInfo = nullptr;
    const AnimatorClipInfo* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
