#include "Runtime/Player/Settings/GraphicsSettings.h"

#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
constexpr int32_t kGraphicsSettingsVersion = 5;

// The platform shader options: only the screen-space shadows switch.
struct PlatformShaderSettings
{
    bool* useScreenSpaceShadows;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*useScreenSpaceShadows, "useScreenSpaceShadows");
        transfer.Align();
    }
};
} // namespace

template <class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(shader, "m_Shader");
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGraphicsSettingsVersion);
    transfer.Transfer(m_BuiltinShaders[kDeferred], "m_Deferred");
    transfer.Transfer(m_BuiltinShaders[kDeferredReflections], "m_DeferredReflections");
    transfer.Transfer(m_BuiltinShaders[kLegacyDeferred], "m_LegacyDeferred");
    transfer.Transfer(alwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(preloadedShaders, "m_PreloadedShaders");
    PlatformShaderSettings platform{&useScreenSpaceShadows};
    transfer.Transfer(platform, "m_ShaderSettings");
}
KV_IMPLEMENT_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::ResetHook()
{
    for (BuiltinShaderSettings& settings : m_BuiltinShaders)
        settings.mode = 1;
    useScreenSpaceShadows = false;
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    for (const PPtr<ShaderVariantCollection>& reference : preloadedShaders)
        if (ShaderVariantCollection* collection = reference.Dereference())
            collection->WarmUp();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return dynamic_cast<GraphicsSettings*>(GetManagerAt(kGraphicsSettingsSlot));
}
