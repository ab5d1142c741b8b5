/*
 * Builds the table in the fixture's constructor, so a test body starts with the views in place and
 * one frame run. The engine calls and the pool host come first, then the materials and textures,
 * since the rings and spotlights made after them are given these. The members keep references to
 * the views for the tests to drive, and the destructor takes the pool host out again.
 */
#pragma once
// Test support of the wheel table's scene in the running engine: the bet views with the two rings,
// the pointer, the camera rig on its pivot, the light chaser over one group of two spotlights, the
// fireworks over the effect pool, and the recording views for what the scene does not show.
#include "Game/Games/AnimalWheel/CameraRigView.h"
#include "Game/Games/AnimalWheel/PointerView.h"
#include "Game/Games/AnimalWheel/SpotlightViews.h"
#include "Game/Games/AnimalWheel/Testing/BetViewsSupport.h"
#include "Game/Games/AnimalWheel/WinFireworksView.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace AnimalWheel::Testing
{
class WheelTableSceneTest : public BetViewsTest
{
protected:
    WheelTableSceneTest()
    {
        InstallFrameCalls(kFrameSeconds);
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // The pool host is an object of this scene put in a singleton that outlives the test,
        // hence the matching Install(nullptr) in the destructor.
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(Add<GamePlatform::PoolHost>(NewObject("Pools")));
        for (int32_t colour = 1; colour <= 3; ++colour)
        {
            lit.push_back(NewMaterial("Lit"));
            textures.push_back(NewTexture());
        }
        dark = NewMaterial("Dark");
        animals = NewAnimalRing();
        lamps = NewColourRing(lit, dark.Get());

        KolviEngine::GameObject* pointerObject = NewObject("WheelPointer");
        // The model child is made under the path the pointer class names, before the component is
        // added.
        Child(pointerObject, Scene::WheelPointer::kModelPath);
        pointer = Add<Scene::WheelPointer>(pointerObject);
        rig = Add<Scene::WheelCameraRig>(Child(NewObject("Pivot"), "Rig"));

        KolviEngine::GameObject* chaserObject = NewObject("LightChaser");
        KolviEngine::GameObject* group = Child(chaserObject, "Group");
        Add<Scene::SpotlightGroup>(group);
        for (int32_t i = 0; i < 2; ++i)
        {
            KolviEngine::GameObject* light = Child(group, "Spot");
            // Each spotlight gets a material of its own, so a change to one light's material
            // leaves the other alone; the three textures are shared.
            NewRenderer(light, NewMaterial("Spot").Get());
            const sr::Ref<Scene::WheelSpotlight> spot = Add<Scene::WheelSpotlight>(light);
            for (const sr::Ref<KolviEngine::Texture>& texture : textures)
            {
                spot->spotTextures->Add(texture);
                spot->lastSpotTextures->Add(texture);
            }
        }
        chaser = Add<Scene::LightChaser>(chaserObject);
        fireworks = Add<Scene::WinFireworks>(NewObject("WinFireworks"));
        fireworks->sparkPrefab = sr::Ref<KolviEngine::GameObject>(NewObject("Spark"));
        // The rings had frames while they were built; this gives the pointer, rig, chaser and
        // fireworks theirs.
        RunFrames(1);
    }
    // Runs before the base fixtures' destructors, so the singleton is emptied ahead of their
    // clean-up.
    ~WheelTableSceneTest() override { GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr); }

    sr::Vector<sr::Ref<KolviEngine::Material>> lit;
    sr::Vector<sr::Ref<KolviEngine::Texture>> textures;
    sr::Ref<KolviEngine::Material> dark;
    sr::Ref<Scene::AnimalRing> animals;
    sr::Ref<Scene::ColorRing> lamps;
    sr::Ref<Scene::WheelPointer> pointer;
    sr::Ref<Scene::WheelCameraRig> rig;
    sr::Ref<Scene::LightChaser> chaser;
    sr::Ref<Scene::WinFireworks> fireworks;
};
} // namespace AnimalWheel::Testing
