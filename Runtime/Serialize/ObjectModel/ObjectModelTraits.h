#pragma once
// The stored form of the object model's shared texts: a RefCountedString is a "string" like any
// other. Writing streams a copy of the text; reading fills a temporary string and assigns it
// under the "String" label (an absent field in a checked read keeps the text it had). The
// reference walk has nothing to do with a text.
#include <string>
#include <type_traits>

#include "Runtime/Core/Objects/RefCountedString.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

class RemapTransfer;

template <>
struct SerializeTraits<RefCountedString>
{
    static const char* GetTypeString() { return CommonString::string; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RefCountedString& text, TransferFunction& transfer)
    {
        if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
        {
            std::string copy(text.view());
            SerializeTraits<std::string>::Transfer(copy, transfer);
            if constexpr (TransferFunction::kIsReading)
                text.Assign(std::string_view(copy), kMemString);
        }
    }
};
