#pragma once
// The script classes of the script field transfer's tests: the engine script API classes the
// lists compare with, and the tests' own script classes (reflected in
// ScriptFieldTransferTests.cpp).
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/RectOffset.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/ScriptTypes.h"

namespace JsonScriptTestTypes
{
using sr::Array;
using sr::Ref;
using sr::String;

constexpr const char* kEngineImage = "JsonScriptTestEngine.dll";
constexpr const char* kGameImage = "JsonScriptTestGame.dll";

// The script API's own: the transfer finds the engine value types by name.
using Vector3 = KolviEngine::Vector3;

// The script API's own serialization attribute and callback interface.
using KolviEngine::ISerializationCallbackReceiver;
using KolviEngine::SerializeField;

// A script-side engine object class beside the script API's KolviEngine.Object, whose instance
// identifier and native address follow the header.
class Texture : public KolviEngine::Object
{
    KV_CLASS(Texture, KolviEngine::Object)
};

// Script wrappers own their engine value through the pointer in their first field; curves and
// rect offsets are the script API's own (their engine side must be registered).
using CurveWrapper = KolviEngine::AnimationCurve;
inline ::AnimationCurve* NativeCurve(const CurveWrapper& curve)
{
    return reinterpret_cast<::AnimationCurve*>(intptr_t(curve.m_Ptr));
}

using OffsetWrapper = KolviEngine::RectOffset;
inline ::RectOffset* NativeOffset(const OffsetWrapper& offset)
{
    return reinterpret_cast<::RectOffset*>(intptr_t(offset.m_Ptr));
}

enum class Suit : int32_t
{
    Hearts = 1,
    Spades = 4,
};
KV_ENUM_DECL(Suit);
enum class Small : uint8_t
{
    A = 1,
    B = 200,
};
KV_ENUM_DECL(Small);
enum class Narrow : int16_t
{
    X = 1,
};
KV_ENUM_DECL(Narrow);

struct Inner
{
    KV_VALUE_TYPE(Inner)
    int32_t count = 0;
    float weight = 0;
    bool operator==(const Inner&) const = default;
};

// Records its serialization callbacks in a global log of calls.
inline std::vector<std::string> g_Calls;

class Leaf : public sr::Object, public ISerializationCallbackReceiver
{
    KV_CLASS(Leaf, sr::Object)
public:
    Ref<String> label;
    int32_t value = 0;
    void OnBeforeSerialize() override { g_Calls.push_back("before leaf " + std::to_string(value)); }
    void OnAfterDeserialize() override { g_Calls.push_back("after leaf " + std::to_string(value)); }
};

class HolderBase : public sr::Object
{
    KV_CLASS(HolderBase, sr::Object)
public:
    int32_t baseValue = 0;
};

class Holder : public HolderBase, public ISerializationCallbackReceiver
{
    KV_CLASS(Holder, HolderBase)
public:
    bool flag = false;
    char16_t letter = 0;
    int8_t i1 = 0;
    uint8_t u1 = 0;
    int16_t i2 = 0;
    uint16_t u2 = 0;
    int32_t i4 = 0;
    uint32_t u4 = 0;
    int64_t i8 = 0;
    uint64_t u8 = 0;
    float r4 = 0;
    double r8 = 0;
    Ref<String> text;
    Vector3 position;
    Suit suit = Suit::Hearts;
    Small small = Small::A;
    Narrow narrow = Narrow::X;
    Inner inner;
    Ref<Leaf> leaf;
    Ref<Leaf> emptyLeaf;
    Ref<Array<int32_t>> numbers;
    Ref<Array<bool>> flags;
    Ref<Array<Ref<String>>> names;
    Ref<Array<Vector3>> points;
    Ref<sr::List<int32_t>> scores;
    Ref<Array<Ref<Leaf>>> leaves;
    Ref<Array<Inner>> inners;
    Ref<Texture> texture;
    Ref<Array<Ref<Texture>>> textures;
    Ref<CurveWrapper> curve;
    Ref<CurveWrapper> nullCurve;
    Ref<Array<Ref<OffsetWrapper>>> offsets;
    int32_t hidden = 0;
    int32_t kept = 0;
    int32_t skipped = 0;
    Ref<Holder> self;
    void OnBeforeSerialize() override { g_Calls.push_back("before holder"); }
    void OnAfterDeserialize() override { g_Calls.push_back("after holder"); }
};

// The fields whose binary form is pinned byte by byte.
class Packed : public sr::Object
{
    KV_CLASS(Packed, sr::Object)
public:
    bool flag = false;
    int32_t count = 0;
    Ref<String> text;
    Ref<Array<uint8_t>> bytes;
    float ratio = 0;
};

// Two classes that hold each other: a composition cycle.
class ChainB;
class ChainA : public sr::Object
{
    KV_CLASS(ChainA, sr::Object)
public:
    Ref<ChainB> next;
};
class ChainB : public sr::Object
{
    KV_CLASS(ChainB, sr::Object)
public:
    Ref<ChainA> next;
};
} // namespace JsonScriptTestTypes
