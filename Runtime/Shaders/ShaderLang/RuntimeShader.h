#pragma once
// The executable form of a shader: a RuntimeShader holds sub-shaders in source order (then the
// fallback's), each holding passes. Tags are read through one registry of tag strings; light
// modes and render queues have their tables here. Post-loading picks the active sub-shader by
// LOD and the sub-shader of each lit rendering path; passes the device cannot run are removed.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/ShaderLang/PassState.h"

class RenderTexture;

namespace ShaderLang
{
// Tag strings (names and values) to ids, compared ASCII case-insensitively; an id is the number
// of entries when the string was first registered. Twelve ids are fixed at start-up. Main thread
// only, like the property names.
enum FixedTag : int32_t
{
    kTagLightMode = 0,
    kTagShadowCaster = 1,
    kTagShadowCollector = 2,
    kTagVertex = 3,
    kTagVertexLM = 4,
    kTagVertexLMRGBM = 5,
    kTagTrue = 6,
    kTagQueue = 7,
    kTagRequireOptions = 8,
    kTagForceNoShadowCasting = 9,
    kTagIgnoreProjector = 10,
    kTagShadowSupport = 11,
};
void InitializeTagRegistry();
void CleanupTagRegistry();
int32_t GetTagId(const std::string& name);
// "<unknown tag>" for an id never registered.
const std::string& GetTagName(int32_t id);

// Start-up of the keyword and tag registries and the parser state stack; clean-up frees them.
void InitializeShaderLang();
void CleanupShaderLang();

// Queue names with an optional signed offset: "Geometry+1" is 2001. False leaves queue alone.
bool ParseQueueName(const std::string& value, int32_t& queue);

enum LightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeDeferred = 10,
    kLightModeMeta = 11,
    kLightModeCount = 12,
};
enum PassType : int32_t
{
    kPassTypeVertexLit = 0,
    kPassTypeVertexLitLightmapped = 1,
    kPassTypeForward = 2,
    kPassTypeLightPrePass = 3,
    kPassTypeDeferred = 4,
    kPassTypeOther = 5,
    kLitPassTypeCount = 5,
};
PassType GetPassType(int32_t lightMode);

// The LOD limit of shaders whose own maximum is -1.
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
// Sets the global maximum LOD to its default once; the reset also forgets the current shader name.
void EnsureOneTimeSetup();
void ResetOneTimeSetup();

using TagMap = std::map<int32_t, int32_t>;

class Pass
{
public:
    enum Kind : int32_t
    {
        kNormal = 0,
        kUsePass = 1,
        kGrab = 2,
    };
    explicit Pass(Kind kind) : m_Kind(kind) {}
    void AddRef() { ++m_RefCount; }
    // The last release destroys the pass.
    void Release();
    int32_t GetRefCount() const { return m_RefCount; }

    // From the LIGHTMODE tag (unknown values log "Invalid lightMode: ..." and give ALWAYS) and the
    // REQUIREOPTIONS tag.
    void ResolveLightMode();
    bool IsSupported() const;
    // Normal passes apply their state and programs and return the vertex channels; grab passes
    // grab the screen; use passes do nothing.
    const ChannelAssignments* ApplyPass(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                        PassApplyContext& context, RuntimeShader* shader);
    // A hash of the pass, the keywords and the parameter values its programs would be applied
    // with (materials keep it for their shadow-caster pass); a key within one run.
    int32_t ComputeProgramParametersHash(const GfxDevice& device, const ShaderKeywordSet& keywords,
                                         const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;

    Kind GetKind() const { return m_Kind; }
    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    int32_t GetLightMode() const { return m_LightMode; }
    bool RequiresSoftVegetation() const { return m_RequiresSoftVegetation; }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    // The tag value's id, -1 without the tag.
    int32_t FindTag(int32_t name) const;

    std::string name;
    int32_t grabTextureName = -1;
    // The user properties the stencil reference and the programs read, sorted.
    std::vector<int32_t> referencedProperties;

private:
    ~Pass() = default;

    PassState m_State;
    Kind m_Kind;
    int32_t m_RefCount = 1;
    int32_t m_LightMode = kLightModeAlways;
    bool m_RequiresSoftVegetation = false;
    TagMap m_Tags;
};

class SubShader
{
public:
    SubShader() = default;
    // A fallback copy: the passes are shared, the derived flags start cleared.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    // Takes the caller's reference.
    void AddPass(Pass* pass);
    int32_t GetPassCount() const { return int32_t(m_Passes.size()); }
    Pass& GetPass(int32_t index) const { return *m_Passes[size_t(index)]; }
    void PostLoad();
    // False when the sub-shader cannot be used (see the console for why).
    bool RemoveUnsupportedPasses();
    int32_t FindShadowCasterPass() const;
    // Appends the passes of the name, each with one more reference.
    void FindPassesByName(const std::string& name, std::vector<Pass*>& passes) const;

    TagMap tags;
    int32_t lod = 0;
    uint32_t GetPassTypeMask() const { return m_PassTypeMask; }
    bool HasForwardAddPass() const { return m_HasForwardAdd; }
    bool ForwardAddCastsShadows() const { return m_ForwardAddCastsShadows; }
    bool UsesLitPassTypes() const { return m_UsesLitPassTypes; }
    bool CastsShadows() const { return m_CastsShadows; }
    int32_t GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int32_t GetQueue() const { return m_Queue; }

private:
    void RemovePassAt(size_t index);

    std::vector<Pass*> m_Passes;
    uint32_t m_PassTypeMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddCastsShadows = false;
    bool m_UsesLitPassTypes = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_Queue = -1;
};

class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    void AddSubShader(std::unique_ptr<SubShader> subShader) { m_SubShaders.push_back(std::move(subShader)); }
    int32_t GetSubShaderCount() const { return int32_t(m_SubShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[size_t(index)]; }
    SubShader* GetActiveSubShader() const
    {
        return m_ActiveSubShader >= 0 && m_ActiveSubShader < GetSubShaderCount() ? m_SubShaders[size_t(m_ActiveSubShader)].get()
                                                                                 : nullptr;
    }

    // Appends copies of the fallback's sub-shaders (found through the shader asset's hooks).
    void ApplyFallback();
    // Reports missing dependencies, removes unsupported sub-shaders and collects the properties
    // the passes' states are bound to.
    void ResolveDependencies();
    void RemoveUnsupportedSubShaders();
    void PostLoad();
    ShaderPropertySheet* CreatePropertySheet(MemoryLabel label) const;
    void CreateStateObjectsForKey(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global);

    int32_t GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int32_t GetPathSubShaderIndex(int32_t passType) const { return m_PathSubShaders[passType]; }
    int32_t GetQueue() const { return m_Queue; }
    bool IgnoresProjector() const { return m_IgnoreProjector; }
    // 0 no, 1 always, 2 only while LOD fading.
    int32_t GetDisableBatching() const { return m_DisableBatching; }
    bool UsesLitPassTypes() const { return m_UsesLitPassTypes; }
    const std::vector<int32_t>& GetStatePropertyIds() const { return m_StatePropertyIds; }
    ShaderPropertySheet& GetDefaultProperties() { return *m_DefaultProperties; }

    int32_t maximumLOD = -1;
    // The instance identifier of the shader asset that owns it (0 for none).
    int32_t ownerInstanceID = 0;
    std::string customEditorName;
    std::string fallbackName;
    // (dependency name, shader name) pairs.
    std::vector<std::pair<std::string, std::string>> dependencies;

private:
    std::vector<std::unique_ptr<SubShader>> m_SubShaders;
    int32_t m_PathSubShaders[kLitPassTypeCount] = {-1, -1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = 2000;
    bool m_IgnoreProjector = false;
    int32_t m_DisableBatching = 0;
    bool m_UsesLitPassTypes = false;
    std::vector<int32_t> m_StatePropertyIds;
    ShaderPropertySheet* m_DefaultProperties;
};

// What grab passes need of cameras and render textures. The render loop installs it; without
// it grab passes do nothing.
class GrabPassServices
{
public:
    virtual ~GrabPassServices() = default;
    // The size to grab (the active render texture's, else the current camera's viewport) and
    // whether the camera renders in HDR; false without a current camera.
    virtual bool GetGrabSize(int32_t& width, int32_t& height, bool& hdr) = 0;
    // A temporary render texture named "GrabPass Temp" (the default HDR format when asked), or null.
    virtual RenderTexture* GetTemporary(int32_t width, int32_t height, bool hdr) = 0;
    virtual void ReleaseTemporary(RenderTexture* texture) = 0;
    // Copies the camera's render rectangle of the current target into the texture (not flipped).
    virtual void GrabPixels(RenderTexture* texture) = 0;
    // Bilinear filtering, then the global texture property of the name, scale 1 and offset 0.
    virtual void SetAsGlobalTexture(RenderTexture* texture, int32_t name, PassApplyContext& context) = 0;
};
GrabPassServices* SetGrabPassServices(GrabPassServices* services);
// Returns every grab texture to the pool; the render loop calls it when a camera finishes.
void ReleaseGrabTextures();
// Forgets the grab textures without releasing them (after the pool was emptied).
void ClearGrabTextures();
} // namespace ShaderLang
