#pragma once
// A shader property name in a stored form ("FastPropertyName" with its text as "name"): written
// from the identifier, turned back into one when read (unknown names get a new identifier).
#include <cstdint>
#include <string>

#include "Runtime/Shaders/ShaderPropertyNames.h"

// The name's text; empty for -1 or an identifier without one.
inline const char* NameOfProperty(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    const char* text = id == -1 ? nullptr : name.GetName();
    return text ? text : "";
}

struct StoredPropertyName
{
    int32_t id = -1;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string name;
        if constexpr (!TransferFunction::kIsReading)
            name = NameOfProperty(id);
        transfer.Transfer(name, "name");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            id = PropertyNameToId(name.c_str());
    }
};
