// The script classes of textures, GUI elements, rect offsets and the on-screen keyboard.
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Texture, "KolviEngine", "Texture", kEngineAssembly) {}
KV_REFLECT(Texture2D, "KolviEngine", "Texture2D", kEngineAssembly) {}
KV_REFLECT(GUIElement, "KolviEngine", "GUIElement", kEngineAssembly) {}
KV_REFLECT(GUILayer, "KolviEngine", "GUILayer", kEngineAssembly) {}
KV_REFLECT(GUITexture, "KolviEngine", "GUITexture", kEngineAssembly) {}
KV_REFLECT(RectOffset, "KolviEngine", "RectOffset", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}
KV_REFLECT(TouchScreenKeyboard, "KolviEngine", "TouchScreenKeyboard", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

int32_t Texture::get_width()
{
    return InternalCalls::Texture_Internal_GetWidth(this);
}

int32_t Texture::get_height()
{
    return InternalCalls::Texture_Internal_GetHeight(this);
}

Texture2D::Texture2D(int32_t width, int32_t height) : Texture2D(width, height, TextureFormat::ARGB32, true) {}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    InternalCalls::Texture2D_Internal_Create(this, width, height, format, mipmap, false, sr::IntPtr{});
}

bool Texture2D::LoadImage(sr::Array<uint8_t>* data)
{
    return InternalCalls::Texture2D_LoadImage(this, data, false);
}

sr::Ref<sr::Array<uint8_t>> Texture2D::EncodeToPNG()
{
    return InternalCalls::Texture2D_EncodeToPNG(this);
}

sr::Ref<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot)
{
    return Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight, Vector4());
}

sr::Ref<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                               SpriteMeshType meshType, Vector4 border)
{
    return InternalCalls::Sprite_INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, extrude, meshType,
                                                      &border);
}

Rect Sprite::get_rect()
{
    Rect rect;
    InternalCalls::Sprite_INTERNAL_get_rect(this, &rect);
    return rect;
}

RectOffset::RectOffset()
{
    InternalCalls::RectOffset_Init(this);
}

void RectOffset::Finalize()
{
    FinalizeAfter([this] { InternalCalls::RectOffset_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

void TouchScreenKeyboard::Finalize()
{
    FinalizeAfter([this] { InternalCalls::TouchScreenKeyboard_Destroy(this); }, [this] { sr::Object::Finalize(); });
}

} // namespace KolviEngine
