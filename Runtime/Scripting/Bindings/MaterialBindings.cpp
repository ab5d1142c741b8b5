// The engine side of KolviEngine.Material and KolviEngine.Shader: property identifiers come from
// the shader property names, shaders from the script mapper; a null or destroyed material (self
// or a copy's source) raises NullReferenceException.
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// Turns script calls on materials and shaders into calls on their engine objects. An entry point
// resolves its handle with RequireEngineObject, converts the arguments, makes one engine call and
// converts the answer back, with engine objects returned as their script twins. Calls that take an
// integer expect an identifier already resolved; the texture scale and offset calls take a name
// and resolve it here. No state is kept between calls.
KolviEngine::Shader* ShaderTwin(Shader* shader)
{
    return static_cast<KolviEngine::Shader*>(ToScriptObject(shader));
}

// Shared by the name-taking calls and Shader_PropertyToID, so a name and the identifier scripts
// got for it lead to the same property.
int32_t PropertyOfScriptName(sr::String* name)
{
    return PropertyNameToId(ToEngineString(name).c_str());
}

// The texture property's scale and offset with one of the two pairs replaced.
void ReplaceTextureScaleOrOffset(KolviEngine::Material* self, sr::String* name, const KolviEngine::Vector2& value,
                                 bool scale)
{
    Material& material = RequireEngineObject<Material>(self);
    const int32_t property = PropertyOfScriptName(name);
    // The material stores both pairs in one vector, scale in x and y, offset in z and w, and sets
    // them together. The current value is read first so that the pair not being replaced is
    // written back unchanged: with (2, 3, 0, 0) stored, a new offset (0.25, 0.5) gives (2, 3,
    // 0.25, 0.5).
    const Vector4f current = material.GetTextureScaleAndOffset(property);
    const Vector2f newPair(value.x, value.y);
    material.SetTextureScaleAndOffset(property, scale ? newPair : Vector2f(current.x, current.y),
                                      scale ? Vector2f(current.z, current.w) : newPair);
}
} // namespace

KolviEngine::Shader* ICALL_Material_get_shader(KolviEngine::Material* self)
{
    return ShaderTwin(RequireEngineObject<Material>(self).GetShader());
}

void ICALL_Material_set_shader(KolviEngine::Material* self, KolviEngine::Shader* shader)
{
    // Only the material is required. A null shader is passed on as null instead of raising.
    RequireEngineObject<Material>(self).SetShader(EngineObjectOrNull<Shader>(shader));
}

void ICALL_Material_INTERNAL_CALL_SetColor(KolviEngine::Material* self, int32_t name, KolviEngine::Color* color)
{
    RequireEngineObject<Material>(self).SetColor(name, ColorRGBAf(color->r, color->g, color->b, color->a));
}

void ICALL_Material_INTERNAL_CALL_GetColor(KolviEngine::Material* self, int32_t name, KolviEngine::Color* out)
{
    const ColorRGBAf color = RequireEngineObject<Material>(self).GetColor(name);
    *out = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_Material_SetTexture(KolviEngine::Material* self, int32_t name, KolviEngine::Texture* texture)
{
    // Looked up as a plain Object, the type GetTexture hands back too; a null texture is passed on
    // as null.
    RequireEngineObject<Material>(self).SetTexture(name, EngineObjectOrNull<Object>(texture));
}

KolviEngine::Texture* ICALL_Material_GetTexture(KolviEngine::Material* self, int32_t name)
{
    Object* texture = RequireEngineObject<Material>(self).GetTexture(name);
    // The cast checks nothing, so it relies on the property holding an object whose script class
    // is a Texture.
    return reinterpret_cast<KolviEngine::Texture*>(ToScriptObject(texture));
}

void ICALL_Material_Internal_GetTextureScaleAndOffset(KolviEngine::Material* self, sr::String* name,
                                                      KolviEngine::Vector4* out)
{
    *out = ToScriptVector4(RequireEngineObject<Material>(self).GetTextureScaleAndOffset(PropertyOfScriptName(name)));
}

void ICALL_Material_INTERNAL_CALL_SetTextureOffset(KolviEngine::Material* self, sr::String* name,
                                                   KolviEngine::Vector2* offset)
{
    ReplaceTextureScaleOrOffset(self, name, *offset, false);
}

void ICALL_Material_INTERNAL_CALL_SetTextureScale(KolviEngine::Material* self, sr::String* name,
                                                  KolviEngine::Vector2* scale)
{
    ReplaceTextureScaleOrOffset(self, name, *scale, true);
}

void ICALL_Material_SetFloat(KolviEngine::Material* self, int32_t name, float value)
{
    RequireEngineObject<Material>(self).SetFloat(name, value);
}

float ICALL_Material_GetFloat(KolviEngine::Material* self, int32_t name)
{
    return RequireEngineObject<Material>(self).GetFloat(name);
}

bool ICALL_Material_HasProperty(KolviEngine::Material* self, int32_t name)
{
    return RequireEngineObject<Material>(self).HasProperty(name);
}

void ICALL_Material_set_renderQueue(KolviEngine::Material* self, int32_t queue)
{
    RequireEngineObject<Material>(self).SetCustomRenderQueue(queue);
}

void ICALL_Material_Internal_CreateWithMaterial(KolviEngine::Material* twin, KolviEngine::Material* source)
{
    // The source is resolved before anything is created, so a null source raises while twin is
    // still untouched.
    Material* copy = Material::CreateMaterialCopy(RequireEngineObject<Material>(source), 0);
    // Binding ties the copy to the handle the script already holds; later calls through twin then
    // reach the copy and not the source.
    if (twin)
        BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(twin)), *copy);
}

void ICALL_Material_EnableKeyword(KolviEngine::Material* self, sr::String* keyword)
{
    RequireEngineObject<Material>(self).EnableKeyword(ToEngineString(keyword));
}

void ICALL_Material_DisableKeyword(KolviEngine::Material* self, sr::String* keyword)
{
    RequireEngineObject<Material>(self).DisableKeyword(ToEngineString(keyword));
}

KolviEngine::Shader* ICALL_Shader_Find(sr::String* name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    // Without a mapper the answer is null, the same as for a name that no shader has.
    return mapper ? ShaderTwin(mapper->FindShader(ToEngineString(name))) : nullptr;
}

int32_t ICALL_Shader_PropertyToID(sr::String* name)
{
    // A null name answers -1 here, before any string conversion or lookup.
    return name ? PropertyOfScriptName(name) : -1;
}
