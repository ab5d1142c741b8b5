#include "Runtime/Shaders/ShaderPropertyNames.h"

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
constexpr const char* kUninitializedName = "<noninit>";

std::unique_ptr<ShaderPropertyNameTable>& ProcessTable()
{
    static std::unique_ptr<ShaderPropertyNameTable> table;
    return table;
}

// Requests made during static initialisation, before the table exists.
std::vector<std::pair<FastPropertyName*, std::string>>& PendingRequests()
{
    static std::vector<std::pair<FastPropertyName*, std::string>> pending;
    return pending;
}
} // namespace

int32_t ShaderPropertyNameTable::FindOrAdd(std::string_view name)
{
    std::string key(name);
    if (auto found = m_IDs.find(key); found != m_IDs.end())
        return found->second;
    int32_t identifier = -1;
    if (!m_Builtins || !m_Builtins(name, identifier))
        identifier = m_NextUserID++;
    auto added = m_IDs.emplace(std::move(key), identifier).first;
    m_Names.emplace(identifier, &added->first);
    return identifier;
}

const char* ShaderPropertyNameTable::GetName(int32_t identifier) const
{
    auto found = m_Names.find(identifier);
    return found == m_Names.end() ? kUninitializedName : found->second->c_str();
}

void FastPropertyName::Init(const char* name)
{
    if (!name)
        index = -1;
    else if (ShaderPropertyNameTable* table = GetFastPropertyNameTable())
        index = table->FindOrAdd(name);
    else
        PendingRequests().emplace_back(this, name);
}

const char* FastPropertyName::GetName() const
{
    const ShaderPropertyNameTable* table = GetFastPropertyNameTable();
    return table ? table->GetName(index) : kUninitializedName;
}

void InitializeFastPropertyNames(BuiltinShaderPropertyLookup builtins)
{
    if (ProcessTable())
        return;
    ProcessTable() = std::make_unique<ShaderPropertyNameTable>(builtins);
    for (auto& [property, name] : PendingRequests())
        property->index = ProcessTable()->FindOrAdd(name);
    std::vector<std::pair<FastPropertyName*, std::string>>().swap(PendingRequests());
    // GPU program parameter tables name their uniforms through this table from now on.
    SetShaderPropertyNameResolver([](const char* name) { return ProcessTable()->FindOrAdd(name); });
}

void CleanupFastPropertyNames()
{
    SetShaderPropertyNameResolver(nullptr);
    ProcessTable().reset();
}

ShaderPropertyNameTable* GetFastPropertyNameTable()
{
    return ProcessTable().get();
}

int32_t ScriptingStringToPropertyID(const char* utf8Text)
{
    // Script calls run after engine start; without a table there is nothing to name.
    ShaderPropertyNameTable* table = GetFastPropertyNameTable();
    return utf8Text && table ? table->FindOrAdd(utf8Text) : -1;
}
