/*
 * Ties a script asset to the shared method cache of the class it names. The names set by Init lead
 * through FindScriptingClass to a class, and from there to a cache that this script retains until
 * it is rebuilt or cleaned up. A rebuild happens after a read on the main thread, on waking, or on
 * the first ResolveClass, so the names must be set before any of these. Without an assembly
 * manager the script holds no cache and reports itself as not initialized.
 */
#include "Runtime/Scripting/UserScript.h"

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/UserScriptCache.h"

namespace {

// Bit 2 of the awake mode: the after-read step has rebuilt the cache already.
constexpr int32_t kAwakeAfterReadDone = 2;

} // namespace

void UserScript::Cleanup()
{
    ReleaseCache();
    Super::Cleanup();
}

void UserScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Both conditions count: a script read on the loading thread can arrive with the bit set and
    // still have no cache, and it must be built here.
    if (!(int32_t(mode) & kAwakeAfterReadDone) || !m_Cache)
        Rebuild();
}

void UserScript::AwakeAfterRead()
{
    Super::AwakeAfterRead();
    // The caches and the assembly manager's table are the main thread's; a script read by the
    // loading thread builds its cache when it wakes.
    if (CurrentThreadIsMainThread())
        Rebuild();
}

void UserScript::Init(std::string_view scriptText, std::string_view className, std::string_view ns,
                      std::string_view assemblyName, bool isEditorScript)
{
    SetScriptText(scriptText, false);
    m_ClassName.assign(className);
    m_Namespace.assign(ns);
    m_AssemblyName.assign(assemblyName);
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    // Comes after the names are set, so the manager is handed a script it can already find by
    // them.
    if (AssemblyManager* manager = FindAssemblyManager())
        manager->RegisterScript(*this);
}

void UserScript::InitFromClass(const sr::ClassInfo& scriptClass)
{
    const std::string assembly = scriptClass.image ? scriptClass.image->assemblyName : std::string();
    Init("", scriptClass.name, scriptClass.ns, AppendExtension(assembly, "dll"), false);
}

void UserScript::Rebuild()
{
    RebuildFromClass(FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void UserScript::RebuildFromClass(const sr::ClassInfo* scriptClass)
{
    // Released before the early return, so a script without a manager ends up with no cache and
    // not with a stale one.
    ReleaseCache();
    // Caches are filed with the assembly manager; before it exists there is nothing to share.
    if (!FindAssemblyManager())
        return;
    m_Cache = GetOrCreateUserScriptCache(scriptClass, GetInstanceID());
    // This hold is paired with the Release in ReleaseCache.
    m_Cache->Retain();
}

void UserScript::ReleaseCache()
{
    if (m_Cache)
        m_Cache->Release();
    // Cleared because Release may have deleted the cache, and so that a second call does nothing.
    m_Cache = nullptr;
}

const sr::ClassInfo* UserScript::GetClass() const
{
    return m_Cache ? m_Cache->scriptClass : nullptr;
}

const sr::ClassInfo* UserScript::ResolveClass()
{
    if (!m_Cache)
        Rebuild();
    return GetClass();
}

int32_t UserScript::GetScriptType() const
{
    return m_Cache ? m_Cache->scriptType : kScriptTypeNotInitialized;
}

std::string UserScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

bool IsUsableScriptType(int32_t scriptType)
{
    return scriptType == kScriptTypeBehaviour || scriptType == kScriptTypeScriptableObject;
}

UserScript* CreateUserScriptForClass(const sr::ClassInfo& scriptClass)
{
    UserScript* script = CreateObject<UserScript>(kMemBaseObject);
    if (!script)
        return nullptr;
    script->Reset();
    // The names must be in place before the awake, which looks the class up by them.
    script->InitFromClass(scriptClass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
