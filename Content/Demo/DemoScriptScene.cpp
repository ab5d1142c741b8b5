#include "Content/Demo/DemoScriptScene.h"

#include <memory>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Scripting/UserScript.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

void AddDemoScriptScene(PlayerDataDescription& description, int64_t firstLocalIdentifier,
                        const DemoMoverFields& fields)
{
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames(
            {kEngineScriptAssembly, KolviDemo::kDemoScriptAssembly});
    });

    // The script asset is configured before the game object that names it.
    auto script = std::make_shared<UserScript*>(nullptr);
    PlayerDataObject& asset =
        description.levelObjects.emplace_back(PlayerDataObject{UserScript::kClassName, firstLocalIdentifier, nullptr});
    asset.configure = [script](Object& object) {
        *script = &static_cast<UserScript&>(object);
        (*script)->InitFromClass(KolviDemo::DemoMover::Class());
        (*script)->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    };

    PlayerDataGameObject& mover = description.levelGameObjects.emplace_back();
    mover.localIdentifier = firstLocalIdentifier + 1;
    mover.name = kDemoMoverObjectName;
    mover.componentClassNames = {"Transform", UserBehaviour::kClassName};
    mover.configure = [script, fields](Kolvi::GameObject& gameObject) {
        auto* behaviour = gameObject.QueryComponent<UserBehaviour>();
        behaviour->SetScript(PPtr<UserScript>(*script));
        auto& instance = *static_cast<KolviDemo::DemoMover*>(behaviour->GetInstance());
        instance.label = sr::String::FromUtf8(fields.label);
        instance.heightPerFrame = fields.heightPerFrame;
        instance.framesToMove = fields.framesToMove;
    };
}

ScopedScriptContentWriting::ScopedScriptContentWriting()
{
    sr::RegisterAllClasses();
    RegisterAllInternalCalls();
    InstallScriptingTwinBridge();
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, KolviDemo::kDemoScriptAssembly});
}

ScopedScriptContentWriting::~ScopedScriptContentWriting()
{
    if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(manager);
    UninstallScriptingTwinBridge();
}
