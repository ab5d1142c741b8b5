#pragma once
// The third fishing table's scene in the running engine at 60 frames a second: a 1400 x 900
// screen, an orthographic panel camera at 100 pixels a unit, the stage with its fish and effect
// layers, and prefabs in the game's bundle, made in memory and handed to the bundle loader as
// loaded, so the fish are made through the resource loader as the table makes them.
#include <string>

#include "Game/Core/Bundles/Testing/InMemoryGameBundle.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "UI/Testing/TestSprites.h"

namespace FishingThird::Testing
{
inline int32_t ThirdTableScreenWidth() { return 1400; }
inline int32_t ThirdTableScreenHeight() { return 900; }

inline void ExpectNearPoint(const KolviEngine::Vector3& actual, const KolviEngine::Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ThirdFishSceneTest : public GameCore::EffectTest
{
protected:
    static constexpr int32_t kGame = 111;
    static constexpr float kPixelsPerUnit = 100;

    // `registerClasses` calls `RegisterTableClasses` first.
    explicit ThirdFishSceneTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterTableClasses)
        : EffectTest({}, registerClasses)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &ThirdTableScreenWidth);
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", &ThirdTableScreenHeight);
        GetCameraManager().SetDisplaySize(Vector2f(1400.0f, 900.0f));
        // A table scene applied by an earlier test (the controller's) leaves the process its index.
        FishStage::CurrentScene = -1;

        panel = AddIdle<FishTablePanel>("table panel");
        KolviEngine::GameObject* cameraObject = NewObject("panel camera");
        cameraObject->get_transform()->set_position({0, 0, -10});
        panel->Camera = cameraObject->AddComponent<KolviEngine::Camera>();
        EngineOf<::Camera>(panel->Camera.Get()).SetOrthographic(true);
        panel->Camera->set_orthographicSize(900 / kPixelsPerUnit / 2);
        FishTablePanel::Instance = panel.Get();

        stage = NewObject("stage")->AddComponent<FishStage>();
        stage->fishLayer = NewObject("fish layer")->get_transform();
        stage->effectLayer = NewObject("effect layer")->get_transform();
        FishStage::Instance = stage.Get();

        bundle.Install(NewObject(GameCore::BundleLoader::kObjectName), kGame);
    }
    ~ThirdFishSceneTest() override
    {
        FishManager::Instance().ClearAll();
        FishManager::Instance().lockEnabled = false;
        FishManager::Instance().bombPosition = {};
        FishGameData::get_Instance().ResetPlay();
        FishGameData::get_Instance().HalfChairCount = 0;
        FishManager::SpeedTable = {};
        Tweening::TweenManager::KillAll();
        GameCore::Testing::InMemoryGameBundle::Uninstall();
        FishTablePanel::Instance = nullptr;
        FishStage::Instance = nullptr;
        FishStage::CurrentScene = -1;
        FishTableView::Instance = nullptr;
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
    }

    static void RegisterTableClasses(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AssetBundle::RegisterClass(registry);
    }
    // A table behaviour on an inactive object: no wake, start or frames of its own, the test calls
    // its steps (and sets the instance) itself.
    template<class T>
    sr::Ref<T> AddIdle(const char* name)
    {
        KolviEngine::GameObject* object = NewObject(name);
        object->SetActive(false);
        return object->AddComponent<T>();
    }
    // A fish prefab "fish<kind>": a body with a sprite renderer, the aim point and the heading
    // marker one unit ahead, and the anchors 1 to `anchors`. Kept inactive, as prefabs are.
    sr::Ref<KolviEngine::GameObject> AddFishPrefab(int32_t kind, int32_t anchors = 0, int32_t effectKind = 0)
    {
        const std::string name = Fish::kPrefabPrefix + std::to_string(kind);
        KolviEngine::GameObject* prefab = NewObject(name.c_str());
        prefab->SetActive(false);
        NewObject(Fish::kBodyName, prefab)->AddComponent<KolviEngine::SpriteRenderer>();
        NewObject(Fish::kAimPointName, prefab);
        NewObject(Fish::kMarkerName, prefab)->get_transform()->set_localPosition({1, 0, 0});
        for (int32_t anchor = 1; anchor <= anchors; ++anchor)
            NewObject((Fish::kAnchorPrefix + std::to_string(anchor)).c_str(), prefab)
                ->get_transform()
                ->set_localPosition({float(anchor), 0, 0});
        prefab->AddComponent<Fish>()->effectKind = effectKind;
        return bundle.AddPrefab(prefab);
    }
    // The bullet prefabs "bullet<kind>" of the four kinds a cannon fires.
    void AddBulletPrefabs()
    {
        for (const int32_t kind : {1, 3, 5, 7})
        {
            KolviEngine::GameObject* prefab = NewObject((Bullet::kPrefabPrefix + std::to_string(kind)).c_str());
            prefab->SetActive(false);
            prefab->AddComponent<Bullet>();
            bundle.AddPrefab(prefab);
        }
    }
    // A seat view of the server chair at the world point with a bare cannon (its muzzle on it).
    sr::Ref<FishSeatView> AddSeat(int32_t chair, const KolviEngine::Vector3& at, int32_t viewIndex = -1)
    {
        KolviEngine::GameObject* object = NewObject(("seat" + std::to_string(chair)).c_str());
        object->get_transform()->set_position(at);
        const sr::Ref<FishSeatView> seat = object->AddComponent<FishSeatView>();
        seat->chair = chair;
        KolviEngine::GameObject* cannonObject = NewObject("cannon", object);
        const sr::Ref<Cannon> cannon = cannonObject->AddComponent<Cannon>();
        cannon->seat = seat;
        cannon->muzzle = cannonObject->get_transform();
        seat->cannon = cannon;
        (*panel->SeatViews)[viewIndex < 0 ? chair : viewIndex] = seat;
        return seat;
    }
    // The body sprite: width and height in pixels at 100 a unit.
    void SetBodySprite(Fish& fish, int32_t width, int32_t height)
    {
        const sr::Ref<KolviEngine::Sprite> sprite = KolviEngine::UI::Testing::NewSprite(width, height, 100);
        EngineOf<::SpriteRenderer>(fish.body->GetComponent<KolviEngine::SpriteRenderer>().Get())
            .SetSprite(PPtr<::Sprite>(sprite->GetInstanceID()));
    }
    // The world point of a screen pixel on this table.
    static KolviEngine::Vector3 WorldOfPixel(float x, float y, float z = 0)
    {
        return {(x - 700) / kPixelsPerUnit, (y - 450) / kPixelsPerUnit, z};
    }
    // The bullets flying under the effect layer.
    std::vector<Bullet*> Bullets()
    {
        std::vector<Bullet*> bullets;
        const sr::Ref<KolviEngine::Transform> layer = stage->effectLayer;
        for (int32_t i = 0; i < layer->get_childCount(); ++i)
            if (const sr::Ref<Bullet> bullet = layer->GetChild(i)->GetComponent<Bullet>(); bullet && bullet->alive)
                bullets.push_back(bullet.Get());
        return bullets;
    }
    static FishSpawnRecord Spawn(int32_t id, int32_t kind, std::initializer_list<int32_t> subKinds = {})
    {
        FishSpawnRecord record{};
        record.FishId = id;
        record.Kind = kind;
        size_t i = 0;
        for (const int32_t subKind : subKinds)
            record.SubKinds[i++] = subKind;
        return record;
    }
    ColorRGBAf BodyColour(Fish& fish)
    {
        return EngineOf<::SpriteRenderer>(fish.body->GetComponent<KolviEngine::SpriteRenderer>().Get()).GetColor();
    }

    sr::Ref<FishTablePanel> panel;
    sr::Ref<FishStage> stage;
    GameCore::Testing::InMemoryGameBundle bundle;
    GamePlatform::LogRecorder log;
};
} // namespace FishingThird::Testing
