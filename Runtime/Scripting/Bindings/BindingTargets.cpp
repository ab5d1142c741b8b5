/*
 * Carries engine objects, text and bytes over to script code, handing new strings and arrays to
 * the autorelease pool so raw pointers outlive the call.
 */
#include "Runtime/Scripting/Bindings/BindingTargets.h"

#include <cstring>

#include "Runtime/Core/Behaviours/ScriptMessages.h"

KolviEngine::Object* ToScriptObject(Object* object)
{
    return reinterpret_cast<KolviEngine::Object*>(GetOrCreateScriptingObject(object));
}

sr::String* ToScriptString(const std::string& text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

sr::Array<uint8_t>* ToScriptBytes(std::span<const uint8_t> bytes)
{
    sr::Ref<sr::Array<uint8_t>> array = sr::Array<uint8_t>::New(bytes.size());
    // An empty array has no element 0 to take the address of.
    if (!bytes.empty())
        std::memcpy(&(*array)[0], bytes.data(), bytes.size());
    return sr::Autorelease(std::move(array));
}
