#pragma once
// Shader property names and the 32-bit identifiers the engine addresses them by. The top two
// bits give the kind: 0 a user name (numbered from 0 in the order names are first seen), then
// built-in vector, matrix and texture values of the graphics device, whose low 30 bits are the
// value's index in the device's built-in tables. -1 names no property. Files store the name,
// never the identifier.
//
// Main thread only, without a lock: a call from another thread stops a debug build and is
// reported in every build. Identifiers asked for before the process-wide table exists (static
// initialisers) are recorded and filled in, in request order, when it is created.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Memory/STLAllocator.h"

class GfxDevice;
struct Vector4Values;

enum ShaderPropertyKind : uint32_t
{
    kShaderPropertyUser = 0,
    kShaderPropertyBuiltinVector = 0x40000000u,
    kShaderPropertyBuiltinMatrix = 0x80000000u,
    kShaderPropertyBuiltinTexture = 0xC0000000u,
    kShaderPropertyKindMask = 0xC0000000u,
};

// A user name or -1: the identifiers that property sheets hold.
inline bool IsUserOrUninitializedPropertyID(int32_t identifier)
{
    return identifier == -1 || uint32_t(identifier) < kShaderPropertyBuiltinVector;
}

// CRC-32 of the name's bytes, low 28 bits: the name hash that animation bindings store.
uint32_t ComputePropertyNameHash(const char* name);

// The shader name registries (property names, tags) take no lock: they are the main thread's.
// A call from any other thread stops a debug build and logs an error, once per registry, in
// every build.
class MainThreadRegistryCheck
{
public:
    explicit MainThreadRegistryCheck(const char* registryName) : m_RegistryName(registryName) {}
    void Check() const;

private:
    const char* m_RegistryName;
    mutable std::atomic<bool> m_Reported{false};
};

// Name copies, map nodes and the user-name list live under the "Shader" label.
class ShaderPropertyNameTable
{
public:
    ShaderPropertyNameTable();
    ~ShaderPropertyNameTable();
    ShaderPropertyNameTable(const ShaderPropertyNameTable&) = delete;
    ShaderPropertyNameTable& operator=(const ShaderPropertyNameTable&) = delete;

    // The identifier already given to the name (one map lookup, no allocation), else a new one:
    // the built-in one for a name of the device's vector, matrix or texture tables (tried in
    // that order), otherwise the next user number.
    int32_t FindOrAdd(const char* name);
    // "<noninit>" for -1 and identifiers that name nothing.
    const char* GetName(int32_t identifier) const;
    // The identifier of the last name, in byte order, whose hash is the given one; -1 for none.
    int32_t FindByNameHash(uint32_t hash) const;
    size_t GetNameCount() const { return m_IDs.size(); }

private:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    using NameMap = std::map<const char*, int32_t, NameLess, stl_allocator<std::pair<const char* const, int32_t>>>;

    MainThreadRegistryCheck m_ThreadCheck{"The shader property name table"};
    NameMap m_IDs;
    // Entry n is the name of user identifier n (the copy the map owns).
    std::vector<const char*, stl_allocator<const char*>> m_UserNames;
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

// The identifier of a name, registering it when new; -1 before start-up and for null.
int32_t PropertyNameToId(const char* name);
// Writes the device's built-in vector of that name; a name that is no built-in vector changes
// nothing.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4Values& value);
// The identifier of a registered name whose hash is the given 28-bit value; -1 when none.
int32_t FindPropertyIdByNameHash(uint32_t hash);

// The process-wide table, made at engine start (it builds the device's built-in name tables
// first); clean-up frees it and those tables.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();
ShaderPropertyNameTable* GetFastPropertyNameTable();

// The identifier of a script's property name: the script bridge passes the string's UTF-8 text,
// or null for a null string, which gives -1 and leaves the table as it is.
int32_t ScriptingStringToPropertyID(const char* utf8Text);
