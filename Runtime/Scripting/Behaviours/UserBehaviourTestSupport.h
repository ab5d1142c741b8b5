#pragma once
// Tests only: a script behaviour added to a game object as a loaded one is. Apart from the script
// bridges' header, since tests built beside the behaviour stand-in must not see the real class.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"

// A behaviour of the script class added to the game object, enabled and registered as a loaded
// one is.
inline UserBehaviour& AddScriptBehaviour(Kolvi::GameObject& gameObject, const sr::ClassInfo& scriptClass)
{
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetClass(&scriptClass);
    gameObject.AddComponentInternal(&behaviour);
    return behaviour;
}
