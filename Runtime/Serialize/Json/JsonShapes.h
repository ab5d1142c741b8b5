#pragma once
// How a value travels in the JSON kinds: through its JSON shape when it has one, else through
// its usual transfer.
#include <cstdint>
#include <cstdio>
#include <type_traits>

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

