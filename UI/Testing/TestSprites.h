#pragma once
// Test support: sprites over real engine textures, for the widgets that show them.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace KolviEngine::UI::Testing {

// The engine classes a sprite needs, beside the fixture's own.
inline void RegisterSpriteClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
}

// A new readable texture of that pixel size, four 8-bit channels, no mipmaps.
inline sr::Ref<Texture2D> NewTexture(int32_t width, int32_t height)
{
    const sr::Ref<Texture2D> texture = sr::New<Texture2D>();
    InternalCalls::Texture2D_Internal_Create(texture.Get(), width, height, TextureFormat(kTexFormatARGB32), false,
                                             false, sr::IntPtr{});
    return texture;
}

// The same, every pixel colour(x, y) (x from the left, y from the bottom), uploaded.
template <class ColourOf>
sr::Ref<Texture2D> NewTexture(int32_t width, int32_t height, ColourOf colour)
{
    const sr::Ref<Texture2D> texture = NewTexture(width, height);
    const sr::Ref<sr::Array<Color>> pixels = sr::Array<Color>::New(uintptr_t(width) * uintptr_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            (*pixels)[uintptr_t(y) * uintptr_t(width) + uintptr_t(x)] = colour(x, y);
    InternalCalls::Texture2D_SetPixels(texture.Get(), 0, 0, width, height, pixels.Get(), 0);
    InternalCalls::Texture2D_Apply(texture.Get(), false, false);
    return texture;
}

// A sprite over the texture's rectangle (pixels) with its border (left, bottom, right, top), the
// whole rectangle as its mesh, pivot at its centre.
inline sr::Ref<Sprite> NewSprite(Texture2D* texture, Rect rect, float pixelsPerUnit, Vector4 border = {})
{
    Vector2 pivot(0.5f, 0.5f);
    return InternalCalls::Sprite_INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, SpriteMeshType(0),
                                                      &border);
}

// A sprite of a whole new texture of that pixel size, pivot at its centre.
inline sr::Ref<Sprite> NewSprite(int32_t width, int32_t height, float pixelsPerUnit, Vector4 border = {})
{
    return NewSprite(NewTexture(width, height).Get(), Rect(0, 0, float(width), float(height)), pixelsPerUnit, border);
}

} // namespace KolviEngine::UI::Testing
