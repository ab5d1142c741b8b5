#pragma once
// The graphics settings manager (slot 6): the shaders the deferred paths draw with, the shaders
// the content always includes, the shader variant collections warmed up while the engine starts
// and the use of screen-space shadows.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;
class Shader;
class ShaderVariantCollection;

// A built-in shader choice: the shader and its mode (for deferred reflections 0 is off).
struct BuiltinShaderSettings
{
    PPtr<Shader> shader;
    int32_t mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // The three settings by the kind the render loops use.
    enum BuiltinShaderKind : int32_t
    {
        kDeferred = 0,
        kDeferredReflections = 1,
        kLegacyDeferred = 2,
        kBuiltinShaderKindCount = 3,
    };

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // The modes back to 1 and screen-space shadows off; shaders and lists keep their values.
    void ResetHook() override;

    // Warms up each preloaded collection that resolves, in list order.
    void WarmUpPreloadedShaders();

    BuiltinShaderSettings& GetBuiltinShaderSettings(BuiltinShaderKind kind) { return m_BuiltinShaders[kind]; }
    bool IsDeferredReflectionsEnabled() const { return m_BuiltinShaders[kDeferredReflections].mode != 0; }
    // Makes the kind's material in the slot (hide flags 61) or switches its shader. A shader whose
    // active sub-shader has fewer passes than required logs "This custom render path shader needs
    // to have at least %i passes." and leaves the slot, as does a kind without a shader.
    void UpdateBuiltinShaderMaterial(BuiltinShaderKind kind, Material*& material, int32_t passesRequired) const;

    std::vector<PPtr<Shader>> alwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> preloadedShaders;
    bool useScreenSpaceShadows = false;

protected:
    ~GraphicsSettings() override = default;

private:
    BuiltinShaderSettings m_BuiltinShaders[kBuiltinShaderKindCount];
};

// The manager of slot 6; null before "globalgamemanagers" is loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
