#pragma once
// The global manager (slot 19) that carries, as data produced by the content build, the script
// methods to call around the wake-up of the first scene and the order to call them in. Its
// listeners on the scene events call them through the script-method invoker that the scripting
// bridge installs.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        std::string m_ClassName;
        int32_t m_NumOfMethods = 0;
        // The first of the class's methods in m_ClassMethodInfos.
        int32_t m_MethodIndex = 0;
        bool m_IsKolviClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;
        std::string m_MethodName;
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The engine's own lists first, then the project's; mode 2 (the first scene) and 4 only.
    void CallBeforeSceneAwakeMethods(int32_t loadMode) const;
    void CallAfterSceneAwakeMethods(int32_t loadMode) const;

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    // Indices into m_ClassMethodInfos.
    std::vector<int32_t> m_BeforeKolviMethodExecutionOrders;
    std::vector<int32_t> m_AfterKolviMethodExecutionOrders;
    std::vector<int32_t> m_BeforeMethodExecutionOrders;
    std::vector<int32_t> m_AfterMethodExecutionOrders;

protected:
    ~RuntimeInitializeOnLoadManager() override = default;

private:
    void CallMethods(const std::vector<int32_t>& order) const;
};

// The element bodies are here so that stored layouts of older builds can reuse them.
template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsKolviClass, "m_IsKolviClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

// Finds the script class (assembly, namespace, class name) and its method by name with any
// parameter count and calls it without arguments; does nothing when either is missing.
using ScriptStaticMethodInvoker = void (*)(const std::string& assemblyName, const std::string& namespaceName,
                                           const std::string& className, const std::string& methodName);
// Installed by the scripting bridge; none (no method is called) by default.
void SetScriptStaticMethodInvoker(ScriptStaticMethodInvoker invoker);

// The manager in slot 19; null before "globalgamemanagers" is loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// The manager classes of this module, for the engine's registration lists. The class's
// initialise callback adds its listeners to the scene events; its clean-up removes them.
void RegisterSerializeManagerClasses(ClassRegistry& registry);
