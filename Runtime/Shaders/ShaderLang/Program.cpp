/*
 * Holds a shader stage's compiled variants and picks the one that best fits a set of keywords.
 * GetMatchingSubProgram looks in a cache, then scores the variants with FindBestMatch and has the
 * winner create its GPU program on first use. A variant that turns out unusable has its keywords
 * put on a failed list, which later searches skip. The variants and their keyword sets sit in two
 * parallel vectors, so both must change together.
 */
#include "Runtime/Shaders/ShaderLang/Program.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace ShaderLang
{
namespace
{
// SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE: built-in keywords 6 to 8.
constexpr uint64_t kShadowKeywordBits = 0x1C0;
// One keyword that was not requested outweighs 16 shared ones. For a request of A and B, a variant
// with A, B and C scores 2 - 16 = -14 and loses to one without keywords, which scores 0.
constexpr int32_t kUnmatchedKeywordPenalty = 16;

std::string& CurrentShaderName()
{
    static std::string name;
    return name;
}

bool IsNullDevice()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

bool Contains(const std::vector<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}
} // namespace

const std::string& GetCurrentShaderName()
{
    return CurrentShaderName();
}

void SetCurrentShaderName(std::string name)
{
    CurrentShaderName() = std::move(name);
}

// Takes the current shader name, so SetCurrentShaderName must run first. The combined-half flag
// tests the member m_Code, as the parameter has already been moved from; m_Code must therefore be
// declared before it.
SubProgram::SubProgram(int32_t gpuProgramType, std::string code, const std::vector<int32_t>* passProperties)
    : m_Parameters(std::make_unique<GpuProgramParameters>()), m_GpuProgramType(gpuProgramType),
      m_Code(std::move(code)), m_ShaderName(GetCurrentShaderName()), m_PassProperties(passProperties),
      m_CombinedHalf(m_Code.empty())
{
}

SubProgram::~SubProgram()
{
    if (!m_GpuProgram)
        return;
    // The device that made the program destroys it; once the device is gone the object is simply
    // deleted.
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
}

// Does nothing when the program exists, for a combined half, or without a device. If the device
// returns null, the code and name are kept, so a later call tries again.
void SubProgram::CreateGpuProgramIfNeeded()
{
    if (m_GpuProgram || m_CombinedHalf || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GpuProgramOutput output;
    output.shaderName = m_ShaderName;
    m_GpuProgram = device.CreateGpuProgram(m_GpuProgramType, m_Code.c_str(), output);
    if (m_GpuProgram && m_GpuProgram->IsSupported())
        device.SetGpuProgramName(m_GpuProgram, m_ShaderName.c_str());
    if (output.parameters)
        m_Parameters = std::move(output.parameters);
    if (output.channels)
        m_Channels = *output.channels;
    if (m_GpuProgram)
    {
        // The source is no longer needed once a program object exists, even an unsupported one, so
        // its memory is given back.
        m_Code = std::string();
        m_ShaderName = std::string();
    }
}

Program::Program(size_t reserveCount, int32_t stage) : m_Stage(stage)
{
    m_SubPrograms.reserve(reserveCount);
    m_KeywordSets.reserve(reserveCount);
    m_Cache.reserve(32);
}

Program::~Program() = default;

void Program::AddSubProgram(std::unique_ptr<SubProgram> subProgram)
{
    m_Validated = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // A variant with no GPU program yet is accepted, since creation waits until it is selected.
    // The null device keeps unsupported ones as well.
    if (!gpuProgram || gpuProgram->IsSupported() || IsNullDevice())
    {
        // The keywords are copied before the move, which leaves subProgram null.
        m_KeywordSets.push_back(subProgram->GetKeywords());
        m_SubPrograms.push_back(std::move(subProgram));
        return;
    }
    // The rejected variant is destroyed with the parameter; only its keywords are remembered.
    AddFailedKeywordSet(subProgram->GetKeywords());
}

int32_t Program::FindBestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& candidates,
                               const std::vector<ShaderKeywordSet>& excluded)
{
    int32_t best = -1;
    int32_t bestScore = INT32_MIN;
    for (size_t index = 0; index < candidates.size(); ++index)
    {
        const ShaderKeywordSet& candidate = candidates[index];
        const int32_t score =
            candidate.CountShared(requested) - kUnmatchedKeywordPenalty * candidate.CountMissingFrom(requested);
        // The strict comparison lets the earliest of equally scored variants win. The result is -1
        // when there are no candidates or all are excluded.
        if (score > bestScore && !Contains(excluded, candidate))
        {
            best = int32_t(index);
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen,
                                           SelectionStatus& status)
{
    status = SelectionStatus::Ordinary;
    chosen = requested;
    if (gpuProgramId == -1 && m_SubPrograms.empty())
        return nullptr;
    const auto cached = m_Cache.find(requested);
    if (cached != m_Cache.end())
    {
        if (cached->second)
            chosen = cached->second->GetKeywords();
        return cached->second;
    }
    const int32_t index = FindBestMatch(requested, m_KeywordSets, m_FailedKeywordSets);
    SubProgram* result = index >= 0 ? m_SubPrograms[size_t(index)].get() : nullptr;
    if (result)
    {
        chosen = result->GetKeywords();
        result->CreateGpuProgramIfNeeded();
        if (!result->IsUsable() && !IsNullDevice())
        {
            // The request and the variant's own set may differ, so both are recorded. The result
            // is returned uncached with status Failed, and the next call searches again without
            // this variant.
            AddFailedKeywordSet(requested);
            AddFailedKeywordSet(chosen);
            status = SelectionStatus::Failed;
            m_Validated = true;
            return result;
        }
    }
    // A null result is cached too, so a request that nothing fits is not searched again.
    m_Cache.emplace(requested, result);
    return result;
}

void Program::AddFailedKeywordSet(const ShaderKeywordSet& keywords)
{
    if (!Contains(m_FailedKeywordSets, keywords))
        m_FailedKeywordSets.push_back(keywords);
}

void Program::RemoveSubProgramsMatching(const std::vector<ShaderKeywordSet>& keywordSets)
{
    // The cache holds raw pointers to variants that may be destroyed below.
    m_Cache.clear();
    for (size_t index = 0; index < m_SubPrograms.size();)
    {
        if (!Contains(keywordSets, m_KeywordSets[index]))
        {
            ++index;
            continue;
        }
        // The last element fills the gap, so order is not kept. The index stays put because the
        // element moved in has yet to be tested.
        m_SubPrograms[index] = std::move(m_SubPrograms.back());
        m_KeywordSets[index] = m_KeywordSets.back();
        m_SubPrograms.pop_back();
        m_KeywordSets.pop_back();
    }
}

// Adding or removing variants does not refresh this flag, so it describes the list as of the last
// call.
void Program::UpdateShadowKeywordsFlag()
{
    m_HasShadowKeywords = std::any_of(m_KeywordSets.begin(), m_KeywordSets.end(),
                                      [](const ShaderKeywordSet& set) { return (set.words[0] & kShadowKeywordBits) != 0; });
}
} // namespace ShaderLang
