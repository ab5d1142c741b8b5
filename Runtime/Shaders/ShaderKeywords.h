#pragma once
// Shader keywords: names such as "FOG_LINEAR" that select shader variants. One process-wide
// registry gives each name a small index (0 to 127, in the order names are first asked for, the
// 32 built-in keywords first); a ShaderKeywordSet is a 128-bit set of those indices. Indices
// are valid within one run only, so stored data names keywords (space-separated texts).
//
// Main thread only: the registry takes no lock, and a call from another thread is reported as
// the property name table's are.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

constexpr int kShaderKeywordCapacity = 128;

// Built-in keyword indices the engine reads itself.
enum BuiltinShaderKeyword : int32_t
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
};

struct ShaderKeywordSet
{
    // Keyword i is bit (i mod 64) of word (i div 64).
    uint64_t words[2] = {0, 0};

    void Enable(int32_t index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int32_t index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[index >> 6] >> (index & 63)) & 1u; }
    int32_t Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }
    // Keywords in both, and keywords of this set the other lacks.
    int32_t CountShared(const ShaderKeywordSet& other) const;
    int32_t CountMissingFrom(const ShaderKeywordSet& other) const;
    bool operator==(const ShaderKeywordSet&) const = default;
};

// Owned name copies and map nodes live under the "Shader" label.
class ShaderKeywordRegistry
{
public:
    // Registers the 32 built-in keywords ("SPOT" 0 ... "ETC1_EXTERNAL_ALPHA" 31).
    ShaderKeywordRegistry();
    ~ShaderKeywordRegistry();
    ShaderKeywordRegistry(const ShaderKeywordRegistry&) = delete;
    ShaderKeywordRegistry& operator=(const ShaderKeywordRegistry&) = delete;

    // The index of the name, registering it when new. Past 128 keywords the name is not
    // registered: the limit error (with every registered name) is logged once per name and
    // 127 is returned, the index callers have always been given.
    int32_t Create(const char* name);
    // "" when no keyword has the index.
    const char* GetName(int32_t index) const;
    size_t GetCount() const { return m_Indices.size(); }

private:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    std::map<const char*, int32_t, NameLess, stl_allocator<std::pair<const char* const, int32_t>>> m_Indices;
    // Entry i is the name of keyword i (the copy the map owns).
    std::vector<const char*, stl_allocator<const char*>> m_Names;
    MainThreadRegistryCheck m_ThreadCheck{"The shader keyword registry"};
};

// The process-wide registry, made at shader-system start-up; GetName makes it when missing.
// Starting it also names the keywords of compiled program blocks through it.
void InitializeShaderKeywords();
void CleanupShaderKeywords();

namespace ShaderKeywords
{
int32_t Create(const char* name);
const char* GetName(int32_t index);
} // namespace ShaderKeywords

// The set of the names separated by spaces (0x20 only; empty pieces skipped), registering new
// names. Texts of up to 1983 characters are split without heap memory.
void ShaderKeywordSetFromString(std::string_view text, ShaderKeywordSet& set);
// The names of the set's keywords in byte order.
void ShaderKeywordSetToNames(const ShaderKeywordSet& set, std::vector<std::string>& names);
// Those names joined by single spaces; the empty set gives "".
void ShaderKeywordSetToString(const ShaderKeywordSet& set, std::string& text);
