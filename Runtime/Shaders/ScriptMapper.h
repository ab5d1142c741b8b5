#pragma once
// Shaders by name: the script mapper (global manager, slot 4) keeps the map from shader names to
// shader assets and answers lookups, retrying the superseded names of built-in shaders. The
// lookup the shader converter uses searches a baked shader's dependency list only, else asks the
// script mapper and records what it found in the dependency list.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"

class Shader;

// Shader references ordered by instance identifier (nothing is loaded to compare them).
struct ShaderReferenceLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

class ScriptMapper : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The shader of the name (or of its current name when it is superseded); null when none.
    // Of several shaders with one name the last wins unless it is hidden and never saved.
    Shader* FindShader(const std::string& name) const;
    // Building the map in code (the content writer, tests); an asset already listed keeps its name.
    void AddShader(PPtr<Shader> shader, const std::string& name);

    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    const std::map<PPtr<Shader>, std::string, ShaderReferenceLess>& GetObjectToName() const { return m_ObjectToName; }

protected:
    ~ScriptMapper() override = default;

private:
    Shader* FindShaderExact(const std::string& name) const;
    void RebuildNameToObject();

    std::map<PPtr<Shader>, std::string, ShaderReferenceLess> m_ObjectToName;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject;
    bool m_PreloadShaders = false;
};

// The manager of slot 4; null before the global managers are loaded.
ScriptMapper* GetScriptMapper();

// The current name of a superseded built-in shader name; null when the name is not superseded.
const char* LookUpSupersededShaderName(const char* name);

// The lookup of fallbacks, dependency pairs and use-passes while a shader converts (found
// shaders are parsed first, keeping the current shader name); a non-baked lookup appends what it
// found to the dependency list.
Shader* FindShaderForParse(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
// Parses a shader whose text has not been parsed yet, keeping the current shader name.
void ParseShaderKeepingCurrentName(Shader& shader);
