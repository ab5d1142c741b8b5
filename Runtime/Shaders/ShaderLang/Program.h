#pragma once
// The compiled variants of one shader stage. A SubProgram is the code of one keyword set; a
// Program holds every variant of its stage and picks one per requested keyword set: the exact
// set when it exists, else the closest. GPU programs are made on first selection; a variant the
// device cannot run is remembered as failed and never picked again.
//
// Selection and the variant lists are main-thread only; a program's reference count may change
// on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace ShaderLang
{
// Stages: index 0 holds no program.
enum ShaderStage : int32_t
{
    kStageNone = 0,
    kStageVertex = 1,
    kStageFragment = 2,
    kStageGeometry = 3,
    kStageHull = 4,
    kStageDomain = 5,
    kStageCount = 6,
};

// The name of the shader being loaded; variants made meanwhile keep it for their GPU program.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(std::string name);

class SubProgram
{
public:
    // Empty code marks the half of a combined program whose other stage carries the code (the
    // OpenGL ES device links vertex and fragment code as one program): it makes no GPU program
    // and never fails.
    SubProgram(int32_t gpuProgramType, std::string code, const std::vector<int32_t>* passProperties);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the GPU program through the main device once; the code is dropped when it exists.
    void CreateGpuProgramIfNeeded();
    bool IsCombinedHalf() const { return m_CombinedHalf; }
    // A variant is usable when it is a combined half or its GPU program exists and runs.
    bool IsUsable() const { return m_CombinedHalf || (m_GpuProgram && m_GpuProgram->IsSupported()); }

    GpuProgramParameters& GetParameters() { return *m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return *m_Parameters; }
    const ChannelAssignments& GetChannels() const { return m_Channels; }
    // The vertex channels the shader text binds; a device that reflects its programs replaces them.
    void SetChannels(const ChannelAssignments& channels) { m_Channels = channels; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    int32_t GetGpuProgramType() const { return m_GpuProgramType; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    const std::string& GetCode() const { return m_Code; }

private:
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ChannelAssignments m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordSet m_Keywords;
    int32_t m_GpuProgramType;
    std::string m_Code;
    std::string m_ShaderName;
    const std::vector<int32_t>* m_PassProperties;
    bool m_CombinedHalf;
};

enum class SelectionStatus
{
    // The result (possibly none) stands.
    Ordinary = 0,
    // The chosen variant cannot run; it is now recorded as failed.
    Failed = 2,
};

class Program : public ThreadSharedObject
{
public:
    Program(size_t reserveCount, int32_t stage);
    ~Program() override;

    // Takes the variant. A variant whose GPU program exists but cannot run is destroyed at once
    // and its keyword set recorded as failed (kept anyway on the null device).
    void AddSubProgram(std::unique_ptr<SubProgram> subProgram);
    // The variant for the requested set (cached, misses too); chosen is the variant's own set.
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen,
                                      SelectionStatus& status);
    // Score: shared keywords minus 16 per keyword the candidate has beyond the request; the
    // first best candidate not excluded wins. -1 when none.
    static int32_t FindBestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& candidates,
                                 const std::vector<ShaderKeywordSet>& excluded);
    void AddFailedKeywordSet(const ShaderKeywordSet& keywords);
    // Empties the cache and destroys every variant whose set is in the list.
    void RemoveSubProgramsMatching(const std::vector<ShaderKeywordSet>& keywordSets);
    bool IsValid() const { return m_Validated && !m_SubPrograms.empty(); }
    // Whether a variant is compiled for shadows (SHADOWS_DEPTH, SHADOWS_SCREEN or SHADOWS_CUBE).
    void UpdateShadowKeywordsFlag();
    bool HasShadowKeywords() const { return m_HasShadowKeywords; }

    int32_t GetStage() const { return m_Stage; }
    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram& GetSubProgram(size_t index) const { return *m_SubPrograms[index]; }
    const std::vector<ShaderKeywordSet>& GetKeywordSets() const { return m_KeywordSets; }
    const std::vector<ShaderKeywordSet>& GetFailedKeywordSets() const { return m_FailedKeywordSets; }
    size_t GetCacheSize() const { return m_Cache.size(); }

    // The pass's program identifier as the shader source names it.
    int32_t gpuProgramId = -1;

private:
    struct KeywordSetHash
    {
        size_t operator()(const ShaderKeywordSet& set) const
        {
            return size_t((set.words[0] ^ (set.words[1] * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull >> 7);
        }
    };

    std::vector<std::unique_ptr<SubProgram>> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordSets;
    std::unordered_map<ShaderKeywordSet, SubProgram*, KeywordSetHash> m_Cache;
    int32_t m_Stage;
    std::vector<ShaderKeywordSet> m_FailedKeywordSets;
    bool m_Validated = false;
    bool m_HasShadowKeywords = false;
};
} // namespace ShaderLang
