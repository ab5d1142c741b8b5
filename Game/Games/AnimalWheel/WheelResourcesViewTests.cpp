// The wheel's resources without the game's bundle: waking, it installs itself as the phases'
// resources and names each scene prefab it could not make; a missing clip, sprite or material is
// one line naming it and nothing plays.
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace AnimalWheel
{
namespace
{
class WheelResourcesViewTest : public GameCore::EffectTest
{
protected:
    GamePlatform::LogRecorder log;
};

TEST_F(WheelResourcesViewTest, WithoutTheBundleEachMissingPrefabClipSpriteAndMaterialIsOneLine)
{
    KolviEngine::GameObject* object = NewObject("resources");
    const sr::Ref<Scene::WheelResources> resources = Add<Scene::WheelResources>(object);
    EXPECT_EQ(Scene::WheelResources::Current(), resources.Get());
    for (const char* prefab : Scene::WheelResources::kScenePrefabs)
        EXPECT_EQ(log.CountContaining(std::string(Scene::WheelResources::kMissingPrefix) + prefab), 1u) << prefab;
    EXPECT_EQ(object->get_transform()->get_childCount(), 0);

    EXPECT_FALSE(Scene::WheelResources::LoadSprite("chip_100"));
    EXPECT_FALSE(Scene::WheelResources::LoadMaterial("lamp_red"));
    EXPECT_FALSE(Scene::WheelResources::LoadClip("tick"));
    PlayWheelEffect("spin");
    Scene::WheelResources::PlayBetSound();
    for (const char* name : {"chip_100", "lamp_red", "tick", "spin", Scene::WheelResources::kBetSound})
        EXPECT_EQ(log.CountContaining(std::string(Scene::WheelResources::kMissingPrefix) + name), 1u) << name;

    KolviEngine::Object::DestroyImmediate(resources.Get());
    EXPECT_EQ(Scene::WheelResources::Current(), nullptr);
}
} // namespace
} // namespace AnimalWheel
