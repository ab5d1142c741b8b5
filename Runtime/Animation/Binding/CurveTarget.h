#pragma once
// A curve resolved against one object: where its value lives and how it is read and written.
// Callers zero their arrays of targets before binding; a target of kind 0 is not bound and is
// never read or written.
#include <cstdint>

#include "Runtime/Player/Modules/ModuleInterfaces.h"

enum CurveTargetKind : int32_t
{
    kCurveTargetUnbound = 0,
    // 1 to 4: a transform's local position, rotation, scale and Euler rotation, bound by the
    // animator's hierarchy binding.
    kCurveTargetFloatField = 5,
    kCurveTargetBoolField = 6,
    kCurveTargetActiveFlag = 7,
    // A field of a script object that holds an engine object (its script object).
    kCurveTargetObjectField = 9,
    // Any other kind is the custom binding type that bound the curve.
};

// What a successful bind answers: properties that change in steps, continuous floats; for
// reference curves the class of the referenced objects. -1: nothing could be bound.
inline constexpr int32_t kDiscreteValueClass = 100001;
inline constexpr int32_t kFloatValueClass = 100002;
inline constexpr int32_t kUnboundValueClass = -1;

struct CurveTarget
{
    // The field's address (float, bool and engine-object fields).
    void* value = nullptr;
    int32_t kind = kCurveTargetUnbound;
    IAnimationBinding* binding = nullptr;
    // The object that owns the value (bound.targetObject: a component, a script behaviour for
    // its script's fields, or the game object of an active flag) and, for custom bindings, the
    // word the binding chose (bound.attribute).
    BoundCurve bound;
};

// Field values: a bool or the active flag reads 1 or 0; a write sets it when the value lies
// outside [-0.001, 0.001]. A write answers whether a field changed: never for the active flag or
// a custom binding. A float field counts a NaN, old or new, as changed.
float ReadFloatValue(const CurveTarget& target);
bool WriteFloatValue(CurveTarget& target, float value);
// Object references: an engine-object field of a script reads the identifier of the object it
// holds (0 for none) and reports a changed reference; custom bindings never report one. Other
// kinds answer 0 and change nothing.
int32_t ReadObjectReferenceValue(const CurveTarget& target);
bool WriteObjectReferenceValue(CurveTarget& target, int32_t instanceID);
