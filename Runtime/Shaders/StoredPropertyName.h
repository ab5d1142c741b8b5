#pragma once
// A shader property name in a stored form ("FastPropertyName" with its text as "name"): written
// from the identifier, turned back into one when read (unknown names get a new identifier).
// The name table is the main thread's alone, so a read on another thread (the loading thread)
// keeps the text and leaves the identifier to `ResolveID`, which the owner calls on the main
// thread when it integrates the object.
#include <cstdint>
#include <string>

#include "Runtime/Core/Threads/ThreadIdentity.h"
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
    // The text read, while it waits for its identifier.
    std::string readText;
    bool awaitingID = false;

    // Main thread: the identifier of the text read (registering it when new).
    void ResolveID()
    {
        if (!awaitingID)
            return;
        id = PropertyNameToId(readText.c_str());
        awaitingID = false;
        std::string().swap(readText);
    }

    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            transfer.Transfer(readText, "name");
            transfer.Align();
            id = -1;
            awaitingID = true;
            if (CurrentThreadIsMainThread())
                ResolveID();
        }
        else
        {
            std::string name = NameOfProperty(id);
            transfer.Transfer(name, "name");
            transfer.Align();
        }
    }
};
