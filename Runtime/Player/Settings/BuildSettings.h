#pragma once
// What the build itself is: the scenes in build order (the build index is the position), the
// native plug-ins to preload, a few build switches, the project's version, the graphics
// interfaces the build supports (most preferred first) and the type hashes of the engine classes
// and script types that went into it. Loaded once from "globalgamemanagers" (slot 10) and only
// read afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Hashing/Hash128.h"

// The shell's codes of the rendering interfaces.
enum ShellRenderingAPI : int32_t
{
    kShellRenderingAPIOpenGLES2 = 2,
    kShellRenderingAPIOpenGLES3 = 3,
    kShellRenderingAPIMetal = 4,
};

// The graphics device numbers the build's interface list holds.
enum GraphicsDeviceType : int32_t
{
    kGraphicsDeviceOpenGLES2 = 8,
    kGraphicsDeviceOpenGLES3 = 11,
    kGraphicsDeviceMetal = 16,
};

struct ClassHashEntry
{
    int32_t first = 0;
    Hash128 second;

    static const char* GetTypeString();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ScriptHashEntry
{
    Hash128 first;
    Hash128 second;

    static const char* GetTypeString();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class BuildSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);

    // Names the scenes' data "level0", "level1", ... and computes the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // "level" and the index; empty outside the scene list.
    std::string GetLevelName(int32_t buildIndex) const;
    // The first scene whose file name or whose path below its first folder equals the name
    // (without extensions, ASCII case ignored); -1 when none does.
    int32_t GetSceneIndex(const std::string& name) const;
    // The recorded hash; all zero when there is none.
    Hash128 GetClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& scriptHash) const;
    // The shell's interface codes for the first `capacity` entries of the interface list, other
    // device numbers skipped; OpenGL ES 2 alone when none is known.
    std::vector<int32_t> GetShellRenderingAPIs(int32_t capacity) const;

    // Keeps the tables in the ascending key order the lookups rely on.
    void SetClassHashes(std::vector<ClassHashEntry> entries);
    void SetScriptHashes(std::vector<ScriptHashEntry> entries);
    const std::vector<ClassHashEntry>& GetClassHashes() const { return m_RuntimeClassHashes; }
    const std::vector<ScriptHashEntry>& GetScriptHashes() const { return m_ScriptHashes; }
    const std::vector<std::string>& GetLevelNames() const { return m_LevelNames; }
    uint32_t GetNumericVersion() const { return m_NumericVersion; }

    std::vector<std::string> scenes;
    std::vector<std::string> preloadedPlugins;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    std::string m_AuthToken;
    std::string m_Version = "1.6.0";
    std::vector<int32_t> m_GraphicsAPIs;

protected:
    ~BuildSettings() override = default;

private:
    void UpdateDerivedValues();

    std::vector<std::string> m_LevelNames;
    std::vector<ClassHashEntry> m_RuntimeClassHashes;
    std::vector<ScriptHashEntry> m_ScriptHashes;
    uint32_t m_NumericVersion = 0;
};

// The manager of slot 10: GetBuildSettings after the global managers are loaded,
// GetBuildSettingsPtr (null before) for callers that may run earlier.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
// The scene list of the loaded build settings (the scene manager's source); null before they load.
const std::vector<std::string>* GetLoadedBuildScenePaths();
