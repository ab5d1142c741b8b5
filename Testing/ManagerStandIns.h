#pragma once
// Stand-ins for the global managers, for the tests of the modules below the player (which holds
// the real classes), registered under the identifiers and names the managers table loads: the
// player settings, input manager, build settings, graphics settings and quality settings. They
// live in namespace StandIn so that a program linking both never mixes the two up. Only the
// build settings keep a field (the scene paths in build order); the others are bare managers of
// their class. Three managers of a scene (scene, render and lightmap settings) are bare level
// managers; the navigation settings are the navigation module's own class.
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

namespace StandIn
{
// A global manager of the listed class with no fields of its own.
#define KV_DECLARE_BARE_GLOBAL_MANAGER(ClassName)                                                                 \
    class ClassName : public GlobalGameManager                                                                    \
    {                                                                                                             \
        KV_DECLARE_OBJECT_CLASS(ClassName, GlobalGameManager)                                                     \
    public:                                                                                                       \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}                             \
                                                                                                                  \
    protected:                                                                                                    \
        ~ClassName() override = default;                                                                          \
    };

KV_DECLARE_BARE_GLOBAL_MANAGER(PlayerSettings)
KV_DECLARE_BARE_GLOBAL_MANAGER(InputManager)
KV_DECLARE_BARE_GLOBAL_MANAGER(GraphicsSettings)
KV_DECLARE_BARE_GLOBAL_MANAGER(QualitySettings)
#undef KV_DECLARE_BARE_GLOBAL_MANAGER

#define KV_DECLARE_BARE_LEVEL_MANAGER(ClassName)                                                                  \
    class ClassName : public LevelGameManager                                                                     \
    {                                                                                                             \
        KV_DECLARE_OBJECT_CLASS(ClassName, LevelGameManager)                                                      \
    public:                                                                                                       \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}                             \
                                                                                                                  \
    protected:                                                                                                    \
        ~ClassName() override = default;                                                                          \
    };

KV_DECLARE_BARE_LEVEL_MANAGER(SceneSettings)
KV_DECLARE_BARE_LEVEL_MANAGER(RenderSettings)
KV_DECLARE_BARE_LEVEL_MANAGER(LightmapSettings)
#undef KV_DECLARE_BARE_LEVEL_MANAGER

class BuildSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    std::vector<std::string> scenes;

protected:
    ~BuildSettings() override = default;
};

} // namespace StandIn

// The build settings become the scene manager's list of scenes.
void RegisterManagerStandIns(ClassRegistry& registry);
void RegisterLevelManagerStandIns(ClassRegistry& registry);
