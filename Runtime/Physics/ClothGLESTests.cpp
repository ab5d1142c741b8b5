// A 20 x 20 cloth on a skinned quad mesh pinned at its two far corners, draped over a sphere
// collider for 2 s at 60 frames a second through the player's own path (the renderer skins it for
// the cloth hook, the cloth scene steps, the particles come back into the renderer's vertices),
// drawn through the forward path on Mesa and compared with the golden image.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsGLESTestSupport.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
constexpr int kClothSide = 20;
constexpr int kClothFrames = 120;

class ClothOverSphereGoldenGLESTest : public PhysicsForwardGLESTest
{
protected:
    void SetUp() override
    {
        // The renderer hands its skinned vertices over through the physics module.
        CreatePhysicsModule();
        PhysicsForwardGLESTest::SetUp();
        if (!JobQueueExists())
        {
            CreateJobQueue("Cloth Test", "Cloth Worker");
            m_OwnQueue = true;
        }
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        SkinnedRendererList::Clear();
        PhysicsForwardGLESTest::TearDown();
        DestroyPhysicsModule();
        if (m_OwnQueue)
            DestroyJobQueue();
    }

    // A flat 2 m square facing up, its rows along z.
    static Mesh& NewClothSquare()
    {
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        const float spacing = 2.0f / float(kClothSide - 1);
        for (int row = 0; row < kClothSide; ++row)
            for (int column = 0; column < kClothSide; ++column)
            {
                positions.push_back(Vector3f(-1.0f + column * spacing, 0.0f, -1.0f + row * spacing));
                normals.push_back(Vector3f(0, 1, 0));
            }
        for (int row = 0; row + 1 < kClothSide; ++row)
            for (int column = 0; column + 1 < kClothSide; ++column)
            {
                const uint32_t a = uint32_t(row * kClothSide + column), b = a + 1, c = a + kClothSide, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        mesh.SetNormals(normals.data(), uint32_t(normals.size()));
        EXPECT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0));
        return mesh;
    }
    void BuildScene()
    {
        m_Lambert = CompileShader(LambertShaderText());
        Kolvi::GameObject& ball = NewRenderer(NewSphere(), NewMaterial(m_Lambert, ColorRGBAf(1.0f, 0.3f, 0.2f, 1.0f)),
                                              Vector3f(0.0f, -0.4f, 3.0f));
        AddComponentsByName(ball, {"SphereCollider"});

        Kolvi::GameObject& holder = CreateGameObject("Cloth", {"Transform", "SkinnedMeshRenderer"});
        holder.QueryTransform()->SetPosition(Vector3f(0.0f, 0.3f, 3.0f));
        SkinnedMeshRenderer& renderer = *holder.QueryComponent<SkinnedMeshRenderer>();
        renderer.SetSharedMesh(&NewClothSquare());
        renderer.SetMaterialPPtr(0, PPtr<Material>(&NewMaterial(m_Lambert, ColorRGBAf(0.3f, 0.6f, 1.0f, 1.0f))));
        renderer.SetUpdateWhenOffscreen(true);
        AddComponentsByName(holder, {"Cloth"});
        Cloth& cloth = *holder.QueryComponent<Cloth>();
        std::vector<ClothConstrainCoefficients> coefficients(size_t(kClothSide * kClothSide), {3.0f, kClothFreeDistance});
        // The far corners hold.
        coefficients[size_t((kClothSide - 1) * kClothSide)].maxDistance = 0.0f;
        coefficients[size_t(kClothSide * kClothSide - 1)].maxDistance = 0.0f;
        cloth.SetCoefficients(coefficients);
        cloth.SetSphereColliders({{ball.QueryComponent<SphereCollider>(), PPtr<SphereCollider>()}});
        cloth.SetSolverFrequency(480);
        cloth.SetDamping(0.1f);
        cloth.Initialize();
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        m_Renderer = &renderer;

        NewLight(kLightDirectional, ColorRGBAf(0.7f, 0.7f, 0.75f, 1.0f), Vector3f::zero);
        NewLight(kLightPoint, ColorRGBAf(1.0f, 0.9f, 0.7f, 1.0f), Vector3f(0, 2, 2), 6.0f);
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0.8f, -1.0f));
    }
    // The player's frame as far as cloth goes: the late updates, then the cloth hook.
    void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            m_Clock.Advance(1.0 / 60.0);
            m_Time->Update();
            m_Renderer->GetCloth()->LateUpdate();
            GetPlayerLoopHooks().PhysicsPreRender();
        }
    }
    // The cloth's first frame seen places it on the skinned shape; then 2 s of draping.
    void ShowAndDrape()
    {
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        RunFrames(kClothFrames);
        // The simulated shape came back: the free near edge hangs well below the pinned far corners.
        const AABB& bounds = m_Renderer->GetCloth()->GetWorldBounds();
        EXPECT_LT(bounds.GetMin().y, -0.3f);
    }
    Shader* m_Lambert = nullptr;
    SkinnedMeshRenderer* m_Renderer = nullptr;
    bool m_OwnQueue = false;
};
} // namespace

TEST_F(ClothOverSphereGoldenGLESTest, AClothPinnedAtTwoCornersDrapesOverASphereAsTheGoldenShows)
{
    UseQuality(4);
    BuildScene();
    ASSERT_FALSE(HasFatalFailure());
    ShowAndDrape();
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden("ClothOverSphere", frame.data(), kImageSize, kImageSize);
}

// A cloth out of every camera's sight is not skinned; the frame it comes back into sight, the
// culling asks for its skin at draw time, and that frame must draw the cloth, not the flat mesh.
TEST_F(ClothOverSphereGoldenGLESTest, TheFirstFrameDrawnAfterTheClothComesBackIntoSightShowsTheCloth)
{
    UseQuality(4);
    BuildScene();
    ASSERT_FALSE(HasFatalFailure());
    ShowAndDrape();
    // Two frame starts with no camera rendering between them tell the renderer it went out of sight.
    RendererScene* scene = GetRendererScenePtr();
    ASSERT_NE(scene, nullptr);
    scene->NotifyBecameInvisible();
    scene->NotifyBecameInvisible();
    ASSERT_FALSE(m_Renderer->IsInSkinList());
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ASSERT_TRUE(m_Renderer->IsInSkinList()) << "seen again in this frame's culling";
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden("ClothOverSphere", frame.data(), kImageSize, kImageSize);
}
