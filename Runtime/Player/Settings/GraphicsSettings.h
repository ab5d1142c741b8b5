#pragma once
// The graphics settings manager (slot 6). It carries no fields of its own yet: the shader
// variant collections and the always-included shaders it will list belong to the shader
// module, which has not landed. Registering the class lets "globalgamemanagers" fill its slot,
// so the engine start finds every start-up manager.
#include "Runtime/Core/GameManagers/GameManager.h"

class GraphicsSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~GraphicsSettings() override = default;
};

// The manager of slot 6; null before "globalgamemanagers" is loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
