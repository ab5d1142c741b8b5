#pragma once
// Stand-ins for the global managers whose own code is not built yet, registered under the
// identifiers and names the managers table loads: the player settings, input manager, build
// settings, graphics settings and quality settings. Only the build settings keep a field (the
// scene paths in build order); the others are bare managers of their class.
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

class PlayerSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
public:
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~PlayerSettings() override = default;
};

class InputManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
public:
    InputManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~InputManager() override = default;
};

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

class GraphicsSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~GraphicsSettings() override = default;
};

class QualitySettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~QualitySettings() override = default;
};

void RegisterManagerStandIns(ClassRegistry& registry);
