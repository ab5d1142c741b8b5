/*
 * Describes the textures, sprites and bodies of a 2D physics scene as entries whose configure
 * steps do the work later. The texture step hands its texture to the sprite step through a shared
 * pointer, and the sprite step records its sprite in the shared Physics2DSprites. Body steps read
 * that record, so the sprite steps have to run before them.
 */
#include "Content/Physics2DSceneWriter.h"

#include <vector>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// White pixels, clear outside the inscribed disc when asked (the sprite shader blends by alpha).
std::vector<ColorRGBA32> WhitePixels(bool disc)
{
    constexpr float kHalf = 0.5f * float(kPhysics2DSpriteSide);
    std::vector<ColorRGBA32> pixels(size_t(kPhysics2DSpriteSide) * kPhysics2DSpriteSide);
    for (int32_t y = 0; y < kPhysics2DSpriteSide; ++y)
        for (int32_t x = 0; x < kPhysics2DSpriteSide; ++x)
        {
            // Measured from the pixel's centre, which keeps the disc symmetric: with a side of 64,
            // x = 0 gives -31.5 and x = 63 gives 31.5. The corner pixel is then at 1984.5 squared,
            // beyond 1024, and clear.
            const float dx = float(x) + 0.5f - kHalf;
            const float dy = float(y) + 0.5f - kHalf;
            const bool inside = !disc || dx * dx + dy * dy <= kHalf * kHalf;
            pixels[size_t(y) * kPhysics2DSpriteSide + x] = ColorRGBA32(255, 255, 255, inside ? 255 : 0);
        }
    return pixels;
}

void AddWhiteSprite(PlayerDataDescription& description, int64_t textureIdentifier, bool disc,
                    const std::shared_ptr<Physics2DSprites>& sprites)
{
    // Both steps outlive this call, so they share a heap slot for the pointer. It is null until
    // the texture step has run, which is why the texture is added ahead of its sprite.
    auto texture = std::make_shared<Texture2D*>(nullptr);
    description.levelObjects.push_back({"Texture2D", textureIdentifier, [texture, disc](Object& object) {
                                            Texture2D& made = static_cast<Texture2D&>(object);
                                            made.InitTexture(kPhysics2DSpriteSide, kPhysics2DSpriteSide,
                                                             kTexFormatRGBA32, 0);
                                            const std::vector<ColorRGBA32> pixels = WhitePixels(disc);
                                            made.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
                                            *texture = &made;
                                        }});
    description.levelObjects.push_back(
        {"Sprite", textureIdentifier + 1, [texture, disc, sprites](Object& object) {
             Sprite& sprite = static_cast<Sprite&>(object);
             // The pivot is the centre and the pixels per unit equal the side, so the sprite spans
             // -0.5 to 0.5 on both axes, which the collider sizes below rely on.
             sprite.Initialize(*texture, Rectf(0, 0, kPhysics2DSpriteSide, kPhysics2DSpriteSide), Vector2f(0.5f, 0.5f),
                               0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, float(kPhysics2DSpriteSide));
             (disc ? sprites->disc : sprites->square) = &sprite;
         }});
}
} // namespace

void AddPhysics2DSprites(PlayerDataDescription& description, int64_t firstLocalIdentifier,
                         const std::shared_ptr<Physics2DSprites>& sprites)
{
    AddWhiteSprite(description, firstLocalIdentifier, false, sprites);
    // Each call uses two identifiers, the texture's and the next for its sprite: starting from 10,
    // the square takes 10 and 11, the disc 12 and 13.
    AddWhiteSprite(description, firstLocalIdentifier + 2, true, sprites);
}

PlayerDataGameObject Physics2DSpriteBodyGameObject(PlayerDataDescription& description, Physics2DSpriteBody body,
                                                   const std::shared_ptr<Physics2DSprites>& sprites)
{
    // Resolved here because the description is at hand now; the configure step keeps only the
    // resulting number.
    const int32_t material = description.ReferToObjectInFile(
        BuiltinResources::kResourcePath, GetListedResourceIdentifier(kClassID_Material, "Sprites-Default.mat"));
    PlayerDataGameObject object;
    object.localIdentifier = body.localIdentifier;
    object.name = body.name;
    object.componentClassNames = {"Transform", "SpriteRenderer"};
    // The rigidbody before the collider, so the collider's fixtures go on its body when they load.
    if (body.moving)
        object.componentClassNames.push_back("Rigidbody2D");
    // Worked out before body is moved into the step below, and used both for the component's name
    // and for the set-up, so the two agree on the collider's class.
    const bool circle = body.shape == Physics2DBodyShape::kCircle;
    object.componentClassNames.push_back(circle ? "CircleCollider2D" : "BoxCollider2D");
    object.componentClassNames.insert(object.componentClassNames.end(), body.extraComponents.begin(),
                                      body.extraComponents.end());
    // Moving body has to stay the last use of it in this function; the fields read above would
    // otherwise be empty.
    object.configure = [body = std::move(body), sprites, material, circle](Kolvi::GameObject& gameObject) {
        Transform& transform = *gameObject.QueryTransform();
        transform.SetPositionAndRotation(Vector3f(body.position.x, body.position.y, 0.0f),
                                         AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), body.angle * kDeg2Rad));
        transform.SetLocalScale(Vector3f(body.size.x, body.size.y, 1.0f));
        SpriteRenderer& renderer = *gameObject.QueryComponent<SpriteRenderer>();
        // Read through the shared record when the step runs; a pointer copied while describing the
        // scene would still be null.
        renderer.SetSprite(circle ? sprites->disc : sprites->square);
        renderer.SetColor(body.tint);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(material));
        // Radius 0.5 and a 1 by 1 box match the unit sprite, so the transform's scale sizes both:
        // a size of (3, 1) gives a box three units wide and one high.
        if (circle)
            gameObject.QueryComponent<CircleCollider2D>()->SetRadius(0.5f);
        else
            gameObject.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(1.0f, 1.0f));
        // Last, so the caller's function can override what was set above.
        if (body.configure)
            body.configure(gameObject);
    };
    return object;
}
