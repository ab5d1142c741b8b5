#pragma once
// Stand-ins for asset and renderer classes whose own code lives in modules above this library,
// for the tests below them, registered under their class-table identifiers so that files of them
// load and the unused-asset pass and the resource lookups see their references: textures,
// shaders, scripts, materials (a shader and textures) and the mesh renderer (materials plus two
// further references). Fonts are the text module's own class.
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Serialize/Assets/TextAsset.h"

class ClassRegistry;

// The instance identifiers of the textures, scripts and materials in the order they woke from
// loading, for tests that check what loads first.
std::vector<int32_t>& AssetStandInWakeLog();

#define KV_LOG_ASSET_STAND_IN_WAKE                                                                                \
    void AwakeFromLoad(AwakeFromLoadMode mode) override                                                           \
    {                                                                                                             \
        Super::AwakeFromLoad(mode);                                                                               \
        AssetStandInWakeLog().push_back(GetInstanceID());                                                         \
    }

// In namespace StandIn: the scripting bridge, the shader and the texture modules have the real
// classes, and a program may link both.
namespace StandIn
{
class Texture : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    Texture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~Texture() override = default;
};

class Texture2D : public Texture
{
    KV_DECLARE_OBJECT_CLASS(Texture2D, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Texture2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    KV_LOG_ASSET_STAND_IN_WAKE

protected:
    ~Texture2D() override = default;
};

class Shader : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(Shader, TextAsset)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Shader(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~Shader() override = default;
};

class Material : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Material, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Material(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    KV_LOG_ASSET_STAND_IN_WAKE

    PPtr<Shader> m_Shader;
    std::vector<PPtr<Texture>> m_Textures;

protected:
    ~Material() override = default;
};

class UserScript : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(UserScript, TextAsset)
    KV_DECLARE_OBJECT_TRANSFER
public:
    UserScript(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    KV_LOG_ASSET_STAND_IN_WAKE

protected:
    ~UserScript() override = default;
};
} // namespace StandIn

// In namespace StandIn::Assets: the renderers module has the real classes, and the component
// stand-ins have data-less ones in StandIn.
namespace StandIn::Assets
{
class Renderer : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Renderer, Kolvi::Component)
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~Renderer() override = default;
};

class MeshRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    std::vector<PPtr<Material>> m_Materials;
    PPtr<Object> m_StaticBatchRoot;
    PPtr<Object> m_ProbeAnchor;

protected:
    ~MeshRenderer() override = default;
};
} // namespace StandIn::Assets

#undef KV_LOG_ASSET_STAND_IN_WAKE

// Registers the stand-ins; the material and the mesh renderer also register their
// reachability routines with the unused-asset pass.
void RegisterAssetStandIns(ClassRegistry& registry);
