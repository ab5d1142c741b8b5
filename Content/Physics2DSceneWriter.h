#pragma once
// 2D physics scenes of a player data description: the square and disc sprites their bodies are
// drawn with, and sprite bodies (a transform, a sprite renderer in the built-in sprite material, a
// box or circle collider filling the sprite and, for a moving body, a rigidbody), each placed by
// its transform's position, turn and scale.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"

class Sprite;

// One world unit a side: the texture's side in pixels is its pixels per unit.
inline constexpr int32_t kPhysics2DSpriteSide = 64;

// Known once the level has loaded.
struct Physics2DSprites
{
    Sprite* square = nullptr;
    Sprite* disc = nullptr;
};

// Adds to the first scene two white textures (a full square and a disc on clear pixels) and a
// sprite of each, at the identifier given and the three after it, filling the record as they load.
void AddPhysics2DSprites(PlayerDataDescription& description, int64_t firstLocalIdentifier,
                         const std::shared_ptr<Physics2DSprites>& sprites);

enum class Physics2DBodyShape
{
    kBox,
    kCircle,
};

struct Physics2DSpriteBody
{
    int64_t localIdentifier = 0;
    std::string name;
    Physics2DBodyShape shape = Physics2DBodyShape::kBox;
    // A static body has no rigidbody.
    bool moving = false;
    Vector2f position;
    // About the z axis, in degrees.
    float angle = 0.0f;
    // The transform's scale: the sprite and its collider are one unit across.
    Vector2f size = Vector2f(1.0f, 1.0f);
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Components after the body's own (its transform, renderer, rigidbody and collider).
    std::vector<std::string> extraComponents;
    // Runs after the body is set up, with the file's other configure steps.
    std::function<void(Kolvi::GameObject&)> configure;
};

// The body's game object; its components follow its identifier. The built-in sprite material is
// referred to through the description's file objects.
PlayerDataGameObject Physics2DSpriteBodyGameObject(PlayerDataDescription& description, Physics2DSpriteBody body,
                                                   const std::shared_ptr<Physics2DSprites>& sprites);
