#pragma once
// The JSON shape of every engine value type, written once for both directions: the member list
// runs with a JsonWriteTransfer or a JsonReadTransfer, and the few steps only reading has (the
// old layer-mask layout, the curve's caches, the gradient's key counts) are marked as such.
// TypeName is what a reader holds as its current type name while it reads the value.
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/RectOffset.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

template <class T>
struct JsonShape
{
    static constexpr bool kDefined = false;
};

// A type's transfer in a JSON kind: its JSON shape when it has one, else its usual transfer.
template <class T, class TransferFunction>
void TransferJsonValue(T& value, TransferFunction& transfer)
{
    if constexpr (JsonShape<T>::kDefined)
        JsonShape<T>::Transfer(value, transfer);
    else
        SerializeTraits<T>::Transfer(value, transfer);
}

// One element of an array; only 32-bit colours read their elements in a form of their own.
template <class T, class TransferFunction>
void TransferJsonElement(T& value, TransferFunction& transfer)
{
    if constexpr (requires { JsonShape<T>::TransferElement(value, transfer); })
        JsonShape<T>::TransferElement(value, transfer);
    else
        TransferJsonValue(value, transfer);
}

template <class T>
const char* JsonTypeName()
{
    if constexpr (JsonShape<T>::kDefined)
        return JsonShape<T>::kTypeName;
    else
        return SerializeTraits<T>::GetTypeString();
}

// Transfers (value, name) pairs in order, all with the same meta flags.
template <class TransferFunction>
void TransferMembers(TransferFunction&, uint32_t)
{
}
template <class TransferFunction, class T, class... Rest>
void TransferMembers(TransferFunction& transfer, uint32_t metaFlags, T& value, const char* name, Rest&&... rest)
{
    transfer.Transfer(value, name, metaFlags);
    TransferMembers(transfer, metaFlags, std::forward<Rest>(rest)...);
}

template <>
struct JsonShape<Vector2f>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "Vector2f";
    template <class TransferFunction>
    static void Transfer(Vector2f& v, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, v.x, "x", v.y, "y");
    }
};

template <>
struct JsonShape<Vector3f>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "Vector3f";
    template <class TransferFunction>
    static void Transfer(Vector3f& v, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, v.x, "x", v.y, "y", v.z, "z");
    }
};

// Vectors of four and quaternions share their members.
template <class T, const char* const& Name>
struct JsonXYZWShape
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = Name;
    template <class TransferFunction>
    static void Transfer(T& v, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, v.x, "x", v.y, "y", v.z, "z", v.w, "w");
    }
};
inline constexpr const char* kJsonVector4fName = "Vector4f";
inline constexpr const char* kJsonQuaternionfName = "Quaternionf";
template <>
struct JsonShape<Vector4f> : JsonXYZWShape<Vector4f, kJsonVector4fName>
{
};
template <>
struct JsonShape<Quaternionf> : JsonXYZWShape<Quaternionf, kJsonQuaternionfName>
{
};

template <>
struct JsonShape<Rectf>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "Rectf";
    template <class TransferFunction>
    static void Transfer(Rectf& r, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferMembers(transfer, 0, r.x, "x", r.y, "y", r.width, "width", r.height, "height");
    }
};

// Member "eRC" holds the element of row R and column C.
template <>
struct JsonShape<Matrix4x4f>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "Matrix4x4f";
    template <class TransferFunction>
    static void Transfer(Matrix4x4f& m, TransferFunction& transfer)
    {
        char name[4] = {'e', '0', '0', '\0'};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                name[1] = char('0' + row);
                name[2] = char('0' + column);
                transfer.Transfer(m.Get(row, column), name);
            }
    }
};

template <>
struct JsonShape<AABB>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "AABB";
    template <class TransferFunction>
    static void Transfer(AABB& box, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, box.m_Center, "m_Center", box.m_Extent, "m_Extent");
    }
};

template <>
struct JsonShape<ColorRGBAf>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "ColorRGBA";
    template <class TransferFunction>
    static void Transfer(ColorRGBAf& c, TransferFunction& transfer)
    {
        TransferMembers(transfer, 1, c.r, "r", c.g, "g", c.b, "b", c.a, "a");
    }
};

// A single colour is four byte members; an element of a colour array is read from the packed
// word "rgba" (r in the low byte), while the writer writes elements as single colours too.
template <>
struct JsonShape<ColorRGBA32>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "ColorRGBA";
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& c, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, c.r, "r", c.g, "g", c.b, "b", c.a, "a");
    }
    template <class TransferFunction>
    static void TransferElement(ColorRGBA32& c, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            transfer.SetVersion(2);
            uint32_t packed = c.GetPacked();
            transfer.Transfer(packed, "rgba", 1);
            c = ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
        }
        else
            Transfer(c, transfer);
    }
};

// Version 1 stored 16 layers: a mask with bit 5 set then meant "everything above" too.
template <>
struct JsonShape<BitField>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "BitField";
    template <class TransferFunction>
    static void Transfer(BitField& field, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(field.m_Bits, "m_Bits", 0x400001);
        if constexpr (TransferFunction::kIsReading)
            if (transfer.GetVersion() == 1 && (field.m_Bits & 0x20) != 0)
                field.m_Bits |= 0xFFFF0000u;
    }
};

template <>
struct JsonShape<Keyframe>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "Keyframe";
    template <class TransferFunction>
    static void Transfer(Keyframe& key, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, key.time, "time", key.value, "value", key.inSlope, "inSlope", key.outSlope,
                        "outSlope");
    }
};

template <>
struct JsonShape<AnimationCurve>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "AnimationCurve";
    template <class TransferFunction>
    static void Transfer(AnimationCurve& curve, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        dynamic_array<Keyframe> keys(kMemTempAlloc);
        for (int32_t i = 0; i < curve.GetKeyCount(); ++i)
            keys.push_back(curve.GetKey(i));
        int32_t preInfinity = curve.GetPreInfinity();
        int32_t postInfinity = curve.GetPostInfinity();
        int32_t rotationOrder = curve.GetRotationOrder();
        TransferMembers(transfer, 1, keys, "m_Curve", preInfinity, "m_PreInfinity", postInfinity, "m_PostInfinity",
                        rotationOrder, "m_RotationOrder");
        if constexpr (TransferFunction::kIsReading)
        {
            curve.Assign(keys.begin(), keys.end());
            curve.SetPreInfinity(preInfinity);
            curve.SetPostInfinity(postInfinity);
            curve.SetRotationOrder(rotationOrder);
            curve.InvalidateCache();
        }
    }
};

template <>
struct JsonShape<Gradient>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "GradientNEW";
    template <class TransferFunction>
    static void Transfer(Gradient& gradient, TransferFunction& transfer)
    {
        TransferNumbered(transfer, "key", gradient.m_Keys);
        TransferNumbered(transfer, "ctime", gradient.m_ColorTime);
        TransferNumbered(transfer, "atime", gradient.m_AlphaTime);
        TransferMembers(transfer, 1, gradient.m_NumColorKeys, "m_NumColorKeys", gradient.m_NumAlphaKeys,
                        "m_NumAlphaKeys");
        if constexpr (TransferFunction::kIsReading)
            RepairKeyCounts(gradient);
    }
    // Members prefix0 to prefix7.
    template <class TransferFunction, class T>
    static void TransferNumbered(TransferFunction& transfer, const char* prefix, T (&values)[kGradientMaxKeys])
    {
        char name[16];
        for (int i = 0; i < kGradientMaxKeys; ++i)
        {
            std::snprintf(name, sizeof(name), "%s%d", prefix, i);
            transfer.Transfer(values[i], name, 1);
        }
    }
    // A gradient needs two keys of each kind and holds at most eight.
    static void RepairKeyCounts(Gradient& gradient);
};

template <>
struct JsonShape<RectOffset>
{
    static constexpr bool kDefined = true;
    static constexpr const char* kTypeName = "RectOffset";
    template <class TransferFunction>
    static void Transfer(RectOffset& offset, TransferFunction& transfer)
    {
        TransferMembers(transfer, 0, offset.m_Left, "m_Left", offset.m_Right, "m_Right", offset.m_Top, "m_Top",
                        offset.m_Bottom, "m_Bottom");
    }
};
