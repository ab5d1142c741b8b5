#pragma once
// Test support of the wheel's views that fetch sprites by name: the wheel scene fixture with the
// game's bundle made in memory and handed to the bundle loader as loaded, so that the views'
// product path (`WheelResources::LoadSprite` through the resource loader) finds the sprites a test
// puts in it, each of its own pixel size.
#include <algorithm>
#include <cctype>
#include <string>

#include "Game/Core/Bundles/Testing/InMemoryGameBundle.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"

namespace AnimalWheel::Testing
{
class WheelBundleTest : public WheelSceneTest
{
protected:
    static constexpr int32_t kWheelGame = 105;

    WheelBundleTest() : WheelSceneTest(&RegisterBundleClasses)
    {
        bundle.Install(NewObject(GameCore::BundleLoader::kObjectName), kWheelGame);
    }
    ~WheelBundleTest() override
    {
        GameCore::Testing::InMemoryGameBundle::Uninstall();
    }
    static void RegisterBundleClasses(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AssetBundle::RegisterClass(registry);
    }
    // A sprite "<name>" in the bundle, `width` x `height` pixels at 100 pixels a unit.
    sr::Ref<KolviEngine::Sprite> AddSprite(const std::string& name, int32_t width = 20, int32_t height = 20)
    {
        const sr::Ref<KolviEngine::Sprite> sprite = KolviEngine::UI::Testing::NewSprite(width, height, 100);
        // Bundles keep their paths in lower case, as the content writer stores them.
        std::string path = "assets/sprites/" + name + ".png";
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        bundle.Add(path, sprite->GetInstanceID());
        return sprite;
    }

    GameCore::Testing::InMemoryGameBundle bundle;
};
} // namespace AnimalWheel::Testing
