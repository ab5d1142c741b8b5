#pragma once
// The fishing table's scene in the running engine at 60 frames a second: a 1400 x 900 screen (one
// pixel a server unit), an orthographic table camera at 100 pixels a unit, a background with its
// fish root, the event bus, and fish prefabs in the game's bundle. The bundle is made in
// memory and handed to the bundle loader as loaded, so the prefab factory finds the prefabs through
// the resource loader as the table does.
#include <string>

#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Bundles/Testing/InMemoryGameBundle.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace Fishing::Testing
{
inline int32_t TableScreenWidth() { return 1400; }
inline int32_t TableScreenHeight() { return 900; }

template<class Variant>
class FishSceneTest : public GameCore::EffectTest
{
protected:
    using FishType = FishClassOf<Variant>;
    using CannonType = CannonClassOf<Variant>;
    using BulletType = BulletClassOf<Variant>;
    using Manager = FishManager<Variant>;
    static constexpr int32_t kGame = 109;
    static constexpr float kPixelsPerUnit = 100;

    FishSceneTest() : EffectTest({}, &RegisterTableClasses)
    {
        // Prefabs are cloned, and fish destroyed, by the engine's sides of the calls.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &TableScreenWidth);
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", &TableScreenHeight);
        GetCameraManager().SetDisplaySize(Vector2f(1400.0f, 900.0f));
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);

        KolviEngine::GameObject* cameraObject = NewObject("table camera");
        cameraObject->get_transform()->set_position({0, 0, -10});
        view = NewObject("table view")->template AddComponent<TableViewClassOf<Variant>>();
        view->tableCamera = cameraObject->AddComponent<KolviEngine::Camera>();
        EngineOf<::Camera>(view->tableCamera.Get()).SetOrthographic(true);
        view->tableCamera->set_orthographicSize(900 / kPixelsPerUnit / 2);
        FishTableViewOf<Variant>::Current = view.Get();
        // The table's background, its fish root beside it; current at once, not from its start.
        FishBackgroundOf<Variant>::SceneIndex = -1;
        background = NewObject("background")->template AddComponent<BackgroundClassOf<Variant>>();
        background->fishRoot = NewObject("fish root")->get_transform();
        background->effectsRoot = NewObject("effects")->get_transform();
        background->backgroundParent = background->get_transform();
        FishBackgroundOf<Variant>::Current = background.Get();

        bundle.Install(NewObject(GameCore::BundleLoader::kObjectName), kGame);
    }
    ~FishSceneTest() override
    {
        Manager::Instance().Release();
        Manager::Instance().lockEnabled = false;
        Manager::Instance().burstCentre = nullptr;
        Manager::SetSpeedTable({});
        Tweening::TweenManager::KillAll();
        GameCore::Testing::InMemoryGameBundle::Uninstall();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        FishTableViewOf<Variant>::Current = nullptr;
        CannonSeatOf<Variant>::Current = nullptr;
        FishBackgroundOf<Variant>::Current = nullptr;
        FishBackgroundOf<Variant>::SceneIndex = -1;
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    static void RegisterTableClasses(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AssetBundle::RegisterClass(registry);
    }
    // A fish prefab "fish<kind>" in the bundle: a body with a sprite renderer, centre and front
    // markers, and the slots 1 to `slots`. Kept inactive, as prefabs are.
    sr::Ref<KolviEngine::GameObject> AddFishPrefab(int32_t kind, int32_t slots = 0, int32_t catchEffect = 0)
    {
        const std::string name = FishType::kPrefabPrefix + std::to_string(kind);
        KolviEngine::GameObject* prefab = NewObject(name.c_str());
        prefab->SetActive(false);
        NewObject(FishType::kBodyName, prefab)->template AddComponent<KolviEngine::SpriteRenderer>();
        NewObject(FishType::kCentreMarker, prefab);
        NewObject(FishType::kFrontMarker, prefab)->get_transform()->set_localPosition({1, 0, 0});
        for (int32_t slot = 1; slot <= slots; ++slot)
            NewObject((FishType::kSlotPrefix + std::to_string(slot)).c_str(), prefab)
                ->get_transform()
                ->set_localPosition({float(slot), 0, 0});
        prefab->template AddComponent<FishType>()->catchEffect = catchEffect;
        return bundle.AddPrefab(prefab);
    }
    // The scene prefabs "scene1" to "scene<count>", each with a wipe child the sweep shows.
    void AddScenes(int32_t count)
    {
        for (int32_t n = 1; n <= count; ++n)
        {
            const std::string name = FishBackgroundOf<Variant>::kScenePrefix + std::to_string(n);
            KolviEngine::GameObject* scene = this->NewObject(name.c_str());
            scene->SetActive(false);
            KolviEngine::GameObject* wipe = this->NewObject(FishBackgroundOf<Variant>::kWipeChild, scene);
            wipe->SetActive(false);
            this->template Add<KolviEngine::SpriteRenderer>(scene)->set_material(BlinkLevelMaterial().Get());
            this->template Add<GameCore::BlinkEffect>(scene)->target = wipe->get_transform();
            this->bundle.Add("assets/prefabs/" + name + ".prefab", scene->GetInstanceID());
        }
    }
    // A cannon prefab "cannon<kind>" with its muzzle half a unit in front and its animated gun.
    sr::Ref<KolviEngine::GameObject> AddCannonPrefab(int32_t kind)
    {
        KolviEngine::GameObject* prefab = NewObject((CannonType::kPrefabPrefix + std::to_string(kind)).c_str());
        prefab->SetActive(false);
        KolviEngine::GameObject* muzzle = NewObject("Muzzle", prefab);
        muzzle->get_transform()->set_localPosition({0, 0.5f, 0});
        NewObject(CannonType::kAnimatorChild, prefab);
        prefab->template AddComponent<CannonType>()->muzzle = muzzle->get_transform();
        return bundle.AddPrefab(prefab);
    }
    // The bullet prefabs "bullet<kind>" of every kind a cannon fires, and kind 0.
    void AddBulletPrefabs()
    {
        for (const int32_t kind : {0, 1, 3, 5, 7})
        {
            KolviEngine::GameObject* prefab = NewObject((BulletType::kPrefabPrefix + std::to_string(kind)).c_str());
            prefab->SetActive(false);
            prefab->template AddComponent<BulletType>();
            bundle.AddPrefab(prefab);
        }
    }
    // A seat of the server chair at the view chair, its mount at the world point, showing coins.
    sr::Ref<SeatClassOf<Variant>> AddSeat(int32_t chair, int32_t viewChair, const KolviEngine::Vector3& mount, int64_t coins)
    {
        KolviEngine::GameObject* object = NewObject(("seat" + std::to_string(viewChair)).c_str());
        const sr::Ref<SeatClassOf<Variant>> seat = object->template AddComponent<SeatClassOf<Variant>>();
        KolviEngine::GameObject* mountObject = NewObject("mount", object);
        mountObject->get_transform()->set_position(mount);
        seat->CannonMount = mountObject->get_transform();
        seat->CoinsLabel = NewObject("coins", object)->template AddComponent<KolviEngine::UI::Text>();
        // The lock indicator with its preview holder and the own-seat mark, hidden.
        KolviEngine::GameObject* indicator = NewObject(SeatClassOf<Variant>::kLockIndicatorName, object);
        NewObject(SeatClassOf<Variant>::kPreviewHolderName, indicator);
        indicator->SetActive(false);
        NewObject(SeatClassOf<Variant>::kOwnSeatMarkName, object)->SetActive(false);
        seat->Chair = chair;
        seat->SetCoins(coins);
        view->seats[size_t(viewChair)] = seat;
        return seat;
    }
    // The bullets flying under the effects layer.
    std::vector<BulletType*> Bullets()
    {
        std::vector<BulletType*> bullets;
        const sr::Ref<KolviEngine::Transform> layer = background->effectsRoot;
        for (int32_t i = 0; i < layer->get_childCount(); ++i)
            if (const sr::Ref<BulletType> bullet = layer->GetChild(i)->template GetComponent<BulletType>(); bullet && bullet->flying)
                bullets.push_back(bullet.Get());
        return bullets;
    }
    static FishSpawnRecord Record(int32_t id, int32_t kind, std::initializer_list<int32_t> subKinds = {})
    {
        FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        size_t i = 0;
        for (const int32_t subKind : subKinds)
            record.SubKinds[i++] = subKind;
        const float points[3][2] = {{100, 450}, {700, 300}, {1300, 450}};
        for (size_t p = 0; p < 3; ++p)
            record.Points[p] = {points[p][0], points[p][1]};
        return record;
    }
    // The world point of a server point on this screen, at the depth.
    static KolviEngine::Vector3 WorldOf(float x, float y, float z = 0)
    {
        return {(x - 700) / kPixelsPerUnit, (450 - y) / kPixelsPerUnit, z};
    }
    // The body sprite's colour as the renderer holds it.
    ColorRGBAf BodyColour(FishType& fish) { return EngineOf<::SpriteRenderer>(fish.body->template GetComponent<KolviEngine::SpriteRenderer>().Get()).GetColor(); }

    const sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<TableViewClassOf<Variant>> view;
    sr::Ref<BackgroundClassOf<Variant>> background;
    GameCore::Testing::InMemoryGameBundle bundle;
    GamePlatform::LogRecorder log;
};
} // namespace Fishing::Testing
