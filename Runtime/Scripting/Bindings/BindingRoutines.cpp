/*
 * Builds script string arrays from engine strings and returns an owning reference, which bindings
 * autorelease before they return a raw pointer.
 */
#include "Runtime/Scripting/Bindings/BindingRoutines.h"

#include "Host/ScriptRuntime/Core/Reflect.h"

sr::Ref<sr::Array<sr::Ref<sr::String>>> ToScriptingStringArray(const std::vector<std::string>& strings)
{
    auto array = sr::Array<sr::Ref<sr::String>>::New(strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        (*array)[i] = sr::String::FromUtf8(strings[i]);
    return array;
}
