#pragma once
// Stand-ins for the global managers whose own code is not built yet, registered under the
// identifiers and names the managers table loads: the player settings, input manager, build
// settings, graphics settings and quality settings. Only the build settings keep a field (the
// scene paths in build order); the others are bare managers of their class.
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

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

void RegisterManagerStandIns(ClassRegistry& registry);
