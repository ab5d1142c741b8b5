// The assembly manager's stored form (version 2): after the global manager's part, "m_Scripts"
// (a "set" of "PPtr<UserScript>") and "m_AssemblyNames" (a "vector" of "string").
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace {
constexpr int32_t kAssemblyManagerVersion = 2;
} // namespace

template <>
struct SerializeTraits<ScriptSet>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(ScriptSet& scripts, TransferFunction& transfer)
    {
        transfer.TransferArray(scripts.entries);
        if constexpr (TransferFunction::kIsReading)
            scripts.Normalize();
    }
};

template <class TransferFunction>
void AssemblyManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAssemblyManagerVersion);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
KV_IMPLEMENT_OBJECT_TRANSFER(AssemblyManager)
