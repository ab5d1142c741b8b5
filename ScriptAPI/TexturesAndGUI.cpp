// The script classes of textures, GUI elements and the on-screen keyboard.
//
// Texture (width, height, virtual: a RenderTexture answers through its own calls), Texture2D (made
// by the engine at construction: format 5 with mipmaps in gamma space unless told;
// CreateExternalTexture runs no script constructor; pixels, bilinear reads, SetPixels of a level
// sized by the texture shifted by the level's low five bits, at least 1, the level itself passed
// on; LoadImage takes PNG or JPG and shows other bytes as the engine's 8-pixel marker picture,
// still answering true; Apply, ReadPixels, EncodeToPNG, EncodeToJPG at 75 unless told), Sprite
// (Create of a rectangle and pivot: 100 pixels a unit, no extrusion, tight mesh, no border; bounds,
// rectangles, border, pixels per unit, texture), Sprites.DataUtility (inner and outer UV, padding,
// minimum size), GUI elements and TouchScreenKeyboard (the constructor fills the five-value record,
// a negative type raising OverflowException before anything opens; the short Opens are not secure,
// no alert, an empty placeholder; supported on platforms 8, 11, 21, 22, 23, 26, 30 and 31).
#include <algorithm>

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Texture, "KolviEngine", "Texture", kEngineAssembly) {}
KV_REFLECT(Texture2D, "KolviEngine", "Texture2D", kEngineAssembly) {}
KV_REFLECT(Sprites::DataUtility, "KolviEngine.Sprites", "DataUtility", kEngineAssembly) {}
KV_REFLECT(GUIElement, "KolviEngine", "GUIElement", kEngineAssembly) {}
KV_REFLECT(GUILayer, "KolviEngine", "GUILayer", kEngineAssembly) {}
KV_REFLECT(GUITexture, "KolviEngine", "GUITexture", kEngineAssembly) {}
KV_REFLECT(GUIText, "KolviEngine", "GUIText", kEngineAssembly) {}
KV_REFLECT(TextMesh, "KolviEngine", "TextMesh", kEngineAssembly) {}
KV_REFLECT(TouchScreenKeyboard, "KolviEngine", "TouchScreenKeyboard", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

void GUIText::set_text(sr::String* text)
{
    InternalCalls::GUIText_set_text(this, text);
}

sr::Ref<sr::String> TextMesh::get_text()
{
    return InternalCalls::TextMesh_get_text(this);
}

void TextMesh::set_text(sr::String* text)
{
    InternalCalls::TextMesh_set_text(this, text);
}

float TextMesh::get_characterSize()
{
    return InternalCalls::TextMesh_get_characterSize(this);
}

void TextMesh::set_characterSize(float size)
{
    InternalCalls::TextMesh_set_characterSize(this, size);
}

int32_t Texture::get_width()
{
    return InternalCalls::Texture_Internal_GetWidth(this);
}

int32_t Texture::get_height()
{
    return InternalCalls::Texture_Internal_GetHeight(this);
}

int32_t RenderTexture::get_width()
{
    return InternalCalls::RenderTexture_Internal_GetWidth(this);
}

int32_t RenderTexture::get_height()
{
    return InternalCalls::RenderTexture_Internal_GetHeight(this);
}

Texture2D::Texture2D(int32_t width, int32_t height) : Texture2D(width, height, TextureFormat::ARGB32, true) {}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap)
    : Texture2D(width, height, format, mipmap, false, sr::IntPtr{})
{
}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                     sr::IntPtr nativeTexture)
{
    InternalCalls::Texture2D_Internal_Create(this, width, height, format, mipmap, linear, nativeTexture);
}

sr::Ref<Texture2D> Texture2D::CreateExternalTexture(int32_t width, int32_t height, TextureFormat format, bool mipmap,
                                                    bool linear, sr::IntPtr nativeTexture)
{
    sr::Ref<Texture2D> texture = sr::New<Texture2D>();
    InternalCalls::Texture2D_Internal_Create(texture.Get(), width, height, format, mipmap, linear, nativeTexture);
    return texture;
}

sr::Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return InternalCalls::Texture2D_get_whiteTexture();
}

TextureFormat Texture2D::get_format()
{
    return InternalCalls::Texture2D_get_format(this);
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& color)
{
    Color value = color;
    InternalCalls::Texture2D_INTERNAL_CALL_SetPixel(this, x, y, &value);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    Color color;
    InternalCalls::Texture2D_INTERNAL_CALL_GetPixelBilinear(this, u, v, &color);
    return color;
}

void Texture2D::SetPixels(sr::Array<Color>* colors)
{
    SetPixels(colors, 0);
}

void Texture2D::SetPixels(sr::Array<Color>* colors, int32_t mipLevel)
{
    const int32_t shift = mipLevel & 31;
    const int32_t levelWidth = std::max(get_width() >> shift, 1);
    const int32_t levelHeight = std::max(get_height() >> shift, 1);
    InternalCalls::Texture2D_SetPixels(this, 0, 0, levelWidth, levelHeight, colors, mipLevel);
}

bool Texture2D::LoadImage(sr::Array<uint8_t>* data)
{
    return LoadImage(data, false);
}

bool Texture2D::LoadImage(sr::Array<uint8_t>* data, bool markNonReadable)
{
    return InternalCalls::Texture2D_LoadImage(this, data, markNonReadable);
}

void Texture2D::Apply()
{
    Apply(true, false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    InternalCalls::Texture2D_Apply(this, updateMipmaps, makeNoLongerReadable);
}

void Texture2D::ReadPixels(const Rect& source, int32_t destinationX, int32_t destinationY)
{
    Rect rectangle = source;
    InternalCalls::Texture2D_INTERNAL_CALL_ReadPixels(this, &rectangle, destinationX, destinationY, true);
}

sr::Ref<sr::Array<uint8_t>> Texture2D::EncodeToPNG()
{
    return InternalCalls::Texture2D_EncodeToPNG(this);
}

sr::Ref<sr::Array<uint8_t>> Texture2D::EncodeToJPG()
{
    return EncodeToJPG(75);
}

sr::Ref<sr::Array<uint8_t>> Texture2D::EncodeToJPG(int32_t quality)
{
    return InternalCalls::Texture2D_EncodeToJPG(this, quality);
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

Bounds Sprite::get_bounds()
{
    Bounds bounds;
    InternalCalls::Sprite_INTERNAL_get_bounds(this, &bounds);
    return bounds;
}

Rect Sprite::get_rect()
{
    Rect rect;
    InternalCalls::Sprite_INTERNAL_get_rect(this, &rect);
    return rect;
}

float Sprite::get_pixelsPerUnit()
{
    return InternalCalls::Sprite_get_pixelsPerUnit(this);
}

sr::Ref<Texture2D> Sprite::get_texture()
{
    return InternalCalls::Sprite_get_texture(this);
}

Rect Sprite::get_textureRect()
{
    Rect rect;
    InternalCalls::Sprite_INTERNAL_get_textureRect(this, &rect);
    return rect;
}

Vector4 Sprite::get_border()
{
    Vector4 border;
    InternalCalls::Sprite_INTERNAL_get_border(this, &border);
    return border;
}

namespace Sprites {

Vector4 DataUtility::GetInnerUV(Sprite* sprite)
{
    return sr::CallWithResult<InternalCalls::Sprites_DataUtility_INTERNAL_CALL_GetInnerUV>(sprite);
}

Vector4 DataUtility::GetOuterUV(Sprite* sprite)
{
    return sr::CallWithResult<InternalCalls::Sprites_DataUtility_INTERNAL_CALL_GetOuterUV>(sprite);
}

Vector4 DataUtility::GetPadding(Sprite* sprite)
{
    return sr::CallWithResult<InternalCalls::Sprites_DataUtility_INTERNAL_CALL_GetPadding>(sprite);
}

Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    return sr::CallWithResult<InternalCalls::Sprites_DataUtility_Internal_GetMinSize>(sprite);
}

} // namespace Sprites

TouchScreenKeyboard::TouchScreenKeyboard(sr::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert, sr::String* textPlaceholder)
{
    if (int32_t(keyboardType) < 0)
        sr::Throw<sr::OverflowException>("Value was either too large or too small for a UInt32.");
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = uint32_t(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    InternalCalls::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(this, &arguments, text,
                                                                                     textPlaceholder);
}

sr::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure, bool alert,
                                                       sr::String* textPlaceholder)
{
    return sr::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                        textPlaceholder);
}

sr::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, KV_STR(u""));
}

sr::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(sr::String* text, TouchScreenKeyboardType keyboardType,
                                                       bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, KV_STR(u""));
}

bool TouchScreenKeyboard::IsSupportedPlatform(int32_t platform)
{
    switch (platform)
    {
    case 8: case 11: case 21: case 22: case 23: case 26: case 30: case 31:
        return true;
    default:
        return false;
    }
}

bool TouchScreenKeyboard::get_isSupported()
{
    return IsSupportedPlatform(InternalCalls::Application_get_platform());
}

void TouchScreenKeyboard::set_hideInput(bool hidden)
{
    InternalCalls::TouchScreenKeyboard_set_hideInput(hidden);
}

sr::Ref<sr::String> TouchScreenKeyboard::get_text()
{
    return InternalCalls::TouchScreenKeyboard_get_text(this);
}

void TouchScreenKeyboard::set_text(sr::String* text)
{
    InternalCalls::TouchScreenKeyboard_set_text(this, text);
}

bool TouchScreenKeyboard::get_active()
{
    return InternalCalls::TouchScreenKeyboard_get_active(this);
}

void TouchScreenKeyboard::set_active(bool active)
{
    InternalCalls::TouchScreenKeyboard_set_active(this, active);
}

bool TouchScreenKeyboard::get_done()
{
    return InternalCalls::TouchScreenKeyboard_get_done(this);
}

bool TouchScreenKeyboard::get_wasCanceled()
{
    return InternalCalls::TouchScreenKeyboard_get_wasCanceled(this);
}

void TouchScreenKeyboard::Finalize()
{
    FinalizeAfter([this] { InternalCalls::TouchScreenKeyboard_Destroy(this); }, [this] { sr::Object::Finalize(); });
}

} // namespace KolviEngine
