#pragma once
// How a field of a given C++ type is transferred: its type name, its transfer and whether its
// values are plain bytes that the binary kinds may copy as one block. Classes and structures
// transfer through their own Transfer(TransferFunction&) member and name their type with a
// static GetTypeString(); the traits below cover the built-in values and the containers.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"

template <class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsPlainValue = false;
    // Structures whose stored type name may differ (references to various classes, nested
    // classes) are matched by field name alone in checked reads.
    static constexpr bool kMatchAnyType = requires { T::kMatchAnyType; };
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
constexpr const char* PrimitiveTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return CommonString::bool_;
    else if constexpr (std::is_same_v<T, char>)
        return CommonString::char_;
    else if constexpr (std::is_same_v<T, int8_t>)
        return CommonString::SInt8;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return CommonString::UInt8;
    else if constexpr (std::is_same_v<T, int16_t>)
        return CommonString::SInt16;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return CommonString::UInt16;
    else if constexpr (std::is_same_v<T, int32_t>)
        return CommonString::int_;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return CommonString::unsigned_int;
    else if constexpr (std::is_same_v<T, int64_t>)
        return CommonString::SInt64;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return CommonString::UInt64;
    else if constexpr (std::is_same_v<T, float>)
        return CommonString::float_;
    else
    {
        static_assert(std::is_same_v<T, double>, "no serialized name for this built-in type");
        return CommonString::double_;
    }
}

template <class T>
struct SerializeTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>>
{
    static const char* GetTypeString() { return PrimitiveTypeName<T>(); }
    // A bool is read through a byte and normalised, never copied as a block.
    static constexpr bool kIsPlainValue = !std::is_same_v<T, bool>;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferPrimitive(data);
    }
};

// Strings: an "Array" of "char", then alignment inside the string's own node.
template <>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString() { return CommonString::string; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferArray(data);
        transfer.Align();
    }
};

template <class Container>
struct VectorSerializeTraits
{
    static const char* GetTypeString() { return CommonString::vector; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferArray(data);
    }
};

template <class T>
struct SerializeTraits<std::vector<T>> : VectorSerializeTraits<std::vector<T>>
{
    static_assert(!std::is_same_v<T, bool>, "a vector of bool has no addressable elements");
};
template <class T>
struct SerializeTraits<dynamic_array<T>> : VectorSerializeTraits<dynamic_array<T>>
{
};

// Resizes a container being read; false when the memory could not be had.
template <class T>
bool ResizeForReading(dynamic_array<T>& container, size_t size, MemoryLabel label)
{
    if (container.capacity() == 0)
        container.set_memory_label(label);
    return container.resize(size);
}
template <class Container>
bool ResizeForReading(Container& container, size_t size, MemoryLabel)
{
    container.resize(size);
    return true;
}
