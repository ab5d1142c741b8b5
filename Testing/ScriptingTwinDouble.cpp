/*
 * Hands out the address of a Twin record as the script object and keeps GC handles in a map from
 * number to object, so tests can see what is still held. Handle numbers start at 1 and go up by
 * one per request.
 */
#include "Testing/ScriptingTwinDouble.h"

#include <gtest/gtest.h>

ScriptingTwinDouble::ScriptingTwinDouble() : m_Previous(GetScriptingTwinBridge())
{
    SetScriptingTwinBridge(this);
}

ScriptingTwinDouble::~ScriptingTwinDouble()
{
    SetScriptingTwinBridge(m_Previous);
}

ScriptingObjectPtr ScriptingTwinDouble::CreateTwin(Object* object, int32_t instanceID)
{
    m_Twins.push_back(Twin{instanceID, object});
    return reinterpret_cast<ScriptingObjectPtr>(&m_Twins.back());
}

ScriptingGCHandle ScriptingTwinDouble::NewGCHandle(ScriptingObjectPtr object)
{
    const ScriptingGCHandle handle = m_NextHandle++;
    m_LiveHandles[handle] = object;
    return handle;
}

void ScriptingTwinDouble::FreeGCHandle(ScriptingGCHandle handle)
{
    // Erasing gives 0 for a handle never made or already freed, which fails the running test but
    // still adds to the freed count.
    EXPECT_EQ(m_LiveHandles.erase(handle), 1u) << "GC handle " << handle << " freed but not held";
    ++m_FreedHandles;
}

ScriptingObjectPtr ScriptingTwinDouble::GetGCHandleTarget(ScriptingGCHandle handle)
{
    const auto found = m_LiveHandles.find(handle);
    return found == m_LiveHandles.end() ? nullptr : found->second;
}

void ScriptingTwinDouble::SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    Get(object).instanceID = instanceID;
}

void ScriptingTwinDouble::SetScriptingObjectNativePointer(ScriptingObjectPtr object, Object* pointer)
{
    Get(object).nativePointer = pointer;
}
