#include "Runtime/Scripting/Bindings/BindingTargets.h"

#include "Runtime/Core/Behaviours/ScriptMessages.h"

KolviEngine::Object* ToScriptObject(Object* object)
{
    return reinterpret_cast<KolviEngine::Object*>(GetOrCreateScriptingObject(object));
}

sr::String* ToScriptString(const std::string& text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}
