#pragma once
// The serialized forms of the engine's value types. The float structures (vectors, quaternion,
// colour, rectangle, matrix, curve key) share one mechanism: a layout lists the type's stored
// name, its version and its float fields in stored order, and one traits specialisation
// transfers any type that has a layout. Types whose stored order is their memory order move as
// one block in arrays. The packed colour, the gradient, the curve, the box and the layer mask
// have forms of their own.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

// Specialised for every value type stored as named floats.
template <class T>
struct FloatFieldLayout
{
    static constexpr bool kDefined = false;
};

// A layout whose fields are the members named, stored in declaration order, so that the stored
// bytes of a value are its memory bytes.
template <class T, float T::*... kMembers>
struct MemberFloatFields
{
    static constexpr bool kDefined = true;
    static constexpr size_t kCount = sizeof...(kMembers);
    static constexpr bool kStoredInMemoryOrder = true;
    static constexpr int32_t kVersion = 1;
    static_assert(sizeof(T) == kCount * sizeof(float), "every member of the value is a stored float");

    static float& Field(T& value, size_t index)
    {
        constexpr float T::*kFields[] = {kMembers...};
        return value.*kFields[index];
    }
};

template <>
struct FloatFieldLayout<Vector2f> : MemberFloatFields<Vector2f, &Vector2f::x, &Vector2f::y>
{
    static constexpr const char* kTypeName = CommonString::Vector2f;
    static constexpr const char* kNames[] = {"x", "y"};
};

template <>
struct FloatFieldLayout<Vector3f> : MemberFloatFields<Vector3f, &Vector3f::x, &Vector3f::y, &Vector3f::z>
{
    static constexpr const char* kTypeName = CommonString::Vector3f;
    static constexpr const char* kNames[] = {"x", "y", "z"};
};

template <>
struct FloatFieldLayout<Vector4f> : MemberFloatFields<Vector4f, &Vector4f::x, &Vector4f::y, &Vector4f::z, &Vector4f::w>
{
    static constexpr const char* kTypeName = CommonString::Vector4f;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
};

template <>
struct FloatFieldLayout<Quaternionf>
    : MemberFloatFields<Quaternionf, &Quaternionf::x, &Quaternionf::y, &Quaternionf::z, &Quaternionf::w>
{
    static constexpr const char* kTypeName = CommonString::Quaternionf;
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
};

template <>
struct FloatFieldLayout<ColorRGBAf> : MemberFloatFields<ColorRGBAf, &ColorRGBAf::r, &ColorRGBAf::g, &ColorRGBAf::b, &ColorRGBAf::a>
{
    static constexpr const char* kTypeName = CommonString::ColorRGBA;
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
};

template <>
struct FloatFieldLayout<Rectf> : MemberFloatFields<Rectf, &Rectf::x, &Rectf::y, &Rectf::width, &Rectf::height>
{
    static constexpr const char* kTypeName = CommonString::Rectf;
    static constexpr int32_t kVersion = 2;
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
};

template <>
struct FloatFieldLayout<Keyframe>
    : MemberFloatFields<Keyframe, &Keyframe::time, &Keyframe::value, &Keyframe::inSlope, &Keyframe::outSlope>
{
    static constexpr const char* kTypeName = "Keyframe";
    static constexpr const char* kNames[] = {"time", "value", "inSlope", "outSlope"};
};

// The 27 coefficients as "sh[ 0]" .. "sh[26]", in memory order.
template <>
struct FloatFieldLayout<SphericalHarmonicsL2>
{
    static constexpr bool kDefined = true;
    static constexpr size_t kCount = SphericalHarmonicsL2::kFloatCount;
    static constexpr bool kStoredInMemoryOrder = true;
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kTypeName = "SphericalHarmonicsL2";
    static constexpr const char* kNames[] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                             "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                             "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                             "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

    static float& Field(SphericalHarmonicsL2& value, size_t index) { return value.sh[index]; }
};

// Stored row by row ("e" + row + column) while the matrix keeps its columns together, so a
// matrix never moves as one block.
template <>
struct FloatFieldLayout<Matrix4x4f>
{
    static constexpr bool kDefined = true;
    static constexpr size_t kCount = 16;
    static constexpr bool kStoredInMemoryOrder = false;
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kTypeName = "Matrix4x4f";
    static constexpr const char* kNames[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                             "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};

    static float& Field(Matrix4x4f& matrix, size_t index) { return matrix.Get(int(index / 4), int(index % 4)); }
};

template <class T>
struct SerializeTraits<T, std::enable_if_t<FloatFieldLayout<T>::kDefined>>
{
    using Layout = FloatFieldLayout<T>;
    static const char* GetTypeString() { return Layout::kTypeName; }
    static constexpr bool kIsPlainValue = Layout::kStoredInMemoryOrder;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(T& value, TransferFunction& transfer)
    {
        if constexpr (Layout::kVersion != 1)
            transfer.SetVersion(Layout::kVersion);
        for (size_t i = 0; i < Layout::kCount; ++i)
            transfer.Transfer(Layout::Field(value, i), Layout::kNames[i]);
    }

    // A stored node of this type, version and float fields, in this order: checked reads take
    // arrays of it in one block.
    static bool MatchesStoredLayout(const TypeTreeCursor& node)
        requires Layout::kStoredInMemoryOrder
    {
        if (!SerializeStringsEqual(node.Type(), Layout::kTypeName) || node.GetNode().m_Version != Layout::kVersion)
            return false;
        size_t index = 0;
        for (TypeTreeCursor field = node.FirstChild(); !field.IsNull(); field = field.NextSibling(), ++index)
        {
            if (index == Layout::kCount || !SerializeStringsEqual(field.Name(), Layout::kNames[index]) ||
                !SerializeStringsEqual(field.Type(), CommonString::float_) ||
                field.GetNode().m_ByteSize != int32_t(sizeof(float)))
                return false;
        }
        return index == Layout::kCount;
    }
    static void SwapStoredBytes(T& value)
        requires Layout::kStoredInMemoryOrder
    {
        for (size_t i = 0; i < Layout::kCount; ++i)
            SwapEndianBytes(Layout::Field(value, i));
    }
};

// True for the reads that reverse the byte order of every stored value.
template <class TransferFunction>
bool ReadsOtherByteOrder(const TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, SwappedReadTransfer>)
        return true;
    else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        return transfer.HasFlag(kTransferSwapEndian);
    else
        return false;
}

// The packed colour: "ColorRGBA" of version 2 with one "unsigned int" "rgba" whose four bytes
// are r, g, b, a in every byte order. A read of the other byte order swaps the value, so it is
// swapped back; the value is swapped beforehand too, so that a field the read leaves alone
// keeps the colour it had.
template <>
struct SerializeTraits<ColorRGBA32>
{
    static const char* GetTypeString() { return CommonString::ColorRGBA; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& color, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = color.GetPacked();
        const bool swapped = ReadsOtherByteOrder(transfer);
        if (swapped)
            SwapEndianBytes(rgba);
        transfer.Transfer(rgba, "rgba");
        if (swapped)
            SwapEndianBytes(rgba);
        color = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    }
};
static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t));

// The box: "AABB" holding the centre "m_Center" and the half size "m_Extent". Matched by name
// alone in checked reads, each member on its own.
template <>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(AABB& box, TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center");
        transfer.Transfer(box.m_Extent, "m_Extent");
    }
};

// The layer mask: "BitField" of version 2 with one "unsigned int" "m_Bits". Version 1 stored 16
// layers, where bit 5 set also meant every layer above them.
template <>
struct SerializeTraits<BitField>
{
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    static void Transfer(BitField& field, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(field.m_Bits, "m_Bits", 0x400001);
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(1) && (field.m_Bits & 0x20) != 0)
                field.m_Bits |= 0xFFFF0000u;
    }
};
static_assert(sizeof(BitField) == sizeof(uint32_t) && sizeof(AABB) == 6 * sizeof(float));

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The binary reads replace every key: dropping the old buffer first sizes the keys exactly.
    if constexpr (std::is_same_v<TransferFunction, ReadTransfer> || std::is_same_v<TransferFunction, SwappedReadTransfer>)
        dynamic_array<KeyframeType>(m_Curve.get_memory_label()).swap(m_Curve);
    transfer.Transfer(m_Curve, "m_Curve");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    transfer.Transfer(m_RotationOrder, "m_RotationOrder");
    if constexpr (TransferFunction::kIsReading)
        InvalidateCache();
}

template <class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static constexpr const char* kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static constexpr const char* kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                      "ctime4", "ctime5", "ctime6", "ctime7"};
    static constexpr const char* kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3",
                                                      "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kGradientMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kGradientMaxKeys; ++i)
        transfer.Transfer(m_ColorTime[i], kColorTimeNames[i]);
    for (int i = 0; i < kGradientMaxKeys; ++i)
        transfer.Transfer(m_AlphaTime[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        ValidateColorKeys();
        ValidateAlphaKeys();
    }
}
