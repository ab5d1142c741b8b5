/*
 * Turns parsed shaders into ones that can draw: it removes what the device cannot run, appends the
 * sub-shaders of a fallback, picks a sub-shader for each lit pass type and applies passes. Tag
 * names become small integer ids through a main-thread registry, and the selection code compares
 * those ids. Pruning also resolves each pass's light mode, which SubShader::PostLoad reads, so it
 * has to come before the post-load for the tags to count. Passes are reference counted, because a
 * shader and its fallback share them. Screen grabs are kept in shared variables until they are
 * released or cleared.
 */
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
// Tags that differ only in case are one key, so the first spelling registered is the one
// GetTagName returns.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The id is the index into names, whose entries point at the map's own keys. Map nodes do not move
// on insertion and nothing is erased, so the pointers last as long as the registry.
struct TagRegistry
{
    MainThreadRegistryCheck threadCheck{"The shader tag registry"};
    std::map<std::string, int32_t, CaseInsensitiveLess> ids;
    std::vector<const std::string*> names;
};
std::unique_ptr<TagRegistry> s_TagRegistry;

// Registered first into an empty registry, so each position is the tag's id, for example 3 to 5
// for the three vertex tags. The kTag constants must follow this order, and no two entries may
// differ only in case, or later ids would shift.
constexpr const char* kFixedTags[] = {
    "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex",   "VertexLM",        "VertexLMRGBM",
    "true",      "QUEUE",        "REQUIREOPTIONS",  "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
};

struct LightModeEntry
{
    const char* name;
    PassType passType;
};
// The index is the light mode, so the order must agree with the kLightMode constants. The array
// has a fixed size: with an entry too few, its tail would hold null names that the lookup in
// ResolveLightMode would compare.
constexpr LightModeEntry kLightModes[kLightModeCount] = {
    {"ALWAYS", kPassTypeOther},          {"VERTEX", kPassTypeVertexLit},
    {"VERTEXLM", kPassTypeVertexLitLightmapped}, {"VERTEXLMRGBM", kPassTypeVertexLitLightmapped},
    {"FORWARDBASE", kPassTypeForward},   {"FORWARDADD", kPassTypeForward},
    {"PREPASSBASE", kPassTypeLightPrePass}, {"PREPASSFINAL", kPassTypeLightPrePass},
    {"SHADOWCASTER", kPassTypeOther},    {"SHADOWCOLLECTOR", kPassTypeOther},
    {"DEFERRED", kPassTypeDeferred},     {"META", kPassTypeOther},
};

struct QueueEntry
{
    const char* name;
    int32_t value;
};
// None of these names is a prefix of another, so at most one entry can match and the order does
// not matter.
constexpr QueueEntry kQueues[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

constexpr int32_t kDefaultQueue = 2000;
constexpr int32_t kDefaultMaximumLOD = 2147483647;
// SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE.
constexpr uint64_t kShadowKeywordMask = 0x1C0;

int32_t s_GlobalMaximumLOD = -1;
bool s_OneTimeSetupDone = false;

// Changes ASCII letters only, so the result does not depend on the C locale.
std::string ToUpperASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Always, shadow and meta passes are left out: they do not make a sub-shader a candidate for a lit
// path.
bool CountsInPassTypeMask(int32_t lightMode)
{
    return (lightMode >= kLightModeVertex && lightMode <= kLightModePrePassFinal) || lightMode == kLightModeDeferred;
}

// Scans the keyword sets, so the answer does not depend on UpdateShadowKeywordsFlag having run.
// The mask covers bits 6 to 8 of the first word. A stage without a program counts as having no
// shadow variant.
bool ProgramHasShadowVariant(const Program* program)
{
    if (!program)
        return false;
    const auto& sets = program->GetKeywordSets();
    return std::any_of(sets.begin(), sets.end(),
                       [](const ShaderKeywordSet& set) { return (set.words[0] & kShadowKeywordMask) != 0; });
}

// The shader name fills the first %s. The pass name is handed over even when the format has no
// second %s, as the extra argument is then ignored; a format with two needs a pass name.
void PrintUnsupported(const char* format, const char* passName = nullptr)
{
    ConsolePrint("WARNING: Shader ");
    ConsolePrint(format, GetCurrentShaderName().c_str(), passName);
}

// Leaves the queue as it was when the tag is missing or its name is unknown, so callers set their
// default first: -1 for a sub-shader, 2000 for a shader.
void ParseQueueTag(const TagMap& tags, int32_t& queue)
{
    const auto tag = tags.find(kTagQueue);
    if (tag == tags.end())
        return;
    const std::string& value = GetTagName(tag->second);
    if (!ParseQueueName(value, queue))
        KV_LOG_ERROR(("Undefined Queue: '" + value + "'").c_str());
}

GrabPassServices* s_GrabServices = nullptr;
RenderTexture* s_SharedGrabTexture = nullptr;
// One name can occur more than once: a texture that could not be made leaves a null entry, which
// lookups pass over.
std::vector<std::pair<int32_t, RenderTexture*>> s_NamedGrabTextures;
} // namespace

void InitializeTagRegistry()
{
    // Set before the loop, because GetTagId calls back here while there is no registry. Ids from
    // an earlier registry mean nothing in the new one, apart from the fixed tags.
    s_TagRegistry = std::make_unique<TagRegistry>();
    for (const char* tag : kFixedTags)
        GetTagId(tag);
}

void CleanupTagRegistry()
{
    s_TagRegistry.reset();
}

int32_t GetTagId(const std::string& name)
{
    if (!s_TagRegistry)
        InitializeTagRegistry();
    s_TagRegistry->threadCheck.Check();
    // The proposed id is the current count and is used only if the name is new. After the twelve
    // fixed tags, 0 to 11, the next new name gets 12, and asking again in any case returns 12.
    const auto [entry, added] = s_TagRegistry->ids.emplace(name, int32_t(s_TagRegistry->names.size()));
    if (added)
        s_TagRegistry->names.push_back(&entry->first);
    return entry->second;
}

const std::string& GetTagName(int32_t id)
{
    // Static, so the returned reference stays valid even without a registry. The reference to a
    // known name lasts only until the registry is cleaned up or made again.
    static const std::string kUnknown = "<unknown tag>";
    if (!s_TagRegistry)
        return kUnknown;
    s_TagRegistry->threadCheck.Check();
    if (id < 0 || size_t(id) >= s_TagRegistry->names.size())
        return kUnknown;
    return *s_TagRegistry->names[size_t(id)];
}

void InitializeShaderLang()
{
    InitializeShaderKeywords();
    InitializeTagRegistry();
}

void CleanupShaderLang()
{
    CleanupShaderKeywords();
    CleanupTagRegistry();
}

bool ParseQueueName(const std::string& value, int32_t& queue)
{
    // Accepts a queue name in any case with an optional offset: "Geometry+10" gives 2000 + 10 =
    // 2010 and "transparent-5" gives 2995. The queue is written only on success.
    const std::string upper = ToUpperASCII(value);
    for (const QueueEntry& entry : kQueues)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // If strtol consumed nothing, the text after the name is not a number, as in "GEOMETRYX",
        // and the value is rejected. Text after a valid number is ignored.
        if (end != rest)
        {
            queue = entry.value + int32_t(offset);
            return true;
        }
    }
    return false;
}

PassType GetPassType(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModes[lightMode].passType : kPassTypeOther;
}

int32_t GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    s_GlobalMaximumLOD = lod;
}

void EnsureOneTimeSetup()
{
    if (s_OneTimeSetupDone)
        return;
    // Overwrites a limit set before the first call. Until then the limit starts at -1, which no
    // sub-shader with a LOD of 0 or more can meet.
    s_GlobalMaximumLOD = kDefaultMaximumLOD;
    s_OneTimeSetupDone = true;
}

void ResetOneTimeSetup()
{
    // The limit keeps its value for now; the next EnsureOneTimeSetup puts the default back.
    s_OneTimeSetupDone = false;
    SetCurrentShaderName(std::string());
}

// Passes.

void Pass::Release()
{
    // The last release deletes the pass, so a caller must not touch it afterwards unless it holds
    // another reference.
    if (--m_RefCount == 0)
        delete this;
}

// -1 stands for a missing tag and cannot be mistaken for a value, as ids start at 0.
int32_t Pass::FindTag(int32_t name) const
{
    const auto tag = m_Tags.find(name);
    return tag == m_Tags.end() ? -1 : tag->second;
}

void Pass::ResolveLightMode()
{
    // The default also stands when the tag names no known mode; that case is logged and the pass
    // is treated as an always pass.
    m_LightMode = kLightModeAlways;
    const int32_t lightMode = FindTag(kTagLightMode);
    if (lightMode != -1)
    {
        const std::string& value = GetTagName(lightMode);
        const auto known = std::find_if(std::begin(kLightModes), std::end(kLightModes), [&](const LightModeEntry& entry) {
            return strcasecmp(entry.name, value.c_str()) == 0;
        });
        if (known != std::end(kLightModes))
            m_LightMode = int32_t(known - std::begin(kLightModes));
        else
            KV_LOG_ERROR(("Invalid lightMode: " + value).c_str());
    }
    const int32_t options = FindTag(kTagRequireOptions);
    // A substring search, so the option is found in any case and also among others in the same
    // tag.
    m_RequiresSoftVegetation =
        options != -1 && ToUpperASCII(GetTagName(options)).find("SOFTVEGETATION") != std::string::npos;
}

bool Pass::IsSupported() const
{
    // A use-pass entry still in the list has nothing to draw with and counts as unsupported.
    if (m_Kind == kUsePass)
        return false;
    if (m_Kind == kGrab)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return caps.hasRenderToTexture && caps.maxColorAttachments > 0;
    }
    // Only the presence of the programs is checked. A fragment program that holds just a combined
    // half passes; whether a variant runs is found out at selection.
    if (!m_State.GetProgram(kStageVertex))
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no vertex shader\n", name.c_str());
        return false;
    }
    if (!m_State.GetProgram(kStageFragment))
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no fragment shader\n", name.c_str());
        return false;
    }
    return m_State.IsBlendSupported();
}

namespace
{
RenderTexture* GrabScreen(GrabPassServices& services, int32_t name, PassApplyContext& context)
{
    int32_t width = 0, height = 0;
    bool hdr = false;
    // Without a grab size nothing is grabbed or bound, and textures from earlier grabs stay as
    // they are.
    if (!services.GetGrabSize(width, height, hdr))
        return nullptr;
    RenderTexture* texture = nullptr;
    if (name == -1)
    {
        // Every unnamed grab takes the screen anew. The previous texture is given back first, so
        // at most one shared temporary is held.
        if (s_SharedGrabTexture)
            services.ReleaseTemporary(s_SharedGrabTexture);
        texture = s_SharedGrabTexture = services.GetTemporary(width, height, hdr);
        if (texture)
            services.GrabPixels(texture);
    }
    else
    {
        const auto named = std::find_if(s_NamedGrabTextures.begin(), s_NamedGrabTextures.end(),
                                        [&](const auto& entry) { return entry.first == name && entry.second; });
        // A named grab is taken once and reused by later passes with that name until the grab
        // textures are released or cleared.
        if (named != s_NamedGrabTextures.end())
            texture = named->second;
        else
        {
            // A name whose earlier texture could not be made gets a new one, grabbed like a first use.
            texture = services.GetTemporary(width, height, hdr);
            s_NamedGrabTextures.emplace_back(name, texture);
            if (texture)
                services.GrabPixels(texture);
        }
    }
    if (texture)
    {
        // Bound again on reuse too, since this context may not have it yet. A name other than -1
        // is itself the property id to bind.
        services.SetAsGlobalTexture(texture, name == -1 ? PropertyNameToId("_GrabTexture") : name, context);
    }
    return texture;
}
} // namespace

const ChannelAssignments* Pass::ApplyPass(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                          PassApplyContext& context, RuntimeShader* shader)
{
    // Only a normal pass returns channels. A grab pass works through its side effect, does nothing
    // when no services are set, and returns null like a use-pass.
    if (m_Kind == kNormal)
        return m_State.Apply(device, key, material, context, shader);
    if (m_Kind == kGrab && s_GrabServices)
        GrabScreen(*s_GrabServices, grabTextureName, context);
    return nullptr;
}

int32_t Pass::ComputeProgramParametersHash(const GfxDevice& device, const ShaderKeywordSet& keywords,
                                           const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    return m_State.ComputeProgramParametersHash(device, this, keywords, material, global);
}

GrabPassServices* SetGrabPassServices(GrabPassServices* services)
{
    // Returns the previous services so that a caller can put them back.
    return std::exchange(s_GrabServices, services);
}

void ReleaseGrabTextures()
{
    // Textures go back through the services set at this moment, so release them before changing
    // the services. With none set, the pointers are only forgotten.
    if (s_GrabServices)
    {
        if (s_SharedGrabTexture)
            s_GrabServices->ReleaseTemporary(s_SharedGrabTexture);
        for (const auto& [name, texture] : s_NamedGrabTextures)
            if (texture)
                s_GrabServices->ReleaseTemporary(texture);
    }
    ClearGrabTextures();
}

void ClearGrabTextures()
{
    s_SharedGrabTexture = nullptr;
    s_NamedGrabTextures.clear();
}

// Sub-shaders.

SubShader::SubShader(const SubShader& other)
    : tags(other.tags), lod(other.lod), m_Passes(other.m_Passes), m_CastsShadows(other.m_CastsShadows),
      m_ShadowCasterPass(other.m_ShadowCasterPass)
{
    // The copy shares the pass objects and needs a reference to each, as both destructors release
    // them. The pass type mask and queue are not copied; PostLoad works them out.
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    // Takes over the caller's reference instead of adding one.
    m_Passes.push_back(pass);
}

void SubShader::RemovePassAt(size_t index)
{
    // The index must be in range. Later passes move down by one, so stored pass indices such as
    // the shadow caster's have to be looked up again.
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(index));
}

int32_t SubShader::FindShadowCasterPass() const
{
    for (size_t index = 0; index < m_Passes.size(); ++index)
    {
        // Reads the tag and not the resolved light mode, so it also works before ResolveLightMode.
        // The first match wins.
        const int32_t lightMode = m_Passes[index]->FindTag(kTagLightMode);
        if (lightMode != -1 && strcasecmp(GetTagName(lightMode).c_str(), "SHADOWCASTER") == 0)
            return int32_t(index);
    }
    return -1;
}

void SubShader::FindPassesByName(const std::string& name, std::vector<Pass*>& passes) const
{
    for (Pass* pass : m_Passes)
        if (pass->name == name)
        {
            // Each pass found carries a reference that the caller must release. Results are
            // appended to what the vector already holds.
            pass->AddRef();
            passes.push_back(pass);
        }
}

bool SubShader::RemoveUnsupportedPasses()
{
    uint32_t removedTypes = 0;
    bool removed = false;
    for (size_t index = 0; index < m_Passes.size();)
    {
        Pass& pass = *m_Passes[index];
        // Resolved here, before the support check, so that the mode is known both for a removed
        // pass's type and for the kept passes in the second loop.
        pass.ResolveLightMode();
        if (pass.IsSupported())
        {
            ++index;
            continue;
        }
        const int32_t lightMode = pass.FindTag(kTagLightMode);
        // An unsupported pass with no light mode, or with a vertex one, makes the whole sub-shader
        // unusable. The list may be partly pruned by then, which does not matter because the
        // caller erases the sub-shader.
        if (lightMode == -1 || (lightMode >= kTagVertex && lightMode <= kTagVertexLMRGBM))
            return false;
        removedTypes |= 1u << GetPassType(pass.GetLightMode());
        // The index is not advanced, as the next pass has just moved into this place.
        RemovePassAt(index);
        removed = true;
    }
    // Removes the remaining passes of each type that lost one, so no path is left with half its
    // passes: if FORWARDADD is unsupported, a supported FORWARDBASE goes too, as both are of the
    // forward type.
    if (removedTypes != 0)
        for (size_t index = 0; index < m_Passes.size();)
        {
            if (removedTypes & (1u << GetPassType(m_Passes[index]->GetLightMode())))
                RemovePassAt(index);
            else
                ++index;
        }
    if (removed && m_ShadowCasterPass != -1)
        m_ShadowCasterPass = FindShadowCasterPass();
    if (!m_Passes.empty())
        return true;
    PrintUnsupported("Unsupported: '%s' - All passes removed\n");
    return false;
}

void SubShader::PostLoad()
{
    m_PassTypeMask = 0;
    m_ForwardAddCastsShadows = false;
    m_UsesLitPassTypes = false;
    bool hasAlwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        const int32_t lightMode = pass->GetLightMode();
        if (CountsInPassTypeMask(lightMode))
            m_PassTypeMask |= 1u << GetPassType(lightMode);
        // Tests the mask gathered from real passes. The mask filled in after the loop for
        // always-only sub-shaders comes too late to count as lit.
        if (m_PassTypeMask & ((1u << kPassTypeVertexLit) | (1u << kPassTypeForward) | (1u << kPassTypeLightPrePass)))
            m_UsesLitPassTypes = true;
        if (lightMode == kLightModeAlways)
            hasAlwaysPass = true;
        if (lightMode == kLightModeForwardAdd)
        {
            m_HasForwardAdd = true;
            // The tag's presence is enough, whatever its value. Without it, one stage with a
            // shadow variant decides, and the search stops there.
            bool shadows = pass->FindTag(kTagShadowSupport) != -1;
            for (int32_t stage = 0; stage < kStageCount && !shadows; ++stage)
                shadows = ProgramHasShadowVariant(pass->GetState().GetProgram(stage));
            m_ForwardAddCastsShadows = m_ForwardAddCastsShadows || shadows;
        }
    }
    // A sub-shader with always passes and none of a counted type can serve the vertex-lit and
    // forward paths, so it is offered to both.
    if (m_PassTypeMask == 0 && hasAlwaysPass)
        m_PassTypeMask = (1u << kPassTypeVertexLit) | (1u << kPassTypeForward);
    m_ShadowCasterPass = FindShadowCasterPass();
    const auto noShadows = tags.find(kTagForceNoShadowCasting);
    if (noShadows != tags.end() && noShadows->second == kTagTrue)
        m_CastsShadows = false;
    m_Queue = -1;
    ParseQueueTag(tags, m_Queue);
}

// Runtime shaders.

RuntimeShader::RuntimeShader() : m_DefaultProperties(KV_NEW(ShaderPropertySheet, kMemShader, kMemShader)) {}

RuntimeShader::~RuntimeShader()
{
    m_DefaultProperties->Release(kMemShader);
    m_SubShaders.clear();
}

void RuntimeShader::ApplyFallback()
{
    // No fallback name is not an error. A name that is unknown and a name known without a runtime
    // shader are reported separately, and both leave the shader as it was.
    if (fallbackName.empty())
        return;
    ShaderAssetHooks* hooks = GetShaderAssetHooks();
    RuntimeShader* fallback = nullptr;
    if (!hooks || !hooks->FindShaderForParse(fallbackName, fallback))
    {
        ConsolePrint("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
        return;
    }
    if (!fallback)
    {
        ConsolePrint("Shader '%s': failed to set fallback shader '%s'\n", GetCurrentShaderName().c_str(),
                     fallbackName.c_str());
        return;
    }
    m_SubShaders.reserve(m_SubShaders.size() + fallback->m_SubShaders.size());
    // Appended behind the shader's own sub-shaders, which keep precedence because PostLoad takes
    // the first that fits. The copies are new objects but share their passes with the fallback.
    for (const auto& subShader : fallback->m_SubShaders)
        m_SubShaders.push_back(std::make_unique<SubShader>(*subShader));
}

void RuntimeShader::ResolveDependencies()
{
    ShaderAssetHooks* hooks = GetShaderAssetHooks();
    for (const auto& [dependency, shaderName] : dependencies)
    {
        RuntimeShader* found = nullptr;
        // The lookup only decides whether to report a missing dependency; a missing one does not
        // stop the loading.
        if (!hooks || !hooks->FindShaderForParse(shaderName, found))
            ConsolePrint("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                         dependency.c_str(), shaderName.c_str());
    }
    // Comes before the collection below, so passes that were removed add no state properties.
    RemoveUnsupportedSubShaders();
    for (const auto& subShader : m_SubShaders)
        for (int32_t index = 0; index < subShader->GetPassCount(); ++index)
            subShader->GetPass(index).GetState().CollectStateProperties(*m_DefaultProperties, m_StatePropertyIds);
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    // Runs from the back, so erasing an entry moves only those already visited.
    for (size_t index = m_SubShaders.size(); index-- > 0;)
        if (!m_SubShaders[index]->RemoveUnsupportedPasses())
            m_SubShaders.erase(m_SubShaders.begin() + std::ptrdiff_t(index));
}

void RuntimeShader::PostLoad()
{
    // Looked up each time: the registry may have been made again since the last post-load.
    const int32_t disableBatchingTag = GetTagId("DisableBatching");
    const int32_t lodFadingTag = GetTagId("LodFading");
    m_UsesLitPassTypes = false;
    for (const auto& subShader : m_SubShaders)
    {
        subShader->PostLoad();
        m_UsesLitPassTypes = m_UsesLitPassTypes || subShader->UsesLitPassTypes();
    }
    // A shader's own limit of -1 means that it follows the global one.
    const int32_t limit = maximumLOD == -1 ? GetGlobalMaximumLOD() : maximumLOD;
    auto eligible = [&](const SubShader& subShader) { return subShader.GetPassCount() >= 1 && subShader.lod <= limit; };
    m_ActiveSubShader = -1;
    for (int32_t path = 0; path < kLitPassTypeCount; ++path)
    {
        m_PathSubShaders[path] = -1;
        for (int32_t index = 0; index < GetSubShaderCount(); ++index)
        {
            const SubShader& subShader = *m_SubShaders[size_t(index)];
            if (!eligible(subShader))
                continue;
            // The first eligible sub-shader of all, whether or not it serves a lit path. It is
            // settled in the first round of the path loop.
            if (m_ActiveSubShader < 0)
                m_ActiveSubShader = index;
            if (subShader.GetPassTypeMask() & (1u << path))
            {
                m_PathSubShaders[path] = index;
                break;
            }
        }
        // A richer path is offered only by a sub-shader no later than those of the simpler paths.
        if (path >= kPassTypeForward && m_PathSubShaders[path] != -1)
            for (int32_t simpler = 0; simpler < path; ++simpler)
                if (m_PathSubShaders[simpler] != -1 && m_PathSubShaders[simpler] < m_PathSubShaders[path])
                {
                    // If this path found sub-shader 1 and a simpler one found 0, this path is
                    // withdrawn; if both found the same sub-shader, both stay.
                    m_PathSubShaders[path] = -1;
                    break;
                }
    }
    // Index 0 is used even when nothing is eligible. A shader with no sub-shaders is caught by the
    // null check below.
    if (m_ActiveSubShader < 0)
        m_ActiveSubShader = 0;
    // Defaults are set before the early return, so a shader without an active sub-shader keeps no
    // values from an earlier post-load.
    m_Queue = kDefaultQueue;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    const SubShader* active = GetActiveSubShader();
    if (!active)
        return;
    ParseQueueTag(active->tags, m_Queue);
    auto tagValue = [&](int32_t name) {
        const auto tag = active->tags.find(name);
        return tag == active->tags.end() ? -1 : tag->second;
    };
    m_IgnoreProjector = tagValue(kTagIgnoreProjector) == kTagTrue;
    const int32_t batching = tagValue(disableBatchingTag);
    // 1 when the tag is true, 2 when it is LodFading, and 0 for any other value or no tag.
    m_DisableBatching = batching == kTagTrue ? 1 : batching == lodFadingTag ? 2 : 0;
}

ShaderPropertySheet* RuntimeShader::CreatePropertySheet(MemoryLabel label) const
{
    // The sheet starts from the shader's defaults; the label serves both the allocation and the
    // sheet's own constructor argument.
    return KV_NEW(ShaderPropertySheet, label, label, *m_DefaultProperties);
}

void RuntimeShader::CreateStateObjectsForKey(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                             const ShaderPropertySheet* global)
{
    for (const auto& subShader : m_SubShaders)
        for (int32_t index = 0; index < subShader->GetPassCount(); ++index)
        {
            // Covers all sub-shaders, not just the active one, so a later change of the LOD limit
            // finds its states made. Grab and use-passes are skipped, as they do not apply a
            // state.
            Pass& pass = subShader->GetPass(index);
            if (pass.GetKind() == Pass::kNormal)
                pass.GetState().CreateStateObjects(device, key, material, global);
        }
}
} // namespace ShaderLang
