#pragma once
// The engine object behind a script twin, as the bindings take it: a null twin or one whose
// engine object is gone raises NullReferenceException with an empty message.
#include <span>
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "ScriptAPI/ScriptTypes.h"

class Object;

template <class T>
T& RequireEngineObject(KolviEngine::Object* twin)
{
    void* engineObject = scripting::ScriptingObjectToObject(twin);
    if (!engineObject)
        RaiseNullReferenceException("%s", "");
    return *static_cast<T*>(static_cast<Object*>(engineObject));
}

// The engine object behind a twin, or null for a null twin or one whose engine object is gone
// (object arguments other than self pass on so).
template <class T>
T* EngineObjectOrNull(KolviEngine::Object* twin)
{
    void* engineObject = scripting::ScriptingObjectToObject(twin);
    return engineObject ? static_cast<T*>(static_cast<Object*>(engineObject)) : nullptr;
}

// The twin an engine object is handed to script code as (GetOrCreateScriptingObject through the
// installed script-message bridge): null for null, the twin it has, else a new twin of the
// nearest script class of its engine class, bound to it (a script behaviour without a script has
// none). The engine object keeps the twin alive.
KolviEngine::Object* ToScriptObject(Object* object);

// A new script string (autoreleased).
sr::String* ToScriptString(const std::string& text);
// A new script byte array holding a copy of the bytes (autoreleased).
sr::Array<uint8_t>* ToScriptBytes(std::span<const uint8_t> bytes);

inline Vector3f ToVector3f(const KolviEngine::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline KolviEngine::Vector3 ToScriptVector3(const Vector3f& v)
{
    return KolviEngine::Vector3{v.x, v.y, v.z};
}
inline KolviEngine::Vector4 ToScriptVector4(const Vector4f& v)
{
    return KolviEngine::Vector4(v.x, v.y, v.z, v.w);
}
inline KolviEngine::Rect ToScriptRect(const Rectf& rect)
{
    return KolviEngine::Rect(rect.x, rect.y, rect.width, rect.height);
}
inline Quaternionf ToQuaternionf(const KolviEngine::Quaternion& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
inline KolviEngine::Quaternion ToScriptQuaternion(const Quaternionf& q)
{
    return KolviEngine::Quaternion{q.x, q.y, q.z, q.w};
}

// Empty for null.
inline std::string ToEngineString(sr::String* text)
{
    return text ? text->ToUtf8() : std::string();
}
