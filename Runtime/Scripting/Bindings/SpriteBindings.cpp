// The engine side of KolviEngine.Sprite, KolviEngine.SpriteRenderer and
// KolviEngine.Sprites.DataUtility: sprites made from a texture rectangle at run time, their
// rectangles, borders, bounds and texture coordinates, and a sprite renderer's sprite and colour.
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Textures/Texture2D.h"

// Makes a sprite from a part of a texture and returns its twin. The right and upper edges may
// touch the texture's size but not pass it: on a texture 128 wide, x 64 with width 64 ends at 128
// and is accepted, while x 65 ends at 129 and raises an ArgumentException.
KolviEngine::Sprite* ICALL_Sprite_INTERNAL_CALL_Create(KolviEngine::Texture2D* texture, KolviEngine::Rect* rect,
                                                      KolviEngine::Vector2* pivot, float pixelsPerUnit,
                                                      uint32_t extrude, KolviEngine::SpriteMeshType meshType,
                                                      KolviEngine::Vector4* border)
{
    // A texture without an engine object gives null here instead of raising, unlike the calls
    // below, which require theirs.
    Texture2D* image = EngineObjectOrNull<Texture2D>(texture);
    if (!image)
        return nullptr;
    // Checked before the sprite is created, so a refused rectangle leaves no engine object behind.
    if (rect->x + rect->width > float(image->GetDataWidth()) || rect->y + rect->height > float(image->GetDataHeight()))
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", double(rect->x),
                               double(rect->y), double(rect->width), double(rect->height), image->GetDataWidth(),
                               image->GetDataHeight());
    Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
    sprite->Reset();
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    sprite->Initialize(image, Rectf(rect->x, rect->y, rect->width, rect->height), Vector2f(pivot->x, pivot->y),
                       extrude, SpriteMeshType(uint32_t(meshType)),
                       Vector4f(border->x, border->y, border->z, border->w), false, pixelsPerUnit);
    // The second awake is needed because the first ran before the rectangle and texture were set.
    // It computes the texture coordinates from what Initialize stored.
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<KolviEngine::Sprite*>(ToScriptObject(sprite));
}

// The extents are half sizes in units: 64 pixels at 100 pixels per unit give 0.32. The centre is
// relative to the pivot, so it is 0 for a pivot in the middle.
void ICALL_Sprite_INTERNAL_get_bounds(KolviEngine::Sprite* self, KolviEngine::Bounds* out)
{
    const AABB bounds = RequireEngineObject<Sprite>(self).GetBounds();
    out->m_Center = ToScriptVector3(bounds.m_Center);
    out->m_Extents = ToScriptVector3(bounds.m_Extent);
}

void ICALL_Sprite_INTERNAL_get_rect(KolviEngine::Sprite* self, KolviEngine::Rect* out)
{
    *out = ToScriptRect(RequireEngineObject<Sprite>(self).GetRect());
}

// Gives back the pixelsPerUnit passed at creation, 100 for 100, although the engine getter's name
// reads the other way round.
float ICALL_Sprite_get_pixelsPerUnit(KolviEngine::Sprite* self)
{
    return RequireEngineObject<Sprite>(self).GetPixelsToUnits();
}

KolviEngine::Texture2D* ICALL_Sprite_get_texture(KolviEngine::Sprite* self)
{
    // Until the script API reflects its texture classes, a texture's twin is of a base class.
    return reinterpret_cast<KolviEngine::Texture2D*>(
        ToScriptObject(RequireEngineObject<Sprite>(self).GetRenderData().GetTexture()));
}

// Raises for a sprite that is packed but not as a rectangle, as no single rectangle describes it
// then. In that case out is not written.
void ICALL_Sprite_INTERNAL_get_textureRect(KolviEngine::Sprite* self, KolviEngine::Rect* out)
{
    const SpriteRenderData& renderData = RequireEngineObject<Sprite>(self).GetRenderData();
    if (!renderData.HasValidTextureRect())
        RaiseEngineException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *out = ToScriptRect(renderData.textureRect);
}

void ICALL_Sprite_INTERNAL_get_border(KolviEngine::Sprite* self, KolviEngine::Vector4* out)
{
    *out = ToScriptVector4(RequireEngineObject<Sprite>(self).GetBorder());
}

// Gives null for a renderer that has no sprite, but raises when the renderer itself is null.
KolviEngine::Sprite* ICALL_SpriteRenderer_GetSprite_INTERNAL(KolviEngine::SpriteRenderer* self)
{
    return static_cast<KolviEngine::Sprite*>(ToScriptObject(RequireEngineObject<SpriteRenderer>(self).GetSprite()));
}

void ICALL_SpriteRenderer_INTERNAL_set_color(KolviEngine::SpriteRenderer* self, KolviEngine::Color* color)
{
    RequireEngineObject<SpriteRenderer>(self).SetColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}

// The rectangle shrunk by the border, as fractions of the texture: from 16 with a size of 64 and a
// border of 4 on a texture of 128, it runs from 20/128 to 76/128. Without a texture it is 0, 0, 1,
// 1.
void ICALL_Sprites_DataUtility_INTERNAL_CALL_GetInnerUV(KolviEngine::Sprite* sprite, KolviEngine::Vector4* out)
{
    *out = ToScriptVector4(RequireEngineObject<Sprite>(sprite).GetInnerUVs());
}

// The same without the border, so 16/128 to 80/128 for that rectangle, with the lower corner in x
// and y and the upper one in z and w.
void ICALL_Sprites_DataUtility_INTERNAL_CALL_GetOuterUV(KolviEngine::Sprite* sprite, KolviEngine::Vector4* out)
{
    *out = ToScriptVector4(RequireEngineObject<Sprite>(sprite).GetOuterUVs());
}

void ICALL_Sprites_DataUtility_INTERNAL_CALL_GetPadding(KolviEngine::Sprite* sprite, KolviEngine::Vector4* out)
{
    *out = ToScriptVector4(RequireEngineObject<Sprite>(sprite).GetPadding());
}

// Everything a canvas image builds its mesh from, read from one resolved sprite and one look-up of
// its texture instead of one of each per fact.
void ICALL_Sprites_DataUtility_INTERNAL_CALL_GetGeometry(KolviEngine::Sprite* sprite, KolviEngine::Vector4* outerUV,
                                                         KolviEngine::Vector4* innerUV, KolviEngine::Vector4* padding,
                                                         KolviEngine::Vector4* border, KolviEngine::Rect* rect)
{
    // Resolved before the first write, so a null sprite raises with all five outputs untouched.
    // The values must stay equal to those of the single calls.
    const Sprite& engineSprite = RequireEngineObject<Sprite>(sprite);
    const Sprite::TextureCoordinates uvs = engineSprite.GetOuterAndInnerUVs();
    *outerUV = ToScriptVector4(uvs.outer);
    *innerUV = ToScriptVector4(uvs.inner);
    *padding = ToScriptVector4(engineSprite.GetPadding());
    *border = ToScriptVector4(engineSprite.GetBorder());
    *rect = ToScriptRect(engineSprite.GetRect());
}

// The smallest size that still has room for the borders, in pixels: x and z are the horizontal
// pair, y and w the vertical one, so a border of 4 on every side gives 8 by 8.
void ICALL_Sprites_DataUtility_Internal_GetMinSize(KolviEngine::Sprite* sprite, KolviEngine::Vector2* out)
{
    const Vector4f& border = RequireEngineObject<Sprite>(sprite).GetBorder();
    *out = KolviEngine::Vector2(border.x + border.z, border.y + border.w);
}
