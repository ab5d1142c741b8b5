#pragma once
// A stand-in for the script runtime's side of object twins. While it lives it is the installed
// bridge; it makes twins on request and records what the engine writes into them and which GC
// handles are held.
#include <cstdint>
#include <deque>
#include <map>

#include "Runtime/Core/Objects/ScriptingTwin.h"

class ScriptingTwinDouble : public ScriptingTwinBridge
{
public:
    struct Twin
    {
        int32_t instanceID = 0;
        Object* nativePointer = nullptr;
        bool heldByScripts = false;
    };

    ScriptingTwinDouble();
    ~ScriptingTwinDouble() override;
    ScriptingTwinDouble(const ScriptingTwinDouble&) = delete;
    ScriptingTwinDouble& operator=(const ScriptingTwinDouble&) = delete;

    // A new twin that claims the object, as the script runtime's object creation does.
    ScriptingObjectPtr CreateTwin(Object* object, int32_t instanceID);
    const Twin& GetTwin(ScriptingObjectPtr object) const { return *reinterpret_cast<const Twin*>(object); }

    // Handles made and not yet freed, with the twin each keeps alive.
    const std::map<ScriptingGCHandle, ScriptingObjectPtr>& GetLiveHandles() const { return m_LiveHandles; }
    int32_t GetFreedHandleCount() const { return m_FreedHandles; }

    ScriptingGCHandle NewGCHandle(ScriptingObjectPtr object) override;
    void FreeGCHandle(ScriptingGCHandle handle) override;
    ScriptingObjectPtr GetGCHandleTarget(ScriptingGCHandle handle) override;
    void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID) override;
    void SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer) override;
    bool IsHeldByScripts(ScriptingObjectPtr object) const override { return GetTwin(object).heldByScripts; }
    void SetHeldByScripts(ScriptingObjectPtr object, bool held) { Get(object).heldByScripts = held; }

private:
    static Twin& Get(ScriptingObjectPtr object) { return *reinterpret_cast<Twin*>(object); }

    ScriptingTwinBridge* m_Previous;
    std::deque<Twin> m_Twins; // stable addresses
    std::map<ScriptingGCHandle, ScriptingObjectPtr> m_LiveHandles;
    ScriptingGCHandle m_NextHandle = 1;
    int32_t m_FreedHandles = 0;
};
