#pragma once
// The animation module's access to script behaviours' fields: the behaviour of a script (the
// first whose script object is of the script's class or derives from it), the fields of a script
// class that hold engine objects, and their reads and writes as instance identifiers. Installed by
// the behaviour's class start-up, removed at its clean-up. Main thread only.
#include "Runtime/Animation/Binding/ScriptFieldAccess.h"

class UserBehaviourScriptFieldAccess final : public IScriptFieldAccess
{
public:
    Kolvi::Component* FindBehaviourWithScript(Kolvi::GameObject& gameObject, PPtr<Object> script) override;
    ScriptFieldOwner GetScriptFieldOwner(Kolvi::Component& behaviour) override;
    bool FindEngineObjectField(const ScriptFieldOwner& owner, const char* name,
                               ScriptEngineObjectField& field) override;
    int32_t ReadEngineObjectField(Kolvi::Component& behaviour, const void* field) override;
    bool WriteEngineObjectField(Kolvi::Component& behaviour, void* field, int32_t instanceID) override;
};

void InstallUserBehaviourScriptFieldAccess();
void UninstallUserBehaviourScriptFieldAccess();
