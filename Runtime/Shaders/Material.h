#pragma once
// The material (class 21): a shader and values for its properties in two views. The saved
// properties are the authored values by name (textures with scale and offset, floats, colours in
// gamma space), which the file stores; the live sheet, in the material's shared data, holds every
// property the shader declares in the form the passes read, rebuilt from the shader's defaults
// plus the saved values whenever the shader is assigned, the material loads or resets. Setters
// write both views. The shared data is reference counted: render nodes hold it, and the
// material copies it before every change while another holder exists.
//
// Main thread only, except reading: a read on the loading thread keeps the stored property and
// tag names as texts, which become identifiers when the main thread wakes the material (the name
// registries are the main thread's alone). The shared data's reference count changes atomically.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ClassRegistry;
class Shader;
class ShaderPropertySheet;
struct ChannelAssignments;
struct MaterialReadTexts;
struct PassApplyContext;
namespace ShaderLang
{
class Pass;
}

// What the passes read of a material, shared with the render nodes that hold it.
class SharedMaterialData : public ThreadSharedObject
{
public:
    SharedMaterialData();
    SharedMaterialData(const SharedMaterialData& other);
    ~SharedMaterialData() override;
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    Shader* shader = nullptr;
    ShaderPropertySheet* properties;
    ShaderKeywordSet keywords;
    // Of the parameter values of the shader's shadow-caster pass; 0 without one.
    int32_t shadowCasterHash = 0;
    int32_t stateHash = 0;
    bool propertiesBuilt = false;
    bool hashesStale = false;
};

struct MaterialTexEnv
{
    Vector2f scale{1.0f, 1.0f};
    Vector2f offset{0.0f, 0.0f};
    PPtr<Object> texture;
};

class Material : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Material, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Material(MemoryLabel label, ObjectCreationMode mode);

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // The object's figure plus, once the live sheet is built, its flat size and its record.
    int64_t GetRuntimeMemorySize() const override;

    // A material made from code for the shader (hide flags set, named after the shader).
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A material made from code with the source's name, shader, saved properties and settings.
    static Material* CreateMaterialCopy(Material& source, uint32_t hideFlags);
    // The one material of the "Standard" shader. Made with the error shader while no "Standard"
    // shader can be found, it takes that shader as soon as a later call finds it.
    static Material* GetDefaultMaterial();
    // The one material without a shader, for a renderer slot that holds no material.
    static Material* GetEmptyMaterial();
    // The renderer's own copy of the material (the default material for null): the material
    // itself when it already is that copy, else a new one named "<name> (Instance)" with its own
    // shared data.
    static Material* GetInstantiatedMaterial(Material* material, const Object& renderer);
    // Makes this material that copy of the material for the renderer.
    void TakeRendererInstanceOf(Material& material, const Object& renderer);
    int32_t GetOwnerRendererInstanceID() const { return m_OwnerRendererInstanceID; }

    // The shader, or the error shader when the reference resolves to nothing.
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    // A content writer's reference to a shader of another file, which is not loaded while
    // writing: only the reference is kept, the properties come from the saved ones when read.
    void SetShaderReference(PPtr<Shader> shader) { m_Shader = shader; }

    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    // Component 0 r, 1 g, 2 b, 3 a; a live vector the sheet lacks starts at (0, 0, 0, 0).
    void SetColorIndexed(int32_t name, int32_t component, float value);
    // Live only: matrices have no saved entries.
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(int32_t name, int32_t component, float value);
    // The live sheet takes the texture only when the shader resolves; the saved entry always.
    void SetTexture(int32_t name, Object* texture);
    // The saved entry's texture; null without one.
    Object* GetTexture(int32_t name) const;
    // (scale x, scale y, offset x, offset y) of the live texture property, else of the saved
    // entry, else (1, 1, 0, 0).
    Vector4f GetTextureScaleAndOffset(int32_t name);
    // Live values, read back in gamma space for gamma-flagged properties; neutral when absent.
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    bool HasProperty(int32_t name);

    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    // Replaces the whole keyword set; the keyword text follows when it differs.
    void SetShaderKeywordSet(const ShaderKeywordSet& keywords);
    const std::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    // Bit 0 real-time emissive, bit 1 baked emissive, bit 2 emission black (never drawn into GI emission).
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetActualRenderQueue() const;
    // The value id stored for the tag id; -1 when absent.
    int32_t GetTag(int32_t tagId) const;

    // Keywords, queue, tags and lightmap flags of the source, and its keyword set.
    void CopySettingsFrom(const Material& source);
    // The source's saved and live values and settings; this material keeps its shader.
    void CopyPropertiesFromMaterial(Material& source);
    // CRC-32 of the shader reference, the keyword set and the saved properties.
    uint32_t ComputeCRC();

    // The live record, created on first use; the acquiring holder gets one more reference.
    SharedMaterialData& GetSharedMaterialData();
    SharedMaterialData* AcquireSharedMaterialData();
    void UnshareMaterialData();

    int32_t GetPassCount() const;
    // Applies the pass of the sub-shader with the material's sheet; the material's keywords are
    // added to the context's for this pass. The vertex channels to draw with, or null.
    const ChannelAssignments* SetPass(int32_t pass, PassApplyContext& context, int32_t subShader);
    // The same for a pass of the shader that the caller already holds.
    const ChannelAssignments* SetPassWithShader(ShaderLang::Pass& pass, PassApplyContext& context, Shader& shader);

    const std::map<int32_t, MaterialTexEnv>& GetSavedTexEnvs() const { return m_TexEnvs; }
    const std::map<int32_t, float>& GetSavedFloats() const { return m_Floats; }
    const std::map<int32_t, ColorRGBAf>& GetSavedColors() const { return m_Colors; }
    // Building a material in code (the content writer): saved entries as a file would hold them.
    void SetSavedFloat(int32_t name, float value) { m_Floats[name] = value; }
    void SetSavedColor(int32_t name, const ColorRGBAf& color) { m_Colors[name] = color; }
    void SetSavedTexEnv(int32_t name, const MaterialTexEnv& texEnv) { m_TexEnvs[name] = texEnv; }
    void SetStoredTag(int32_t tagId, int32_t valueId) { m_TagMap[tagId] = valueId; }

protected:
    ~Material() override;

private:
    void BuildProperties();
    void BuildPropertiesIfNeeded();
    void AddMissingSavedProperties(const ShaderPropertySheet& defaults);
    void ApplySavedProperties(ShaderPropertySheet& sheet) const;
    void ClearProperties();
    void UpdateHashes();
    void NoteChangedProperty(int32_t name);
    void InvalidateHashes();
    // The saved properties and tags from the names read (main thread).
    void ResolveReadTexts();
    void SetKeywordState(const std::string& name, bool enabled);
    // The keyword text from the set, and the hashes marked stale.
    void KeywordsChanged();
    // The live sheet written by a setter: built first, made exclusive, then the change noted.
    template <class Write>
    void WriteLiveProperty(int32_t name, Write write);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRendererInstanceID = 0;
    std::map<int32_t, MaterialTexEnv> m_TexEnvs;
    std::map<int32_t, float> m_Floats;
    std::map<int32_t, ColorRGBAf> m_Colors;
    std::string m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedData = nullptr;
    std::map<int32_t, int32_t> m_TagMap;
    // The last read's names, until the main thread turns them into the maps above.
    std::unique_ptr<MaterialReadTexts> m_ReadTexts;
};

void RegisterMaterialClass(ClassRegistry& registry);
