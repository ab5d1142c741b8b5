/*
 * Maps shader keyword names to small indices, so that a set of keywords is a few bits in two
 * words. One process-wide registry hands out the indices, built-in names first, and the
 * conversions between sets and text go through it. InitializeShaderKeywords has to run before
 * ShaderKeywords::Create; ShaderKeywords::GetName sets the registry up on demand.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/GpuProgramData.h"

namespace
{
// The order fixes the indices, because the constructor creates the names in turn: SPOT is 0,
// DIRECTIONAL 1, POINT 3.
constexpr const char* kBuiltinKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "FOG_LINEAR", "FOG_EXP", "FOG_EXP2",
    "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON", "ENABLE_LOD_FADE", "KOLVI_HDR_ON",
    "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE", "ETC1_EXTERNAL_ALPHA",
};
// Split texts up to this length use a stack buffer (the text plus 16 bytes).
constexpr size_t kStackSplitLength = 1983;

std::unique_ptr<ShaderKeywordRegistry>& ProcessKeywords()
{
    static std::unique_ptr<ShaderKeywordRegistry> registry;
    return registry;
}
} // namespace

// Counts the bits set in both: {0, 3} and {3, 5} share 1.
int32_t ShaderKeywordSet::CountShared(const ShaderKeywordSet& other) const
{
    return __builtin_popcountll(words[0] & other.words[0]) + __builtin_popcountll(words[1] & other.words[1]);
}

// One-sided: {0, 3, 5} against {3} gives 2, while {3} against {0, 3, 5} gives 0.
int32_t ShaderKeywordSet::CountMissingFrom(const ShaderKeywordSet& other) const
{
    return __builtin_popcountll(words[0] & ~other.words[0]) + __builtin_popcountll(words[1] & ~other.words[1]);
}

bool ShaderKeywordRegistry::NameLess::operator()(const char* a, const char* b) const
{
    // Compares the text, not the addresses, so a name in a caller's buffer finds the stored copy.
    return std::strcmp(a, b) < 0;
}

ShaderKeywordRegistry::ShaderKeywordRegistry()
    : m_Indices(decltype(m_Indices)::allocator_type(kMemShader)), m_Names(stl_allocator<const char*>(kMemShader))
{
    for (const char* name : kBuiltinKeywords)
        Create(name);
}

ShaderKeywordRegistry::~ShaderKeywordRegistry()
{
    for (const char* name : m_Names)
        FreeMemory(const_cast<char*>(name), kMemShader);
}

int32_t ShaderKeywordRegistry::Create(const char* name)
{
    m_ThreadCheck.Check();
    if (auto found = m_Indices.find(name); found != m_Indices.end())
        return found->second;
    if (m_Names.size() >= size_t(kShaderKeywordCapacity))
    {
        std::string message = FormatString(
            "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
            "some shaders or make them use less keywords.\nKeywords used in project now:",
            kShaderKeywordCapacity, name);
        for (const auto& entry : m_Indices)
        {
            message += ' ';
            message += entry.first;
        }
        LogMessageOnce(message.c_str(), kLogModeScriptError, 0);
        // A full registry still answers with an index in range, so the caller can set a bit with
        // it. The name itself is not recorded.
        return kShaderKeywordCapacity - 1;
    }
    const size_t length = std::strlen(name);
    // The caller may reuse its buffer, so the registry keeps its own copy. Map and list share that
    // one pointer, and the destructor frees it through the list alone.
    char* copy = static_cast<char*>(KV_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    // Taken before the push, so the index is the name's position in m_Names, which GetName relies
    // on.
    const int32_t index = int32_t(m_Names.size());
    m_Names.push_back(copy);
    m_Indices.emplace(copy, index);
    return index;
}

const char* ShaderKeywordRegistry::GetName(int32_t index) const
{
    m_ThreadCheck.Check();
    // An unknown index gives an empty string, not null.
    return index >= 0 && size_t(index) < m_Names.size() ? m_Names[size_t(index)] : "";
}

void InitializeShaderKeywords()
{
    if (!ProcessKeywords())
        ProcessKeywords() = std::make_unique<ShaderKeywordRegistry>();
    SetShaderKeywordLookup([](const std::string& name) { return ShaderKeywords::Create(name.c_str()); });
}

void CleanupShaderKeywords()
{
    // The lookup goes first, since it calls into the registry destroyed next.
    SetShaderKeywordLookup(nullptr);
    ProcessKeywords().reset();
}

int32_t ShaderKeywords::Create(const char* name)
{
    return ProcessKeywords()->Create(name);
}

const char* ShaderKeywords::GetName(int32_t index)
{
    if (!ProcessKeywords())
        InitializeShaderKeywords();
    return ProcessKeywords()->GetName(index);
}

void ShaderKeywordSetFromString(std::string_view text, ShaderKeywordSet& set)
{
    // The result replaces what the set held; empty text leaves it empty.
    set = ShaderKeywordSet();
    char stackBuffer[kStackSplitLength + 16];
    std::unique_ptr<char[]> heapBuffer;
    char* piece = stackBuffer;
    if (text.size() > kStackSplitLength)
    {
        heapBuffer.reset(new char[text.size() + 16]);
        piece = heapBuffer.get();
    }
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Skips the empty pieces that repeated spaces leave: "SPOT  POINT" with two spaces enables
        // just 0 and 3.
        if (end > start)
        {
            std::memcpy(piece, text.data() + start, end - start);
            // Create needs a terminated string, which a slice of the view is not.
            piece[end - start] = '\0';
            set.Enable(ShaderKeywords::Create(piece));
        }
        start = end + 1;
    }
}

void ShaderKeywordSetToNames(const ShaderKeywordSet& set, std::vector<std::string>& names)
{
    names.clear();
    names.reserve(size_t(set.Count()));
    for (int32_t index = 0; index < kShaderKeywordCapacity; ++index)
        if (set.IsEnabled(index))
            names.emplace_back(ShaderKeywords::GetName(index));
    // Indices follow creation order, so sorting by name makes equal sets give the same text
    // whatever order the keywords were created in.
    std::sort(names.begin(), names.end());
}

void ShaderKeywordSetToString(const ShaderKeywordSet& set, std::string& text)
{
    std::vector<std::string> names;
    ShaderKeywordSetToNames(set, names);
    size_t length = 0;
    for (const std::string& name : names)
        length += name.size() + 1;
    text.clear();
    text.reserve(length);
    for (const std::string& name : names)
    {
        // Comparing addresses finds the first element, which gets no space before it.
        if (&name != &names.front())
            text += ' ';
        text += name;
    }
}
