/*
 * Stores the graphics settings and applies them to the shaders in use. One Transfer function
 * describes the stored form for reading as well as writing. After loading, the shader references
 * are resolved at the moment of use: the warm-up walks the preloaded collections, and the material
 * update checks a chosen shader before it touches the caller's material.
 */
#include "Runtime/Player/Settings/GraphicsSettings.h"

#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
constexpr int32_t kGraphicsSettingsVersion = 5;

// The platform shader options: only the screen-space shadows switch.
struct PlatformShaderSettings
{
    // Points at the manager's own switch: the stored form nests it in a structure which the
    // manager does not have, and a value read through the pointer lands directly in the manager.
    bool* useScreenSpaceShadows;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*useScreenSpaceShadows, "useScreenSpaceShadows");
        // Pads the one-byte switch to four bytes.
        transfer.Align();
    }
};
} // namespace

template <class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    // The mode is stored before the shader although the structure declares them the other way
    // round; the stream depends on this order.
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
    // A reference that is empty or whose collection has been destroyed resolves to null and is
    // passed over.
    for (const PPtr<ShaderVariantCollection>& reference : preloadedShaders)
        if (ShaderVariantCollection* collection = reference.Dereference())
            collection->WarmUp();
}

void GraphicsSettings::UpdateBuiltinShaderMaterial(BuiltinShaderKind kind, Material*& material,
                                                   int32_t passesRequired) const
{
    Shader* shader = m_BuiltinShaders[kind].shader.Dereference();
    if (shader == nullptr)
        return;
    const ShaderLang::RuntimeShader* runtime = shader->GetRuntimeShader();
    const ShaderLang::SubShader* subShader = runtime ? runtime->GetActiveSubShader() : nullptr;
    // A shader without runtime data or without an active sub-shader counts as having 0 passes, so
    // it fails for any positive requirement.
    if ((subShader ? subShader->GetPassCount() : 0) < passesRequired)
    {
        KV_LOG_ERROR_OBJECT(FormatString("This custom render path shader needs to have at least %i passes.", passesRequired),
                            shader->GetInstanceID());
        return;
    }
    // Hidden, not saved and not unloaded with the scene's assets.
    constexpr uint32_t kBuiltinMaterialHideFlags = 61;
    // The slot is the caller's pointer, taken by reference. An empty one receives a new material;
    // a filled one keeps its material, so other pointers to it stay valid, and the shader is set
    // only if it differs.
    if (material == nullptr)
        material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast gives null for an empty slot and also for a manager of another class.
    return dynamic_cast<GraphicsSettings*>(GetManagerAt(kGraphicsSettingsSlot));
}
