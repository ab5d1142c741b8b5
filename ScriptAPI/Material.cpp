// Material (copies through Create, values by identifier or by name, which asks Shader::PropertyToID
// first; a vector is the colour of its four components and an integer a float; color and
// mainTexture are "_Color" and "_MainTex"; texture offset and scale are set one pair at a time, the
// engine keeping the other) and Shader (Find, PropertyToID: -1 for null).
#include "ScriptAPI/ScriptTypes.h"

#include <string_view>

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(Material, "KolviEngine", "Material", kEngineAssembly) {}
KV_REFLECT(Shader, "KolviEngine", "Shader", kEngineAssembly) {}

namespace {
// Builds a new script string and asks the engine on every call, since nothing is cached here;
// reading or writing the colour or main texture therefore costs a string and two engine calls. The
// temporary string lives to the end of the full expression, so the pointer from Get() stays valid
// during the call.
int32_t MaterialPropertyID(std::u16string_view name)
{
    return Shader::PropertyToID(sr::String::New(name).Get());
}

// Shared by the texture accessors, which turn it into an identifier, and the offset and scale
// accessors, which pass it on as a name, so that both routes reach the same property.
constexpr std::u16string_view kMainTextureName = u"_MainTex";
} // namespace

sr::Ref<Shader> Shader::Find(sr::String* name)
{
    return InternalCalls::Shader_Find(name);
}

// The overloads that take a name go through here and do not test the result, so a null name
// reaches the engine as identifier -1.
int32_t Shader::PropertyToID(sr::String* name)
{
    return InternalCalls::Shader_PropertyToID(name);
}

// The script object has to exist first, because the engine call fills that object in from `source`
// instead of returning a new one. The reference held here covers it during the call.
sr::Ref<Material> Material::Create(Material* source)
{
    sr::Ref<Material> material = sr::New<Material>();
    InternalCalls::Material_Internal_CreateWithMaterial(material.Get(), source);
    return material;
}

sr::Ref<Shader> Material::get_shader()
{
    return InternalCalls::Material_get_shader(this);
}

void Material::set_shader(Shader* shader)
{
    InternalCalls::Material_set_shader(this, shader);
}

Color Material::get_color()
{
    return GetColor(MaterialPropertyID(u"_Color"));
}

void Material::set_color(const Color& color)
{
    SetColor(MaterialPropertyID(u"_Color"), color);
}

sr::Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(MaterialPropertyID(kMainTextureName));
}

void Material::set_mainTexture(Texture* texture)
{
    SetTexture(MaterialPropertyID(kMainTextureName), texture);
}

// The engine calls behind offset and scale take the property's name and not its identifier, so the
// string is made directly, without MaterialPropertyID.
Vector2 Material::get_mainTextureOffset()
{
    return GetTextureOffset(sr::String::New(kMainTextureName).Get());
}

void Material::set_mainTextureOffset(const Vector2& offset)
{
    SetTextureOffset(sr::String::New(kMainTextureName).Get(), offset);
}

Vector2 Material::get_mainTextureScale()
{
    return GetTextureScale(sr::String::New(kMainTextureName).Get());
}

void Material::set_mainTextureScale(const Vector2& scale)
{
    SetTextureScale(sr::String::New(kMainTextureName).Get(), scale);
}

void Material::set_renderQueue(int32_t queue)
{
    InternalCalls::Material_set_renderQueue(this, queue);
}

void Material::SetColor(int32_t nameID, const Color& color)
{
    // The engine call takes the colour by address, so it gets a local copy and the caller's
    // constant stays out of its reach. The offset and scale setters below do the same.
    Color value = color;
    InternalCalls::Material_INTERNAL_CALL_SetColor(this, nameID, &value);
}

void Material::SetColor(sr::String* name, const Color& color)
{
    SetColor(Shader::PropertyToID(name), color);
}

Color Material::GetColor(int32_t nameID)
{
    Color color;
    InternalCalls::Material_INTERNAL_CALL_GetColor(this, nameID, &color);
    return color;
}

Color Material::GetColor(sr::String* name)
{
    return GetColor(Shader::PropertyToID(name));
}

// Components go over in order, x to r, y to g, z to b and w to a, without clamping here, so values
// outside 0 to 1 are passed on as they are. GetVector maps them back in the same order.
void Material::SetVector(sr::String* name, const Vector4& vector)
{
    SetColor(name, Color(vector.x, vector.y, vector.z, vector.w));
}

Vector4 Material::GetVector(sr::String* name)
{
    const Color color = GetColor(name);
    return Vector4(color.r, color.g, color.b, color.a);
}

void Material::SetFloat(int32_t nameID, float value)
{
    InternalCalls::Material_SetFloat(this, nameID, value);
}

void Material::SetFloat(sr::String* name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

// A float holds whole numbers exactly only up to 16777216 (2 to the 24th); beyond that neighbours
// merge, so 16777217 is stored as 16777216.
void Material::SetInt(sr::String* name, int32_t value)
{
    SetFloat(Shader::PropertyToID(name), float(value));
}

float Material::GetFloat(int32_t nameID)
{
    return InternalCalls::Material_GetFloat(this, nameID);
}

float Material::GetFloat(sr::String* name)
{
    return GetFloat(Shader::PropertyToID(name));
}

void Material::SetTexture(int32_t nameID, Texture* texture)
{
    InternalCalls::Material_SetTexture(this, nameID, texture);
}

void Material::SetTexture(sr::String* name, Texture* texture)
{
    SetTexture(Shader::PropertyToID(name), texture);
}

sr::Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return InternalCalls::Material_GetTexture(this, nameID);
}

sr::Ref<Texture> Material::GetTexture(sr::String* name)
{
    return GetTexture(Shader::PropertyToID(name));
}

bool Material::HasProperty(int32_t nameID)
{
    return InternalCalls::Material_HasProperty(this, nameID);
}

bool Material::HasProperty(sr::String* name)
{
    return HasProperty(Shader::PropertyToID(name));
}

// One engine call returns both pairs in four components, scale in x and y and offset in z and w.
// For (2, 3, 0.5, 0.25) this gives (0.5, 0.25), and GetTextureScale gives (2, 3).
Vector2 Material::GetTextureOffset(sr::String* name)
{
    Vector4 scaleAndOffset;
    InternalCalls::Material_Internal_GetTextureScaleAndOffset(this, name, &scaleAndOffset);
    return Vector2(scaleAndOffset.z, scaleAndOffset.w);
}

Vector2 Material::GetTextureScale(sr::String* name)
{
    Vector4 scaleAndOffset;
    InternalCalls::Material_Internal_GetTextureScaleAndOffset(this, name, &scaleAndOffset);
    return Vector2(scaleAndOffset.x, scaleAndOffset.y);
}

void Material::SetTextureOffset(sr::String* name, const Vector2& offset)
{
    Vector2 value = offset;
    InternalCalls::Material_INTERNAL_CALL_SetTextureOffset(this, name, &value);
}

void Material::SetTextureScale(sr::String* name, const Vector2& scale)
{
    Vector2 value = scale;
    InternalCalls::Material_INTERNAL_CALL_SetTextureScale(this, name, &value);
}

void Material::EnableKeyword(sr::String* keyword)
{
    InternalCalls::Material_EnableKeyword(this, keyword);
}

void Material::DisableKeyword(sr::String* keyword)
{
    InternalCalls::Material_DisableKeyword(this, keyword);
}

} // namespace KolviEngine
