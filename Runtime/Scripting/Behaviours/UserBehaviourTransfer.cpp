// UserBehaviour's stored form: the behaviour part, "m_Script" (the script asset), "m_Name", then
// the script object's own fields through the script field transfer, in every transfer kind.
#include <type_traits>

#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

void UserBehaviour::SetScript(PPtr<UserScript> script)
{
    if (script == m_Script)
    {
        LogMissingScript();
        return;
    }
    m_Script = script;
    BindScript();
}

void UserBehaviour::BindScript()
{
    UserScript* asset = m_Script.Dereference();
    if (const sr::ClassInfo* scriptClass = asset ? asset->ResolveClass() : nullptr)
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

void UserBehaviour::BindScriptRecordedByRead()
{
    m_ScriptRecordedByRead = false;
    const std::unique_ptr<StoredScriptFields> fields = std::move(m_StoredScriptFields);
    // A reference read before this behaviour woke may have bound the recorded script already:
    // that object is the one referred to.
    UserScript* asset = m_Script.Dereference();
    const bool boundForReference =
        !m_DidAwake && GetInstance() && asset && GetScriptClass() == asset->ResolveClass();
    if (!boundForReference)
        BindScript();
    if (sr::Object* instance = GetInstance(); instance && fields)
        fields->ReadInto(*instance, m_ScriptCache);
}

template <class TransferFunction>
void UserBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<UserScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    constexpr bool kReadsStoredData = std::is_same_v<TransferFunction, ReadTransfer> ||
                                      std::is_same_v<TransferFunction, SwappedReadTransfer> ||
                                      std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (kReadsStoredData)
    {
        // Caches and script objects are made on the main thread, and a file's script may come
        // after its behaviours: a file's read (and any read off the main thread) records the
        // script and keeps the fields until the behaviour wakes. Reading the same script again
        // into a live behaviour keeps its object.
        const bool bindsNow = CurrentThreadIsMainThread() && (!transfer.HasFlag(kTransferLoadingThread) ||
                                                              (script == m_Script && GetInstance()));
        if (!bindsNow)
        {
            m_Script = script;
            m_ScriptRecordedByRead = true;
            m_StoredScriptFields = StoredScriptFields::Keep(transfer);
            return;
        }
    }
    // The stored script is bound before its fields are read, so they land in its class's object.
    if constexpr (TransferFunction::kIsReading)
        SetScript(script);
    else if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        if (transfer.IsWriteBack())
            SetScript(script);
    if (sr::Object* instance = GetInstance())
        TransferScriptFields(transfer, *instance, m_ScriptCache);
}
KV_IMPLEMENT_OBJECT_TRANSFER(UserBehaviour)
