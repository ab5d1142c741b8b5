#pragma once
// The script class whose behaviours the serialized-file target reads, and the seed files of
// such behaviours that the content writer writes. A behaviour of this class holds a field of
// every shape the script field transfer reads: numbers, a string, byte and string arrays, a list
// of structures, an array of objects, a nested object and a reference. Included by one source of
// each program (the class's reflection lives here).
#include <cstdint>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace ScriptFieldsFuzz
{
using sr::Array;
using sr::Ref;
using sr::String;

constexpr const char* kFuzzScriptAssembly = "ScriptFieldsFuzz.dll";

struct FuzzCard
{
    KV_VALUE_TYPE(FuzzCard)
    int32_t rank = 0;
    float weight = 0;
};

class FuzzItem : public sr::Object
{
    KV_CLASS(FuzzItem, sr::Object)
public:
    int32_t count = 0;
    Ref<String> label;
};

class FuzzScript : public KolviEngine::UserBehaviour
{
    KV_CLASS(FuzzScript, KolviEngine::UserBehaviour)
public:
    bool flag = false;
    int16_t small = 0;
    int32_t count = 0;
    double ratio = 0;
    Ref<String> title;
    Ref<Array<uint8_t>> bytes;
    Ref<Array<Ref<String>>> names;
    Ref<sr::List<FuzzCard>> cards;
    Ref<Array<Ref<FuzzItem>>> items;
    Ref<FuzzItem> nested;
    Ref<KolviEngine::GameObject> target;
};

KV_STRUCT(FuzzCard, "Fuzz", "FuzzCard", kFuzzScriptAssembly)
{
    KV_F(rank);
    KV_F(weight);
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(FuzzItem, "Fuzz", "FuzzItem", kFuzzScriptAssembly)
{
    KV_F(count);
    KV_F(label);
    b.Flags(sr::kTypeSerializable);
}
KV_REFLECT(FuzzScript, "Fuzz", "FuzzScript", kFuzzScriptAssembly)
{
    KV_F(flag);
    KV_F(small);
    KV_F(count);
    KV_F(ratio);
    KV_F(title);
    KV_F(bytes);
    KV_F(names);
    KV_F(cards);
    KV_F(items);
    KV_F(nested);
    KV_F(target);
}

// The fuzz environment with the scripting side: the twin bridge and an assembly manager that has
// loaded the engine's assembly and this one.
inline void EnsureScriptFieldsFuzzEnvironment()
{
    static const bool ready = [] {
        EnsureFuzzEnvironment();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        if (!FindAssemblyManager())
            SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kFuzzScriptAssembly});
        return true;
    }();
    (void)ready;
}

// A behaviour of the fuzz class on a game object, every field filled, with a reference to
// another game object: as files of both byte orders, with and without type trees.
inline std::vector<std::vector<uint8_t>> WriteScriptFieldsSeeds()
{
    EnsureScriptFieldsFuzzEnvironment();
    Kolvi::GameObject& table = CreateGameObject("Table", {"Transform"});
    Kolvi::GameObject& owner = CreateGameObject("Dealer", {"Transform"});
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetClass(&FuzzScript::Class());
    owner.AddComponentInternal(&behaviour);
    auto& script = *static_cast<FuzzScript*>(behaviour.GetInstance());
    script.flag = true;
    script.small = -7;
    script.count = 40;
    script.ratio = 0.125;
    script.title = String::New(u"seed");
    script.bytes = Array<uint8_t>::New(5);
    script.names = Array<Ref<String>>::New(2);
    (*script.names)[0] = String::New(u"first");
    script.cards = sr::New<sr::List<FuzzCard>>();
    script.cards->Add(FuzzCard{3, 0.5f});
    script.cards->Add(FuzzCard{9, 1.5f});
    script.items = Array<Ref<FuzzItem>>::New(2);
    script.nested = sr::New<FuzzItem>();
    script.nested->label = String::New(u"inner");
    script.target = static_cast<KolviEngine::GameObject*>(ToScriptObject(&table));

    std::vector<std::vector<uint8_t>> files;
    for (const bool bigEndian : {false, true})
        for (const bool typeTrees : {true, false})
        {
            SerializedFileLayout layout;
            layout.bigEndian = bigEndian;
            layout.typeTrees = typeTrees;
            files.push_back(BuildFileOfLiveObjects(layout, {{1, &table},
                                                            {2, table.QueryTransform()},
                                                            {3, &owner},
                                                            {4, owner.QueryTransform()},
                                                            {5, &behaviour}}));
        }
    DestroyGameObjectHierarchy(owner);
    DestroyGameObjectHierarchy(table);
    return files;
}
} // namespace ScriptFieldsFuzz
