#pragma once
// What one curve of a clip drives: the transform path's CRC-32, the property (a name hash, or for
// transforms the channel: 1 position, 2 rotation, 3 scale, 4 Euler rotation), the script of a
// script property, the component class, the custom binding that serves it and whether the curve
// holds object references. A clip's binding constant lists them in the order of its muscle
// clip's curves, with the objects its reference curves take.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

inline constexpr uint32_t kBindTransformPosition = 1;
inline constexpr uint32_t kBindTransformRotation = 2;
inline constexpr uint32_t kBindTransformScale = 3;
inline constexpr uint32_t kBindTransformEuler = 4;

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    friend bool operator==(const GenericBinding&, const GenericBinding&) = default;

    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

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
