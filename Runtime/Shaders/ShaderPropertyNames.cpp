/*
 * Interns shader property names as 32-bit identifiers in one process-wide table and turns
 * identifiers back into names. Lookups by name end in FindOrAdd, which tries the built-in tables
 * before handing out a user number. FastPropertyName::Init queues its request while there is no
 * table. InitializeFastPropertyNames loads the built-in names, creates the table, answers the
 * queue and installs the resolver; CleanupFastPropertyNames takes these down in reverse order.
 */
#include "Runtime/Shaders/ShaderPropertyNames.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
constexpr const char* kUninitializedName = "<noninit>";

std::unique_ptr<ShaderPropertyNameTable>& ProcessTable()
{
    // A function-local static is built on first use, so static initialisers in other files can ask
    // for the table in whatever order they run.
    static std::unique_ptr<ShaderPropertyNameTable> table;
    return table;
}

// Requests made during static initialisation, before the table exists.
std::vector<std::pair<FastPropertyName*, std::string>>& PendingRequests()
{
    static std::vector<std::pair<FastPropertyName*, std::string>> pending;
    return pending;
}

bool FindBuiltinPropertyID(const char* name, int32_t& identifier)
{
    int32_t index = -1;
    // The kind bits are joined to the table index: vector 70 becomes 0x40000046.
    if (FindBuiltinVector(name, index))
        identifier = int32_t(uint32_t(index) | kShaderPropertyBuiltinVector);
    else if (FindBuiltinMatrix(name, index))
        identifier = int32_t(uint32_t(index) | kShaderPropertyBuiltinMatrix);
    else if (FindBuiltinTexture(name, index))
        identifier = int32_t(uint32_t(index) | kShaderPropertyBuiltinTexture);
    else
        return false;
    return true;
}
} // namespace

uint32_t ComputePropertyNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

void MainThreadRegistryCheck::Check() const
{
    if (CurrentThreadIsMainThread())
        return;
    assert(!"a shader name registry is used off the main thread");
    // exchange returns the earlier value, so when several threads get here at once just one of
    // them logs.
    if (!m_Reported.exchange(true))
        KV_LOG_ERROR((std::string(m_RegistryName) + " is used off the main thread; only the main thread may use it.").c_str());
}

bool ShaderPropertyNameTable::NameLess::operator()(const char* a, const char* b) const
{
    // Keys are compared by content; the default order of const char* would compare addresses and
    // miss equal text held elsewhere.
    return std::strcmp(a, b) < 0;
}

ShaderPropertyNameTable::ShaderPropertyNameTable()
    : m_IDs(NameMap::allocator_type(kMemShader)), m_UserNames(stl_allocator<const char*>(kMemShader))
{
}

ShaderPropertyNameTable::~ShaderPropertyNameTable()
{
    // The map's keys are the owned copies. Its nodes are destroyed after this body without
    // comparing keys, so the freed pointers are not read again.
    for (auto& entry : m_IDs)
        FreeMemory(const_cast<char*>(entry.first), kMemShader);
}

int32_t ShaderPropertyNameTable::FindOrAdd(const char* name)
{
    m_ThreadCheck.Check();
    if (auto found = m_IDs.find(name); found != m_IDs.end())
        return found->second;
    const size_t length = std::strlen(name);
    // The caller's string may be short-lived, so the key is a copy; for a user name m_UserNames
    // shares that pointer instead of making a second copy.
    char* copy = static_cast<char*>(KV_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    int32_t identifier = -1;
    if (!FindBuiltinPropertyID(copy, identifier))
    {
        identifier = int32_t(m_UserNames.size());
        m_UserNames.push_back(copy);
    }
    m_IDs.emplace(copy, identifier);
    return identifier;
}

const char* ShaderPropertyNameTable::GetName(int32_t identifier) const
{
    m_ThreadCheck.Check();
    // -1 has both kind bits set and would otherwise be read as a texture index.
    if (identifier == -1)
        return kUninitializedName;
    const uint32_t index = uint32_t(identifier) & ~kShaderPropertyKindMask;
    const char* name = nullptr;
    switch (uint32_t(identifier) & kShaderPropertyKindMask)
    {
    case kShaderPropertyBuiltinVector: name = index < uint32_t(kBuiltinVectorCount) ? GetBuiltinVectorName(index) : nullptr; break;
    case kShaderPropertyBuiltinMatrix: name = index < uint32_t(kBuiltinMatrixCount) ? GetBuiltinMatrixName(index) : nullptr; break;
    case kShaderPropertyBuiltinTexture: name = index < uint32_t(kBuiltinTextureCount) ? GetBuiltinTextureName(index) : nullptr; break;
    default: name = index < m_UserNames.size() ? m_UserNames[index] : nullptr; break;
    }
    return name ? name : kUninitializedName;
}

int32_t ShaderPropertyNameTable::FindByNameHash(uint32_t hash) const
{
    m_ThreadCheck.Check();
    int32_t identifier = -1;
    // Hashes are not stored, so each call walks the whole map and hashes every name again.
    for (const auto& [name, id] : m_IDs)
        if (ComputePropertyNameHash(name) == hash)
            identifier = id;
    return identifier;
}

// The queue keeps the text as a std::string, so the caller's buffer need not outlive the call;
// only the object must.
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

int32_t PropertyNameToId(const char* name)
{
    ShaderPropertyNameTable* table = GetFastPropertyNameTable();
    return name && table ? table->FindOrAdd(name) : -1;
}

int32_t FindPropertyIdByNameHash(uint32_t hash)
{
    const ShaderPropertyNameTable* table = GetFastPropertyNameTable();
    return table ? table->FindByNameHash(hash) : -1;
}

void InitializeFastPropertyNames()
{
    if (ProcessTable())
        return;
    // Queued names may be built-in ones, so the built-in tables must be filled before the first
    // FindOrAdd, or those names would take user numbers.
    InitializeBuiltinShaderParamNames();
    ProcessTable() = std::make_unique<ShaderPropertyNameTable>();
    for (auto& [property, name] : PendingRequests())
        property->index = ProcessTable()->FindOrAdd(name.c_str());
    // Swapping with an empty vector also gives back the queue's memory, which clear would keep.
    std::vector<std::pair<FastPropertyName*, std::string>>().swap(PendingRequests());
    // GPU program parameter tables name their uniforms through this table from now on.
    SetShaderPropertyNameResolver([](const char* name) { return ProcessTable()->FindOrAdd(name); });
}

void CleanupFastPropertyNames()
{
    if (!ProcessTable())
        return;
    // The resolver dereferences the table, so it has to be removed before the table goes.
    SetShaderPropertyNameResolver(nullptr);
    ProcessTable().reset();
    CleanupBuiltinShaderParamNames();
}

ShaderPropertyNameTable* GetFastPropertyNameTable()
{
    return ProcessTable().get();
}

int32_t ScriptingStringToPropertyID(const char* utf8Text)
{
    return PropertyNameToId(utf8Text);
}

// The name goes through FindOrAdd, so an unknown one is registered as a user name before the kind
// test turns it away.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4Values& value)
{
    const int32_t identifier = PropertyNameToId(name);
    if (identifier == -1 || (uint32_t(identifier) & kShaderPropertyKindMask) != kShaderPropertyBuiltinVector)
        return;
    const uint32_t index = uint32_t(identifier) & ~kShaderPropertyKindMask;
    if (index < uint32_t(kBuiltinVectorCount))
        device.GetBuiltinValues().vectors[index] = value;
}
