/*
 * Builds the scene for a forward-path test around one shared render texture: SetUp makes the
 * texture first and then the camera that draws into it, and the helpers add meshes, materials and
 * lights as live objects. A test renders through the camera and reads the texture back with At, so
 * drawing and reading meet only in that texture. TearDown takes the fixture's objects out of the
 * managers before it destroys them.
 */
#pragma once
// The fixture of the forward-path drawing tests on the OpenGL ES device (Mesa's software
// rasteriser): a camera at (0, 0, -5) looking along +z into a square target texture, cleared to
// (0.25, 0.5, 0.75), with helpers for shaders, materials, meshes, mesh renderers, lights, the
// quality level's pixel light count and reading pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Shaders/ShaderTestSupport.h"

namespace forwardtest
{
using glestest::Pixel;

// Side of the square target in pixels, so valid pixel coordinates run from 0 to 63. A fixture that
// overrides TargetSize has to use its own size for coordinates.
constexpr int32_t kTarget = 64;

// A fixture that passes its own registration replaces this one, so that function has to call this
// one as well to keep these classes.
inline void RegisterForwardTestClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    RegisterLightingClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

class ForwardRenderLoopGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    // The registration may add classes to those of the forward path.
    explicit ForwardRenderLoopGLESTest(ObjectModelEnvironment::ExtraRegistration registration = &RegisterForwardTestClasses)
        : BuiltinShadersGLESTest(registration)
    {
    }
    // Read in SetUp and not in the constructor, so a derived fixture's override already applies;
    // the golden fixture gets 256 this way.
    virtual int32_t TargetSize() const { return kTarget; }

    void SetUp() override
    {
        BuiltinShadersGLESTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the device is used.
        if (HasFatalFailure())
            return;
        GetCameraManager().SetDisplaySize(Vector2f(float(TargetSize()), float(TargetSize())));
        m_Target = CreateObject<RenderTexture>(kMemBaseObject);
        // Reset comes before the setters so that it can't overwrite the size and depth format.
        m_Target->Reset();
        m_Target->SetWidth(TargetSize());
        m_Target->SetHeight(TargetSize());
        m_Target->SetDepthFormat(RenderTexture::kDepthFormat24);
        m_Target->AwakeFromLoad(kDefaultAwakeFromLoad);
        // On failure this leaves SetUp with m_Camera still null; the test body is then skipped but
        // TearDown still runs, which is why it uses neither m_Camera nor m_Target.
        ASSERT_TRUE(m_Target->Create());
        m_Camera = &NewCamera();
    }
    void TearDown() override
    {
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        // The slot was filled only if UseQuality ran; it is emptied before the object it points to
        // is destroyed.
        if (m_Quality)
            SetManagerAt(kQualitySettingsSlot, nullptr);
        DestroyAllLiveObjects();
        BuiltinShadersGLESTest::TearDown();
    }

    // At (0, 0, -5) looking along +z, clearing to (0.25, 0.5, 0.75), into the target texture.
    Camera& NewCamera()
    {
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        holder.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        Camera& camera = *holder.QueryComponent<Camera>();
        // Reads back as (64, 128, 191, 255): 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255
        // = 191.25, each rounded.
        camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        camera.SetTargetTexture(PPtr<RenderTexture>(m_Target));
        return camera;
    }
    static Shader* CompileShader(const std::string& text)
    {
        CompiledShader compiled;
        // A compile error is recorded with its text but doesn't stop the test.
        EXPECT_EQ(CompileShaderText(text, compiled), "");
        return ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
    }
    Material& NewMaterial(Shader* shader, const ColorRGBAf& color, int32_t queue = -1)
    {
        Material& material = *Material::CreateMaterial(shader, 0);
        material.SetColor(PropertyNameToId("_Color"), color);
        material.SetCustomRenderQueue(queue);
        return material;
    }
    static Mesh& NewCube()
    {
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        EXPECT_TRUE(FillUnitCube(mesh));
        return mesh;
    }
    // One unit square across the view, facing the camera.
    static Mesh& NewSquare()
    {
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
        mesh.SetVertices(positions, 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2. No normals are set, so the
        // square suits unlit shaders.
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
        return mesh;
    }
    static Kolvi::GameObject& NewRenderer(Mesh& mesh, Material& material, const Vector3f& position)
    {
        Kolvi::GameObject& holder = CreateGameObject("Object", {"Transform", "MeshFilter", "MeshRenderer"});
        holder.QueryTransform()->SetPosition(position);
        holder.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        holder.QueryComponent<MeshRenderer>()->SetMaterialPPtr(0, PPtr<Material>(&material));
        return holder;
    }
    static Light& NewLight(int32_t type, const ColorRGBAf& color, const Vector3f& position, float range = 10.0f)
    {
        Kolvi::GameObject& holder = CreateGameObject("Light", {"Transform", "Light"});
        holder.QueryTransform()->SetPosition(position);
        Light& light = *holder.QueryComponent<Light>();
        // GetLightData gives const access, so the type is written through a cast.
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = type;
        light.SetColor(color);
        light.SetIntensity(1.0f);
        light.SetRange(range);
        // Comes after every setter. A caller that changes the light data later calls Precalc
        // again, as the golden scene does after turning its sun.
        light.Precalc();
        return light;
    }
    Pixel At(int32_t x, int32_t y)
    {
        // The capture reads the active target, which a render may have changed; m_Target stays
        // active afterwards.
        RenderTexture::SetActive(m_Target);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }
    // The built-in quality levels, the current one with the pixel light count given.
    void UseQuality(int32_t pixelLightCount)
    {
        // Created once and reused, so a test can change the count between two renders, as the
        // golden test does with 4 and then 0.
        if (!m_Quality)
        {
            m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
            m_Quality->Reset();
            SetManagerAt(kQualitySettingsSlot, m_Quality);
        }
        // Edits a copy of the levels and hands it back whole; the other levels keep their values.
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        levels[size_t(m_Quality->GetCurrentIndex())].pixelLightCount = pixelLightCount;
        m_Quality->SetLevels(levels);
    }
    // A sphere of radius 0.5 in rings and segments, normals outwards.
    static Mesh& NewSphere()
    {
        constexpr int32_t kRings = 16, kSegments = 24;
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        // Both loops include their end value, giving 17 * 25 = 425 vertices: the last column
        // repeats the first to close the seam, and each pole is a full row of coinciding points.
        for (int32_t ring = 0; ring <= kRings; ++ring)
            for (int32_t segment = 0; segment <= kSegments; ++segment)
            {
                const float theta = 3.14159265f * float(ring) / kRings, phi = 6.2831853f * float(segment) / kSegments;
                const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                positions.push_back(n * 0.5f);
                normals.push_back(n);
            }
        for (int32_t ring = 0; ring < kRings; ++ring)
            for (int32_t segment = 0; segment < kSegments; ++segment)
            {
                // A row holds kSegments + 1 = 25 vertices, so b lies directly below a. Ring 1,
                // segment 2 gives a = 27 and b = 52, hence triangles (27, 52, 28) and (28, 52,
                // 53). At the poles one of the two collapses to no area.
                const uint32_t a = uint32_t(ring * (kSegments + 1) + segment), b = a + kSegments + 1;
                for (const uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                    indices.push_back(i);
            }
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        mesh.SetNormals(normals.data(), uint32_t(normals.size()));
        EXPECT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0));
        return mesh;
    }

    RenderTexture* m_Target = nullptr;
    Camera* m_Camera = nullptr;
    // Null until the first UseQuality call.
    QualitySettings* m_Quality = nullptr;
};
} // namespace forwardtest
