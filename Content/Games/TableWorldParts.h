#pragma once
// Parts the tables drawn as sprites in the world write alike: the orthographic table camera and a
// hidden prefab of one behaviour over one drawn sprite.
#include <string>

#include "Content/Demo/UiSceneWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"

namespace GamesContent
{
inline const std::vector<std::string> kBareObject = {"Transform"};
inline const std::vector<std::string> kDrawnSprite = {"Transform", "SpriteRenderer"};

// "Main Camera" (tagged so) 10 units before the table, clearing to the colour and showing
// `visibleHeight` units; its near plane lies behind its own plane, where the table puts the
// server's points, or they would be clipped.
inline void AddOrthographicTableCamera(UiContent::UiSceneWriter& writer, float visibleHeight, ColorRGBAf background)
{
    constexpr uint32_t kSolidColorClear = 2;
    constexpr uint16_t kMainCameraTag = 5;
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [visibleHeight, background](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(background);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(visibleHeight / 2);
        camera.SetNear(-1);
        camera.SetFar(100);
    });
}

// The prefab `name`, hidden, with the behaviour at its root and the sprite drawn by its child
// "Body" at the order.
template<class Behaviour>
void AddSpritePrefab(UiContent::UiSceneWriter& writer, const std::string& name, const std::string& sprite, int32_t material,
                     int16_t order)
{
    using UiContent::UiWriting;
    writer.AddGameObject(name, "", kBareObject,
                         {UiContent::Behave<Behaviour>(nullptr, [name, sprite](Behaviour&, UiWriting& writing) {
                             UiContent::SetSprites(writing, {{name + "/Body", sprite}});
                         })},
                         UiContent::PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    writer.AddGameObject("Body", name, kDrawnSprite, {}, UiContent::SpritePart(material, order, Vector3f(0, 0, 0)));
}
} // namespace GamesContent
