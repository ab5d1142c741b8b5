/*
 * Sets up the shared object pool and the chip pool before a test's body and takes both away after
 * it. The constructor fetches the two singletons, builds a prefab and a mesh holder for each chip
 * id, and registers them together. Derived tests then use the public members directly, while the
 * helpers build child objects, count spawned chips and turn labels into text that can be compared.
 * The singletons are shared by the whole process, so the destructor has to clear them for the next
 * test.
 */
#pragma once
// A test fixture with the chip pool set up: a chip prefab with body and label, and one mesh per
// chip id, for the tests of chips, columns, the rack and the seat stands.
#include <gtest/gtest.h>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"

namespace Roulette::Testing
{
class ChipPoolTest : public GameCore::EffectTest
{
public:
    // The platform's assembly too, for the object pool.
    ChipPoolTest() : EffectTest({GamePlatform::kPlatformAssembly}, &RegisterWithText)
    {
        // Copying a prefab goes through this engine call, so it is registered before anything can
        // spawn a chip.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
        chipPool = GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
        prefab = MakeChipPrefab();
        sr::Map<int32_t, sr::Ref<KolviEngine::GameObject>> idPrefabs;
        for (int32_t id = 1; id <= 5; ++id)
        {
            KolviEngine::GameObject* holder = NewObject(("ChipMesh" + std::to_string(id)).c_str());
            const sr::Ref<KolviEngine::Mesh> mesh = KolviEngine::Mesh::Create();
            Child(holder, "Mesh")->AddComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
            // Each id has a mesh of its own, kept here so that a test can tell by pointer which id
            // a chip is showing.
            meshes[id] = mesh;
            idPrefabs[id] = sr::Ref<KolviEngine::GameObject>(holder);
        }
        chipPool->Register(prefab, idPrefabs);
    }
    ~ChipPoolTest() override
    {
        // Tweens go first, as one left running could still move chips after their pool is gone.
        // This body runs before the base's destructor, so the base's set-up still stands here.
        Tweening::TweenManager::KillAll();
        GamePlatform::BehaviourSingleton<ChipPool>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
    }
    // Chip labels are text meshes.
    static void RegisterWithText(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    KolviEngine::GameObject* Child(KolviEngine::GameObject* parent, const char* name)
    {
        KolviEngine::GameObject* child = NewObject(name);
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        return child;
    }
    KolviEngine::GameObject* MakeChipPrefab()
    {
        KolviEngine::GameObject* chip = NewObject("ChipPrefab");
        // The child names come from Chip's own constants, so renaming one there keeps the prefab
        // in step.
        KolviEngine::GameObject* body = Child(chip, Chip::kBodyName);
        body->AddComponent<KolviEngine::MeshFilter>();
        body->AddComponent<KolviEngine::MeshRenderer>();
        KolviEngine::GameObject* label = Child(chip, Chip::kLabelName);
        label->AddComponent<KolviEngine::MeshRenderer>();
        label->AddComponent<KolviEngine::TextMesh>();
        return chip;
    }
    size_t SpawnedChips() const
    {
        // The lookup may give no value, and that counts as zero chips.
        return pool->SpawnedFrom(prefab->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}).size();
    }
    static std::u16string Label(int64_t amount) { return GamePlatform::PlatformUtil::FormatChipValue(amount, 100); }
    static std::u16string TextOf(const sr::Ref<KolviEngine::TextMesh>& label)
    {
        // A missing label reads as "(none)", so a comparison fails with a clear text instead of
        // following a null reference.
        return label ? std::u16string(label->get_text()->View()) : u"(none)";
    }

    sr::Ref<GamePlatform::SpawnPool> pool;
    sr::Ref<ChipPool> chipPool;
    KolviEngine::GameObject* prefab = nullptr;
    sr::Map<int32_t, sr::Ref<KolviEngine::Mesh>> meshes;
};
} // namespace Roulette::Testing
