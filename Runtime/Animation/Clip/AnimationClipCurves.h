#pragma once
// A clip's editable curves, each bound to a transform path: rotations, Euler angles, positions
// and scales drive the transform at the path; float and object-reference curves drive an
// attribute of a component class there (or of a script, for script behaviours). Their stored
// forms: the curve first, then the texts, the class and the script. Keys of rotation and vector
// curves are plain floats (13 and 10 a key), so the binary reads take a curve's keys in one block.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

// The keys of rotation and vector curves: "Keyframe" of time and three values, as in memory.
template <class T>
    requires(std::is_same_v<T, Quaternionf> || std::is_same_v<T, Vector3f>)
struct SerializeTraits<KeyframeTpl<T>>
{
    static_assert(sizeof(KeyframeTpl<T>) == sizeof(float) + 3 * sizeof(T), "keys are stored as their floats");
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
    }
};

// The script of a script-property curve: a "PPtr<UserScript>" in files, whose class belongs to
// the scripting module above this one; an instance identifier in memory.
struct ScriptReference
{
    int32_t instanceID = 0;
    friend bool operator==(const ScriptReference&, const ScriptReference&) = default;
};

template <>
struct SerializeTraits<ScriptReference>
{
    static const char* GetTypeString() { return "PPtr<UserScript>"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(ScriptReference& reference, TransferFunction& transfer)
    {
        transfer.TransferPPtr(reference.instanceID);
    }
};

template <class Value>
struct TransformCurve
{
    std::string path;
    AnimationCurveTpl<Value> curve;
    // The legacy animation's key hash of this curve, 0 until first computed; not stored.
    uint32_t legacyHash = 0;

    static const char* GetTypeString()
    {
        return std::is_same_v<Value, Quaternionf> ? "QuaternionCurve" : "Vector3Curve";
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

using QuaternionCurve = TransformCurve<Quaternionf>;
using Vector3Curve = TransformCurve<Vector3f>;

struct FloatCurve
{
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    ScriptReference script;
    // The legacy animation's key hash of this curve, 0 until first computed; not stored.
    uint32_t legacyHash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    ScriptReference script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};
