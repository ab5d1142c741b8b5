#include "Runtime/Animation/Binding/ScriptFieldAccess.h"

#include "Runtime/Animation/Binding/PropertyBindingCache.h"

namespace
{
IScriptFieldAccess* g_Access = nullptr;
}

void SetScriptFieldAccess(IScriptFieldAccess* access)
{
    if (access == g_Access)
        return;
    // The tables hold offsets into script objects the previous access made.
    if (PropertyBindingCache* cache = GetPropertyBindingCache())
        cache->ClearScriptFieldTables();
    g_Access = access;
}

IScriptFieldAccess* GetScriptFieldAccess()
{
    return g_Access;
}
