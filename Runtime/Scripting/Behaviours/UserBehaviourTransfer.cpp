// UserBehaviour's stored form: the behaviour part, "m_Script" (the script asset), "m_Name", then
// the script object's own fields through the script field transfer, in every transfer kind.
#include <type_traits>

#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void UserBehaviour::SetScript(PPtr<UserScript> script)
{
    if (script == m_Script)
    {
        LogMissingScript();
        return;
    }
    m_Script = script;
    const UserScript* asset = script.Dereference();
    if (const sr::ClassInfo* scriptClass = asset ? asset->GetClass() : nullptr)
    {
        SetClass(scriptClass);
        return;
    }
    // A script that is gone or names no class leaves the behaviour without an instance.
    const bool inLists = IsAddedToManager();
    if (inLists)
        RemoveFromManager();
    ReleaseInstance();
    if (inLists)
        AddToManager();
    LogMissingScript();
}

template <class TransferFunction>
void UserBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<UserScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    // The stored script is bound before its fields are read, so they land in its class's object.
    if constexpr (TransferFunction::kIsReading)
        SetScript(script);
    else if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        if (transfer.IsWriteBack())
            SetScript(script);
    if (sr::Object* instance = GetInstance())
        TransferScriptFields(transfer, *instance);
}
KV_IMPLEMENT_OBJECT_TRANSFER(UserBehaviour)
