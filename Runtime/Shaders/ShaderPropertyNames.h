#pragma once
// Shader property names and the 32-bit identifiers the engine addresses them by. The top two
// bits give the kind: 0 a user name (numbered in the order names are first seen), then built-in
// vector, matrix and texture values of the graphics device, whose low 30 bits are the value's
// index. -1 names no property. The name table keeps its own copy of every name it has numbered.
//
// Main thread only. Identifiers asked for before the process-wide table exists (static
// initialisers) are recorded and filled in when it is created.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

enum ShaderPropertyKind : uint32_t
{
    kShaderPropertyUser = 0,
    kShaderPropertyBuiltinVector = 0x40000000u,
    kShaderPropertyBuiltinMatrix = 0x80000000u,
    kShaderPropertyBuiltinTexture = 0xC0000000u,
    kShaderPropertyKindMask = 0xC0000000u,
};

// The graphics device's built-in value names: true and the identifier (index OR kind) of a
// built-in name, false for any other name.
using BuiltinShaderPropertyLookup = bool (*)(std::string_view name, int32_t& identifier);

class ShaderPropertyNameTable
{
public:
    explicit ShaderPropertyNameTable(BuiltinShaderPropertyLookup builtins = nullptr) : m_Builtins(builtins) {}
    ShaderPropertyNameTable(const ShaderPropertyNameTable&) = delete;
    ShaderPropertyNameTable& operator=(const ShaderPropertyNameTable&) = delete;

    // The identifier already given to the name, else a new one (the built-in one for a built-in name).
    int32_t FindOrAdd(std::string_view name);
    // "<noninit>" for -1 and identifiers the table never gave out.
    const char* GetName(int32_t identifier) const;
    size_t GetNameCount() const { return m_IDs.size(); }

private:
    BuiltinShaderPropertyLookup m_Builtins;
    std::unordered_map<std::string, int32_t> m_IDs;
    std::unordered_map<int32_t, const std::string*> m_Names;
    int32_t m_NextUserID = 0;
};

struct FastPropertyName
{
    int32_t index = -1;

    // Gives the identifier of the name (see ShaderPropertyNameTable::FindOrAdd); before the
    // process-wide table exists the request is kept and answered when the table is created, so
    // this object must live until then. A null name names no property.
    void Init(const char* name);
    const char* GetName() const;
    bool IsValid() const { return index != -1; }
};

// The process-wide table, made at engine start with the device's built-in names.
void InitializeFastPropertyNames(BuiltinShaderPropertyLookup builtins);
void CleanupFastPropertyNames();
ShaderPropertyNameTable* GetFastPropertyNameTable();

// The identifier of a script's property name: the script bridge passes the string's UTF-8 text,
// or null for a null string, which gives -1 and leaves the table as it is.
int32_t ScriptingStringToPropertyID(const char* utf8Text);
