/*
 * Queues scripted game objects, their script assets and manager settings in a
 * PlayerDataDescription; the live objects are filled in later, when the configure steps run. A
 * script asset's step stores its live pointer in a shared handle, and the step of the game object
 * reads it there, so assets have to be configured first. Callers choose the first local identifier
 * and must keep the ranges apart. ScopedScriptContentWriting has to be alive while the steps run,
 * since they create script instances.
 */
#include "Content/Demo/DemoScriptScene.h"

#include <functional>
#include <memory>

#include "Content/Demo/DemoScriptAssets.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Scripting/UserScript.h"
#include "Tools/DemoScripts/DemoBehaviours.h"
#include "UI/Events/UIBehaviourBase.h"

// AddScriptAsset calls this for each script, so the step may be queued many times. Each one hands
// over the same full list, which makes the repeats harmless.
void AddDemoAssemblies(PlayerDataDescription& description)
{
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames(
            {kEngineScriptAssembly, KolviEngine::UI::kUIAssembly, KolviDemo::kDemoScriptAssembly});
    });
}

DemoScriptHandle AddScriptAsset(PlayerDataDescription& description, std::vector<PlayerDataObject>& objects,
                                int64_t localIdentifier, const sr::ClassInfo& scriptClass)
{
    AddDemoAssemblies(description);
    // The handle shares a slot, not the script itself: it holds null until the configure step
    // below has run, and copies made before then see the pointer once it is stored.
    auto script = std::make_shared<UserScript*>(nullptr);
    PlayerDataObject& asset = objects.emplace_back(PlayerDataObject{UserScript::kClassName, localIdentifier, nullptr});
    // The class is captured by reference and read at writing time, so it must outlive this call;
    // the callers here pass what a Class() function returns.
    asset.configure = [script, &scriptClass](Object& object) {
        *script = &static_cast<UserScript&>(object);
        (*script)->InitFromClass(scriptClass);
        (*script)->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    };
    return script;
}

DemoScriptHandle AddDemoScriptAsset(PlayerDataDescription& description, int64_t localIdentifier,
                                    const sr::ClassInfo& scriptClass)
{
    return AddScriptAsset(description, description.levelObjects, localIdentifier, scriptClass);
}

namespace
{
// A game object of the first scene with a transform and, when a script is given, a behaviour of
// it whose script object the step fills in; the components follow the game object's identifier.
void AddDemoGameObject(PlayerDataDescription& description, int64_t localIdentifier, const char* name,
                       const DemoScriptHandle& script, std::function<void(sr::Object&)> setFields,
                       std::function<void(Kolvi::GameObject&)> configure = nullptr)
{
    // The identifier belongs to the game object; the transform takes the next one and the
    // behaviour, if any, the one after that.
    PlayerDataGameObject& gameObject = description.levelGameObjects.emplace_back();
    gameObject.localIdentifier = localIdentifier;
    gameObject.name = name;
    gameObject.componentClassNames = {"Transform"};
    // This tests whether a handle was passed, not whether it is filled: the pointer inside is
    // still null at this point.
    if (script)
        gameObject.componentClassNames.push_back(UserBehaviour::kClassName);
    // Captured by value, because the step runs long after this function has returned.
    gameObject.configure = [script, setFields, configure](Kolvi::GameObject& object) {
        if (configure)
            configure(object);
        // An object without a script stops here, which is why callers may pass a null setFields
        // along with a null script.
        if (!script)
            return;
        auto* behaviour = object.QueryComponent<UserBehaviour>();
        // The script has to be set before the instance is asked for, as it decides the instance's
        // class. The class's assembly must be loaded by then, or there is no instance to fill.
        behaviour->SetScript(PPtr<UserScript>(*script));
        setFields(*static_cast<sr::Object*>(behaviour->GetInstance()));
    };
}

// One behaviour's script asset and game object, at the identifier given and the three after it.
template <class Behaviour>
void AddDemoBehaviour(PlayerDataDescription& description, int64_t localIdentifier, const char* name,
                      std::function<void(Behaviour&)> setFields)
{
    // With identifier 100 the script asset is 100, the game object 101, its transform 102 and the
    // behaviour 103.
    const DemoScriptHandle script = AddDemoScriptAsset(description, localIdentifier, Behaviour::Class());
    // The cast holds because the instance is made from Behaviour::Class(), the class of the script
    // asset just added.
    AddDemoGameObject(description, localIdentifier + 1, name, script,
                      [setFields](sr::Object& instance) { setFields(static_cast<Behaviour&>(instance)); });
}

sr::Ref<sr::String> DemoText(const char* text)
{
    return sr::String::FromUtf8(text);
}
} // namespace

void AddDemoScriptScene(PlayerDataDescription& description, int64_t firstLocalIdentifier,
                        const DemoMoverFields& fields)
{
    AddDemoBehaviour<KolviDemo::DemoMover>(description, firstLocalIdentifier, kDemoMoverObjectName,
                                           [fields](KolviDemo::DemoMover& mover) {
                                               mover.label = sr::String::FromUtf8(fields.label);
                                               mover.heightPerFrame = fields.heightPerFrame;
                                               mover.framesToMove = fields.framesToMove;
                                           });
}

void AddDemoSpawnerScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, float lifetime)
{
    // Registers the beacon tag as the one user tag; the beacons below are tagged by number with
    // kFirstUserTag and depend on it coming first.
    description.GlobalManager("TagManager").AddConfigureStep([](Object& object) {
        static_cast<TagManager&>(object).RegisterUserTags({kDemoBeaconTag});
    });
    AddDemoBehaviour<KolviDemo::DemoSpawner>(description, firstLocalIdentifier, kDemoSpawnerObjectName,
                                             [lifetime](KolviDemo::DemoSpawner& spawner) {
                                                 spawner.landmarkName = DemoText(kDemoLandmarkName);
                                                 spawner.anchorTag = DemoText(kDemoBeaconTag);
                                                 spawner.bundleFile = DemoText(kDemoPrefabBundleFile);
                                                 spawner.prefabName = DemoText(kDemoPrefabName);
                                                 spawner.lifetime = lifetime;
                                             });
    // The spawner's script, game object, transform and behaviour hold offsets 0 to 3, so the
    // landmark starts at 4 and its transform is 5.
    AddDemoGameObject(description, firstLocalIdentifier + 4, kDemoLandmarkName, nullptr, nullptr);
    int64_t localIdentifier = firstLocalIdentifier + 6;
    for (const char* beacon : kDemoBeaconNames)
    {
        AddDemoGameObject(description, localIdentifier, beacon, nullptr, nullptr, [](Kolvi::GameObject& object) {
            object.SetTag(uint16_t(TagManager::kFirstUserTag));
        });
        // A beacon without a script takes two identifiers: the first is at offsets 6 and 7, the
        // second at 8 and 9.
        localIdentifier += 2;
    }
}

BundleDescription DemoPrefabBundle()
{
    BundleDescription bundle;
    bundle.bundleName = "demo-prefabs";
    // The file name "marker" and the root's name "Marker" differ only in case; the spawner asks
    // for the prefab by kDemoPrefabName.
    bundle.prefabs = {{"assets/prefabs/marker.prefab", kDemoPrefabName}};
    return bundle;
}

void AddDemoLoaderScenes(PlayerDataDescription& description, int64_t firstLocalIdentifier)
{
    description.GlobalManager("BuildSettings").AddConfigureStep([](Object& object) {
        // Appends to the scenes present when the step runs, so earlier entries keep their places.
        static_cast<BuildSettings&>(object).scenes.push_back(kDemoAnnexScenePath);
    });
    AddDemoBehaviour<KolviDemo::DemoSceneLoader>(description, firstLocalIdentifier, kDemoSceneLoaderObjectName,
                                                 [](KolviDemo::DemoSceneLoader& loader) {
                                                     loader.sceneName = DemoText(kDemoAnnexSceneName);
                                                     loader.objectName = DemoText(kDemoAnnexObjectName);
                                                 });
    // Starts at offset 4, right after the four identifiers of the scene loader.
    AddDemoBehaviour<KolviDemo::DemoTextReader>(description, firstLocalIdentifier + 4, kDemoTextReaderObjectName,
                                                [](KolviDemo::DemoTextReader& reader) {
                                                    reader.bundleFile = DemoText(kDemoTextBundleFile);
                                                    reader.assetName = DemoText(kDemoGreetingName);
                                                });
    PlayerDataScene& annex = description.furtherScenes.emplace_back();
    // The annex has its own object list, so its numbering starts at 1 again without clashing with
    // the first scene; the transform follows at 2.
    annex.gameObjects.push_back({1, kDemoAnnexObjectName, {"Transform"}, nullptr});
}

void AddDemoDownloadScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, const std::string& url,
                          int32_t version)
{
    // Uses the same behaviour as the text reader of the loader scene, but sets the address and
    // version and leaves bundleFile untouched.
    AddDemoBehaviour<KolviDemo::DemoTextReader>(description, firstLocalIdentifier, kDemoDownloaderObjectName,
                                                [url, version](KolviDemo::DemoTextReader& reader) {
                                                    reader.bundleUrl = DemoText(url.c_str());
                                                    reader.bundleVersion = version;
                                                    reader.assetName = DemoText(kDemoGreetingName);
                                                });
}

BundleDescription DemoTextBundle()
{
    BundleDescription bundle;
    bundle.bundleName = "demo-texts";
    bundle.texts = {{"assets/texts/greeting.txt", kDemoGreetingText}};
    return bundle;
}

ScopedScriptContentWriting::ScopedScriptContentWriting()
{
    // The order matters: classes and internal calls come first, then the bridges that make script
    // objects, then the manager.
    sr::RegisterAllClasses();
    RegisterAllInternalCalls();
    InstallScriptingTwinBridge();
    // Without it an engine object gets no script twin, and a script field set to one is written null.
    InstallScriptMessageBridge();
    // The manager has to be in its slot before the next statement, which gets it through
    // GetAssemblyManager to load the assemblies.
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    GetAssemblyManager().LoadAssemblies(
        {kEngineScriptAssembly, KolviEngine::UI::kUIAssembly, KolviDemo::kDemoScriptAssembly});
}

ScopedScriptContentWriting::~ScopedScriptContentWriting()
{
    // The manager goes while both bridges are still installed, then the bridges in reverse order
    // of their installation. An empty slot is skipped, and the registered classes and internal
    // calls stay.
    if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(manager);
    UninstallScriptMessageBridge();
    UninstallScriptingTwinBridge();
}
