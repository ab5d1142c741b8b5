/*
 * Keeps shaders findable by name, stores that registry, and resolves names while one shader's
 * parse refers to another. m_ObjectToName is the source of truth; m_NameToObject is derived from
 * it and is rebuilt after a read or an added shader. A lookup tries the name as given, then its
 * replacement from a fixed table of superseded names. The parse-time lookup uses either this
 * registry or, for baked shaders, just the caller's dependency list. Because the current shader
 * name is global state of ShaderLang, the parse helpers save it first and put it back afterwards.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/Program.h"
#include "Runtime/Shaders/StoredPairs.h"

namespace
{
// Option bit of the transfer: the shader map is stored only when shaders are preloaded.
constexpr uint32_t kShaderMapOnlyWithPreloadOption = 1u << 25;
// Hidden and never saved: such a shader does not replace an earlier one of the same name.
constexpr uint32_t kHiddenNeverSavedFlags = 61;

// One rename: a lookup that fails for oldName may be repeated with currentName. Both point to
// string literals, so they stay valid for the whole run.
struct SupersededShaderName
{
    // Compared byte for byte, including case and leading spaces: " Diffuse" and "Diffuse" are
    // separate rows, though both lead to "Legacy Shaders/Diffuse".
    const char* oldName;
    const char* currentName;
};
// Rows 0-37 and 67 map a name to "Legacy Shaders/" followed by it.
constexpr SupersededShaderName kSupersededShaderNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or removing a row stops the build until this count is changed too; the row numbers quoted
// above the table then need checking as well.
static_assert(std::size(kSupersededShaderNames) == 78, "the superseded-name table has 78 rows");

using ShaderNamePair = StoredPair<PPtr<Shader>, std::string>;
using StoredObjectToName = StoredPairList<ShaderNamePair>;

// Wrapper that exists for the transfer: it adds a level to the stored layout, so the pairs lie in
// m_ObjectToName inside m_Shaders rather than directly in m_Shaders.
struct StoredNameToObjectMap
{
    StoredObjectToName objectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(objectToName, "m_ObjectToName");
    }
};
} // namespace

// Reading and writing share this body, so both see the fields in the same order. The map goes
// through a temporary pair list in either direction, and only the steps around that list differ.
template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // With the option bit clear the map is always transferred; with it set, only if
    // m_PreloadShaders is true. When skipped, both maps keep their present content.
    if ((transfer.GetFlags() & kShaderMapOnlyWithPreloadOption) == 0 || m_PreloadShaders)
    {
        // The pairs are copies because the keys of a map are const: a transfer that changes
        // references could not write into m_ObjectToName directly, nor could its ordering survive
        // that.
        StoredNameToObjectMap stored;
        if constexpr (!TransferFunction::kIsReading)
            for (const auto& [shader, name] : m_ObjectToName)
                stored.objectToName.entries.push_back({shader, name});
        transfer.Transfer(stored, "m_Shaders");
        if constexpr (TransferFunction::kIsReading)
        {
            // What was read replaces the earlier content instead of merging with it. If the list
            // names the same shader twice, emplace keeps the first pair.
            m_ObjectToName.clear();
            for (ShaderNamePair& pair : stored.objectToName.entries)
                m_ObjectToName.emplace(pair.first, std::move(pair.second));
            RebuildNameToObject();
        }
        else
        {
            // What a remap wrote back goes to the entries it came from, in map order.
            std::map<PPtr<Shader>, std::string, ShaderReferenceLess> remapped;
            // Rebuilding the map from the list sorts it again by the possibly changed references.
            for (ShaderNamePair& pair : stored.objectToName.entries)
                remapped.emplace(pair.first, std::move(pair.second));
            // A smaller size means that two references became equal and one name was dropped. With
            // three entries of which two now point to the same shader, remapped holds 2, 2 differs
            // from 3, and the old map stays.
            if (remapped.size() == m_ObjectToName.size())
                m_ObjectToName.swap(remapped);
        }
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}
KV_IMPLEMENT_OBJECT_TRANSFER(ScriptMapper)

void ScriptMapper::AddShader(PPtr<Shader> shader, const std::string& name)
{
    // emplace does not overwrite: a shader that is already registered keeps its first name, and
    // the new one is ignored.
    m_ObjectToName.emplace(shader, name);
    RebuildNameToObject();
}

// Inverts m_ObjectToName from scratch, so its cost grows with the whole registry on every call.
// Any change to m_ObjectToName that should be visible to FindShaderExact has to be followed by
// this.
void ScriptMapper::RebuildNameToObject()
{
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

// Picks among the shaders registered under one name. The first that dereferences is taken whatever
// its flags; after that, any shader lacking at least one of the flag bits replaces the candidate,
// so the last such shader wins. Returns null if no entry dereferences.
Shader* ScriptMapper::FindShaderExact(const std::string& name) const
{
    Shader* candidate = nullptr;
    const auto [first, last] = m_NameToObject.equal_range(name);
    for (auto entry = first; entry != last; ++entry)
    {
        Shader* shader = entry->second.Dereference();
        // All bits of the mask must be set to count as hidden: flags 61 or 63 give 61 after
        // masking and do not replace a candidate, while flags 1 give 1 and do.
        if (shader && (!candidate || (shader->GetHideFlags() & kHiddenNeverSavedFlags) != kHiddenNeverSavedFlags))
            candidate = shader;
    }
    return candidate;
}

// The exact name comes first, so a registered shader that really is called "Diffuse" wins over
// "Legacy Shaders/Diffuse". One renaming step is enough, since no currentName in the table is
// itself an oldName.
Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = FindShaderExact(name))
        return shader;
    const char* current = LookUpSupersededShaderName(name.c_str());
    return current ? FindShaderExact(current) : nullptr;
}

ScriptMapper* GetScriptMapper()
{
    // Gives null when the slot is empty or holds a manager of another type, so callers must test
    // the result.
    return dynamic_cast<ScriptMapper*>(GetManagerAt(kScriptMapperSlot));
}

// Linear search for the whole name, which must not be null. The result points into the static
// table, so the caller neither frees nor copies it; null means the name was not superseded.
const char* LookUpSupersededShaderName(const char* name)
{
    for (const SupersededShaderName& row : kSupersededShaderNames)
        if (std::strcmp(row.oldName, name) == 0)
            return row.currentName;
    return nullptr;
}

// Lets one shader be parsed in the middle of another's parse without losing the outer one's
// current name. A shader that needs no parse leaves that state untouched.
void ParseShaderKeepingCurrentName(Shader& shader)
{
    if (!shader.NeedsParse())
        return;
    // Taken as an own copy before parsing, so that it still holds the outer name once the parse
    // has set another.
    std::string current = ShaderLang::GetCurrentShaderName();
    shader.ParseIfNeeded();
    ShaderLang::SetCurrentShaderName(std::move(current));
}

// Resolves a reference to another shader and returns it parsed, or null. If baked, only the listed
// dependencies are candidates and the list is not added to here; otherwise the registry is asked,
// and the shader found is recorded as a dependency.
Shader* FindShaderForParse(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    std::string current = ShaderLang::GetCurrentShaderName();
    Shader* found = nullptr;
    if (baked)
    {
        // Both names are tested on each dependency, so list order decides. For "Diffuse" with
        // "Legacy Shaders/Diffuse" listed before "Diffuse", the first is returned, whereas
        // FindShader would prefer the exact name.
        const char* currentName = LookUpSupersededShaderName(name.c_str());
        // A lookup may parse a dependency, which may grow no list but this walk's own.
        for (size_t index = 0; index < dependencies.size() && !found; ++index)
        {
            Shader* shader = dependencies[index].Dereference();
            if (!shader)
                continue;
            // Has to precede the comparison, which reads the name from the shader's own text after
            // any pending parse.
            ParseShaderKeepingCurrentName(*shader);
            const std::string& declared = shader->GetClassSpecificText();
            if (declared == name || (currentName && declared == currentName))
                found = shader;
        }
    }
    else if (const ScriptMapper* mapper = GetScriptMapper())
        found = mapper->FindShader(name);
    // Restored before the early return, so a failed lookup also leaves the caller's current name
    // as it was.
    ShaderLang::SetCurrentShaderName(std::move(current));
    if (!found)
        return nullptr;
    ParseShaderKeepingCurrentName(*found);
    // The search keeps the list free of repeats when the same shader is referenced several times.
    if (!baked && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
        dependencies.push_back(PPtr<Shader>(found));
    return found;
}
