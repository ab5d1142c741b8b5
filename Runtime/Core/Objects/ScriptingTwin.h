#pragma once
// What the object model needs of the script runtime for an object's script-side twin: a GC
// handle that keeps the twin alive, and writes of the twin's instance identifier and of its
// cached pointer to the engine object. The script runtime installs its bridge at start-up;
// until then no twin can exist, so the calls do nothing (and NewGCHandle answers 0).
#include <cstdint>

class Object;
struct ScriptingObject; // the script runtime's object, opaque to the engine
using ScriptingObjectPtr = ScriptingObject*;
using ScriptingGCHandle = uint64_t;

class ScriptingTwinBridge
{
public:
    virtual ~ScriptingTwinBridge() = default;
    virtual ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object) = 0;
    virtual void FreeGCHandle(ScriptingGCHandle handle) = 0;
    // The object a live strong handle keeps; null for 0 or a freed handle.
    virtual ScriptingObjectPtr GetGCHandleTarget(ScriptingGCHandle handle) = 0;
    // A twin whose identifier is 0 compares equal to null in the script layer.
    virtual void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID) = 0;
    virtual void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer) = 0;
    // True when script code holds the twin beyond the engine object's own handle: the unused-asset
    // pass keeps such objects (a sprite a script keeps in a field or a local).
    virtual bool IsHeldByScripts(ScriptingObjectPtr object) const = 0;
};

// Null uninstalls. Not locked: installed on the main thread before objects get twins.
void SetScriptingTwinBridge(ScriptingTwinBridge* bridge);
ScriptingTwinBridge* GetScriptingTwinBridge();

ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object);
void FreeGCHandle(ScriptingGCHandle handle);
ScriptingObjectPtr GetGCHandleTarget(ScriptingGCHandle handle);
void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID);
void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer);
bool IsScriptingObjectHeldByScripts(ScriptingObjectPtr object);
