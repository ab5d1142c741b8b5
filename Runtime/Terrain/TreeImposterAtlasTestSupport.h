#pragma once
// What the imposter atlas tests and benchmarks share on the OpenGL ES device: the classes, the
// start-up passes that hold the shaders' global values, and single mesh trees of one colour whose
// billboard copies draw with a compiled shader.
#include <memory>
#include <string>
#include <vector>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeDatabase.h"

inline void RegisterImposterAtlasClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
    RegisterCameraClasses(registry);
}

// The global pass context the atlas renders with lives between the start-up and clean-up passes:
// made first, gone last.
struct ImposterAtlasStartUpPasses
{
    ImposterAtlasStartUpPasses() { RunInitCallbacks(); }
    ~ImposterAtlasStartUpPasses() { RunCleanupCallbacks(); }
};

// Trees 4 high drawn in one colour, both faces, over whatever the atlas drew before. Make it once
// the device exists.
class ImposterTrees
{
public:
    explicit ImposterTrees(TerrainShaderEnvironment& shaders)
    {
        CompiledShader compiled;
        m_Error = CompileShaderText("Shader \"Test/TreeBillboard\" { Properties { _Color (\"C\", Color) = "
                                    "(1, 1, 1, 1) } SubShader { Pass { Cull Off ZTest Always " +
                                        ProgramPair(glestest::kMvpColourShader) + "} } }",
                                    compiled);
        if (!m_Error.empty())
            return;
        shaders.MapShader(*ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize),
                          "Test/TreeBillboard");
        m_Bark = shaders.AddShader("Test/Bark",
                                   "Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
                                   "Dependency \"BillboardShader\" = \"Test/TreeBillboard\" ",
                                   false);
    }
    // Empty when the billboard shader compiled.
    const std::string& GetError() const { return m_Error; }

    // A terrain's tree database of single mesh trees, each `ratio` times as wide as high, in red,
    // with the painted instances on a flat terrain of the levels and sample spacing.
    TreeDatabase& Load(const std::vector<float>& ratios,
                       const std::vector<TerrainTreeInstanceDescription>& instances = {}, int32_t levels = 0,
                       float spacing = 1.0f) const
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, levels, [](int32_t, int32_t) { return int16_t(0); });
        d.scale = {spacing, 1.0f, spacing};
        d.treeInstances = instances;
        for (float ratio : ratios)
            d.treePrototypes.push_back({{NewTree(ratio).GetInstanceID(), 0}, 0.5f});
        TreeDatabase& trees = LoadTerrainData(d)->GetTreeDatabase();
        trees.RefreshPrototypes();
        return trees;
    }

    // The camera turned to the pitch and yaw, in degrees.
    static void Look(Camera& camera, float pitch, float yaw)
    {
        camera.GetGameObject().QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(pitch, yaw, 0.0f) * (kPI / 180.0f), kRotationOrderDefault));
    }

private:
    // One triangle over the upper left half of the tree's front (its billboard width is 1.9 times
    // its largest distance from the axis).
    Kolvi::GameObject& NewTree(float ratio) const
    {
        const float half = ratio * 4.0f / 1.9f;
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f corners[] = {{-half, 0, -half}, {half, 4, half}, {-half, 4, half}};
        mesh.SetVertices(corners, 3);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        Kolvi::GameObject& object = CreateGameObject("Tree", {"Transform", "MeshFilter", "MeshRenderer"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Renderer& renderer = *object.QueryComponent<Renderer>();
        renderer.SetMaterialCount(1);
        Material& bark = *Material::CreateMaterial(m_Bark, 0);
        bark.SetColor(PropertyNameToId("_Color"), ColorRGBAf(1, 0, 0, 1));
        renderer.SetMaterialPPtr(0, PPtr<Material>(&bark));
        return object;
    }

    std::string m_Error;
    Shader* m_Bark = nullptr;
};

// The OpenGL ES device (Mesa's software rasteriser), whose render textures are real, with the
// atlas's classes (and any the suite's registration adds), red trees and a viewer camera.
template <void (*RegisterClasses)(ClassRegistry&) = &RegisterImposterAtlasClasses>
class ImposterAtlasSuite : public glestest::PlatformContextSuite<>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Drawing.Start(*s_Context));
        m_SavedCaps = GetGraphicsCaps();
        m_Trees = std::make_unique<ImposterTrees>(m_Shaders);
        ASSERT_EQ(m_Trees->GetError(), "");
        m_Viewer = CreateGameObject("Viewer", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    void TearDown() override
    {
        // The terrain data before the objects its material copies are made of, as at shutdown.
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
        GetGraphicsCaps() = m_SavedCaps;
        m_Drawing.Stop();
        GLESSquareDrawing::DestroyDevice();
    }

    GraphicsCaps m_SavedCaps;
    ImposterAtlasStartUpPasses m_Passes;
    GLESSquareDrawing m_Drawing;
    ObjectModelEnvironment m_Environment{RegisterClasses};
    TerrainShaderEnvironment m_Shaders;
    std::unique_ptr<ImposterTrees> m_Trees;
    Camera* m_Viewer = nullptr;
};

// What the benchmarks draw with: the OpenGL ES device, the atlas's classes and red trees; no
// trees without a device (or when the tree shader does not compile).
class ImposterBenchmarkScene
{
public:
    ImposterBenchmarkScene()
    {
        if (!m_Device.Get())
            return;
        auto trees = std::make_unique<ImposterTrees>(m_Shaders);
        if (trees->GetError().empty())
            m_Trees = std::move(trees);
    }
    ~ImposterBenchmarkScene()
    {
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
    }
    ImposterBenchmarkScene(const ImposterBenchmarkScene&) = delete;
    ImposterBenchmarkScene& operator=(const ImposterBenchmarkScene&) = delete;

    ImposterTrees* GetTrees() const { return m_Trees.get(); }
    TerrainShaderEnvironment& GetShaders() { return m_Shaders; }
    glestest::DeviceScope& GetDevice() { return m_Device; }

private:
    ImposterAtlasStartUpPasses m_Passes;
    ObjectModelEnvironment m_Environment{&RegisterImposterAtlasClasses};
    TerrainShaderEnvironment m_Shaders;
    glestest::DeviceScope m_Device;
    std::unique_ptr<ImposterTrees> m_Trees;
};
