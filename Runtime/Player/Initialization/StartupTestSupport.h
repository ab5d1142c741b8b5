#pragma once
// Test support of the engine start-up: a bundle folder of one test ("<folder>/Data" written from
// a player data description while a private class system runs, before the engine starts), a
// fresh preferences store, and child processes that run a start-up and hand back what they
// printed and their exit status (the negative signal number when a signal ended them).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/ObjectModelEnvironment.h"

inline constexpr const char* kTestScenePath = "Assets/Scenes/Lobby.kolvi";

// The managers a player needs to start and run frames, the build listing one scene and the
// OpenGL ES interfaces.
inline PlayerDataDescription MinimalPlayerData()
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    for (const char* manager : {"TagManager", "TimeManager", "DelayedCallManager"})
        description.GlobalManager(manager);
    description.GlobalManager("BuildSettings").configure = [](Object& object) {
        auto& settings = static_cast<BuildSettings&>(object);
        settings.scenes = {kTestScenePath};
        settings.m_GraphicsAPIs = {kGraphicsDeviceOpenGLES3, kGraphicsDeviceOpenGLES2};
    };
    return description;
}

// A temporary folder removed afterwards.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& purpose)
    {
        static int counter = 0;
        m_Path = std::filesystem::temp_directory_path() /
                 ("kolvi-" + purpose + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string Path() const { return m_Path.string(); }

private:
    std::filesystem::path m_Path;
};

// Writes "<bundle>/Data" from the description, with the built-in shaders and spot cookie as the content tool
// writes them unless it brings built-in resources of its own, inside an object model environment
// of the engine's classes that the caller set up; call it while the engine is not running.
inline std::string WriteBundleDataInEnvironment(PlayerDataDescription description, const std::string& bundle)
{
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    std::string error;
    if (description.builtinResources.empty())
    {
        error = AddBuiltinShaderSet(description);
        AddDefaultSpotCookie(description);
    }
    if (error.empty())
        error = WritePlayerDataFolder(description, bundle + "/Data");
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
    return error;
}

// The same in an environment of its own.
inline std::string WriteBundleData(PlayerDataDescription description, const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    return WriteBundleDataInEnvironment(std::move(description), bundle);
}

// The script object of the loaded script behaviour of the class on the game object of that
// name, else null.
template <class Behaviour>
Behaviour* FindDemoBehaviour(const char* objectName)
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfClass(UserBehaviour::kClassID, behaviours, true);
    for (Object* object : behaviours)
    {
        auto* behaviour = static_cast<UserBehaviour*>(object);
        if (behaviour->GetGameObjectPtr() && std::string(behaviour->GetGameObjectPtr()->GetName()) == objectName &&
            behaviour->GetScriptClass() == &Behaviour::Class())
            return static_cast<Behaviour*>(behaviour->GetInstance());
    }
    return nullptr;
}

struct ChildResult
{
    int exitStatus = -1;
    // Standard output and error as one stream, in the order written.
    std::string output;
};

// Runs the body in a child process with its output captured; a body that returns exits 0.
inline ChildResult RunInChildProcess(const std::function<void()>& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t length; (length = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        result.output.append(buffer, size_t(length));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

// The runtime starts once per process: a test that runs it from the start asks whether it is in
// the fresh process the variable marks. Otherwise the test runs again alone (the filter) in a new
// process, its failures are reported here, and the answer is false.
inline bool InFreshProcess(const char* variable, const char* filter)
{
    if (std::getenv(variable))
        return true;
    const std::string filterArgument = std::string("--gtest_filter=") + filter;
    const ChildResult run = RunInChildProcess([&] {
        setenv(variable, "1", 1);
        execl("/proc/self/exe", "/proc/self/exe", filterArgument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    return false;
}
