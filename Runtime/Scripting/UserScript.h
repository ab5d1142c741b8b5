#pragma once
// UserScript (class 115): the script asset. It names one script class by assembly, namespace and
// class name; the engine resolves that class once and holds the shared method cache of its key,
// rebuilt whenever the script is loaded or re-pointed. Every script is in the assembly manager's
// set, which the searches by class name and by class walk.
#include <cstdint>
#include <string>
#include <string_view>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Serialize/Assets/TextAsset.h"

struct UserScriptCache;

class UserScript : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(UserScript, TextAsset)
    KV_DECLARE_OBJECT_TRANSFER
public:
    UserScript(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Releases the cache.
    void Cleanup() override;
    // Rebuilds the cache unless the mode has bit 2 and the after-read step built it.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Rebuilds the cache when it runs on the main thread (the loading thread leaves it to the awake).
    void AwakeAfterRead() override;
    // A script holds no references the unused-asset walk must follow.
    bool ShouldIgnoreInGarbageDependencyTracking() const override { return true; }

    // Sets the text and the names, clears the properties hash and enters the script into the
    // assembly manager's set.
    void Init(std::string_view scriptText, std::string_view className, std::string_view ns,
              std::string_view assemblyName, bool isEditorScript);
    // Init with the class's names, its assembly's name with ".dll" appended, no text.
    void InitFromClass(const sr::ClassInfo& scriptClass);

    // Finds the class by its names and takes the shared cache of it (the "ClassNotFound" one
    // when it is not found).
    void Rebuild();
    void RebuildFromClass(const sr::ClassInfo* scriptClass);

    const sr::ClassInfo* GetClass() const;
    // Main thread: the class, the cache built first when the script has not woken yet.
    const sr::ClassInfo* ResolveClass();
    // The cache's kind; kScriptTypeNotInitialized without a cache.
    int32_t GetScriptType() const;
    UserScriptCache* GetCache() const { return m_Cache; }

    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetNamespace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.ClassName", or the class name alone without a namespace.
    std::string GetScriptFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

protected:
    ~UserScript() override = default;

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash{};
    UserScriptCache* m_Cache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// True for the kinds whose behaviours can be made (behaviours and scriptable objects).
bool IsUsableScriptType(int32_t scriptType);

// A new script asset for a class that has none yet (adding a behaviour by its type), awake.
UserScript* CreateUserScriptForClass(const sr::ClassInfo& scriptClass);
