#pragma once
// What a clip's muscle clip curves drive, in curve order (one GenericBinding each), with the
// objects its reference curves take.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

// A transform binding's attribute: the channel it drives.
inline constexpr uint32_t kBindTransformPosition = 1;
inline constexpr uint32_t kBindTransformRotation = 2;
inline constexpr uint32_t kBindTransformScale = 3;
inline constexpr uint32_t kBindTransformEuler = 4;

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemAnimation};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemAnimation};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
