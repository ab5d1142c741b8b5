/*
 * Answers lookups on the data of a build: scene names and indices, class and script hashes, and
 * the graphics APIs offered to the shell. Level names and the numeric version are derived from the
 * loaded fields and recomputed after a load. The hash lookups are binary searches, so they depend
 * on the order that the two setters establish. The free functions at the end reach the one
 * instance through its manager slot.
 */
#include "Runtime/Player/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
// Script hashes order by their halves read as little-endian numbers, which is how they are
// held in memory on this host.
bool ScriptHashLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

// The entries must already be sorted by the same less. A missing key gives a default Hash128;
// among duplicates the first entry is returned.
template <class Entry, class Key, class Less>
Hash128 FindHash(const std::vector<Entry>& entries, const Key& key, Less less)
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [&](const Entry& entry, const Key& wanted) { return less(entry.first, wanted); });
    return found != entries.end() && found->first == key ? found->second : Hash128{};
}

bool ClassIDLess(int32_t a, int32_t b)
{
    return a < b;
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    UpdateDerivedValues();
}

// Must run again whenever the scenes or the version text change. Two scenes give level0 and
// level1.
void BuildSettings::UpdateDerivedValues()
{
    m_LevelNames.resize(scenes.size());
    for (size_t index = 0; index < scenes.size(); ++index)
        m_LevelNames[index] = FormatString("level%d", int32_t(index));
    m_NumericVersion = VersionStringToNumber(m_Version.c_str());
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateDerivedValues();
}

std::string BuildSettings::GetLevelName(int32_t buildIndex) const
{
    // Bounds come from the derived names, so a scene added since the last update still yields an
    // empty string.
    if (buildIndex < 0 || size_t(buildIndex) >= m_LevelNames.size())
        return std::string();
    return m_LevelNames[size_t(buildIndex)];
}

// Ignores case and extension. A scene at Assets/Maps/Town.scene matches both "town" and
// "maps/town"; if several scenes match, the lowest index wins.
int32_t BuildSettings::GetSceneIndex(const std::string& name) const
{
    for (size_t index = 0; index < scenes.size(); ++index)
    {
        const std::string& path = scenes[index];
        const std::string belowFirstFolder = PathAfterFirstSlash(RemoveExtension(path));
        const std::string fileName = RemoveExtension(LastPathComponent(path));
        if (StrICmp(name.c_str(), fileName.c_str()) == 0 || StrICmp(name.c_str(), belowFirstFolder.c_str()) == 0)
            return int32_t(index);
    }
    return -1;
}

Hash128 BuildSettings::GetClassHash(int32_t classID) const
{
    return FindHash(m_RuntimeClassHashes, classID, ClassIDLess);
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptHash) const
{
    return FindHash(m_ScriptHashes, scriptHash, ScriptHashLess);
}

void BuildSettings::SetClassHashes(std::vector<ClassHashEntry> entries)
{
    // Stable, so for a repeated class ID the entry supplied first is the one found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ClassHashEntry& a, const ClassHashEntry& b) { return a.first < b.first; });
    m_RuntimeClassHashes = std::move(entries);
}

void BuildSettings::SetScriptHashes(std::vector<ScriptHashEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScriptHashEntry& a, const ScriptHashEntry& b) { return ScriptHashLess(a.first, b.first); });
    m_ScriptHashes = std::move(entries);
}

// The capacity limits the entries examined, not those returned: with Metal, an unlisted API and
// OpenGL ES 3, a capacity of 2 yields Metal alone.
std::vector<int32_t> BuildSettings::GetShellRenderingAPIs(int32_t capacity) const
{
    std::vector<int32_t> apis;
    const size_t walked = std::min(size_t(std::max(capacity, 0)), m_GraphicsAPIs.size());
    for (size_t index = 0; index < walked; ++index)
    {
        switch (m_GraphicsAPIs[index])
        {
        case kGraphicsDeviceMetal:
            apis.push_back(kShellRenderingAPIMetal);
            break;
        case kGraphicsDeviceOpenGLES3:
            apis.push_back(kShellRenderingAPIOpenGLES3);
            break;
        case kGraphicsDeviceOpenGLES2:
            apis.push_back(kShellRenderingAPIOpenGLES2);
            break;
        default:
            break;
        }
    }
    // The result is never empty, even for a zero or negative capacity.
    if (apis.empty())
        apis.push_back(kShellRenderingAPIOpenGLES2);
    return apis;
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerAt(kBuildSettingsSlot));
}

const std::vector<std::string>* GetLoadedBuildScenePaths()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Points into the settings object, so it is valid only as long as that object and its list
    // are.
    return settings ? &settings->scenes : nullptr;
}

// Requires the settings to be loaded; callers that cannot be sure use the pointer version and test
// for null.
BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}
