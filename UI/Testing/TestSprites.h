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

// A sprite of a whole new texture of that pixel size, pivot at its centre.
inline sr::Ref<Sprite> NewSprite(int32_t width, int32_t height, float pixelsPerUnit)
{
    const sr::Ref<Texture2D> texture = sr::New<Texture2D>();
    InternalCalls::Texture2D_Internal_Create(texture.Get(), width, height, TextureFormat(kTexFormatARGB32), false,
                                             false, sr::IntPtr{});
    Rect whole(0, 0, float(width), float(height));
    Vector2 pivot(0.5f, 0.5f);
    Vector4 noBorder;
    return InternalCalls::Sprite_INTERNAL_CALL_Create(texture.Get(), &whole, &pivot, pixelsPerUnit, 0,
                                                      SpriteMeshType(0), &noBorder);
}

} // namespace KolviEngine::UI::Testing
