#pragma once
// Test support of the wheel's scene views in the running engine: materials with a main texture,
// small textures, the two rings with their 24 members each (placed in the reverse of the store's
// orders, so that the first layout swaps), and frames at 60 a second on the effect fixture's clock
// with the wheel's stores fresh before and after.
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/AnimalRingView.h"
#include "Game/Games/AnimalWheel/ColorRingView.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "UI/Testing/TestSprites.h"

namespace AnimalWheel::Testing
{
class WheelSceneTest : public GameCore::EffectTest
{
protected:
    // The platform's assembly too, for the effect pool.
    WheelSceneTest() : WheelSceneTest(&RegisterClasses) {}
    explicit WheelSceneTest(ObjectModelEnvironment::ExtraRegistration registerClasses)
        : EffectTest({GamePlatform::kPlatformAssembly}, registerClasses)
    {
        ReleaseWheelStores();
    }
    ~WheelSceneTest() override
    {
        Tweening::TweenManager::KillAll();
        ReleaseWheelStores();
    }
    // A material of its own shader with a main texture (its name for the log of a failure).
    static sr::Ref<KolviEngine::Material> NewMaterial(const std::string& name)
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText("Shader \"Test/" + name +
                        "\" {\n Properties {\n  _MainTex (\"T\", 2D) = \"white\" { }\n }\n SubShader { Pass { Program "
                        "\"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } }\n}\n");
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        return sr::Ref<KolviEngine::Material>(
            static_cast<KolviEngine::Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }
    static sr::Ref<KolviEngine::Texture> NewTexture() { return KolviEngine::UI::Testing::NewTexture(2, 2); }
    // A child carrying a renderer showing the material.
    sr::Ref<KolviEngine::SpriteRenderer> NewRenderer(KolviEngine::GameObject* parent, KolviEngine::Material* material)
    {
        const sr::Ref<KolviEngine::SpriteRenderer> renderer = Add<KolviEngine::SpriteRenderer>(Child(parent, "Renderer"));
        renderer->set_material(material);
        return renderer;
    }

    // The animal ring: figures with a model and a marker, the rotator, laid out after a frame.
    sr::Ref<Scene::AnimalRing> NewAnimalRing()
    {
        KolviEngine::GameObject* object = NewObject("AnimalRing");
        const auto& order = WheelGameData::Instance().animalOrder;
        for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
        {
            KolviEngine::GameObject* child = Child(object, ("Animal" + std::to_string(i)).c_str());
            Child(child, "Model");
            Child(child, "Marker");
            Add<Scene::WheelAnimal>(child)->kind = order[kSlotCount - 1 - size_t(i)];
        }
        Add<WheelRotator>(object);
        const sr::Ref<Scene::AnimalRing> ring = Add<Scene::AnimalRing>(object);
        RunFrames(1);
        ring->Collect();
        ring->ResetRing();
        return ring;
    }
    // The colour ring: lamps with a renderer each, lit in the materials' colours, laid out after a frame.
    sr::Ref<Scene::ColorRing> NewColourRing(const sr::Vector<sr::Ref<KolviEngine::Material>>& lit, KolviEngine::Material* dark)
    {
        KolviEngine::GameObject* object = NewObject("ColorRing");
        const auto& order = WheelGameData::Instance().colourOrder;
        for (int32_t i = 0; i < int32_t(kSlotCount); ++i)
        {
            KolviEngine::GameObject* child = Child(object, ("Lamp" + std::to_string(i)).c_str());
            NewRenderer(child, dark);
            const sr::Ref<Scene::ColorLamp> lamp = Add<Scene::ColorLamp>(child);
            for (const sr::Ref<KolviEngine::Material>& material : lit)
                lamp->litMaterials->Add(material);
            lamp->darkMaterial = sr::Ref<KolviEngine::Material>(dark);
            lamp->kind = order[kSlotCount - 1 - size_t(i)];
        }
        const sr::Ref<Scene::ColorRing> ring = Add<Scene::ColorRing>(object);
        RunFrames(1);
        ring->Collect();
        ring->ResetLayout();
        return ring;
    }

    GamePlatform::LogRecorder log;
};
} // namespace AnimalWheel::Testing
