// A pyramid of ten boxes on a floor hit by a rolling sphere: 150 fixed steps of 0.02 s shown at
// 60 frames a second with interpolation, drawn through the forward path on Mesa and compared with
// the golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics/PhysicsGLESTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
constexpr int32_t kPileSize = PhysicsForwardGLESTest::kImageSize;
// 3 s at 60 frames a second: 150 steps of 0.02 s.
constexpr int kPileFrames = 180;

class PhysicsBoxPileGoldenGLESTest : public PhysicsForwardGLESTest
{
protected:
    // A drawn object with a collider fitted to its mesh and, unless static, an interpolating body.
    Kolvi::GameObject& NewSolid(Mesh& mesh, const ColorRGBAf& color, const Vector3f& position, const Vector3f& scale,
                                const char* collider, bool moves)
    {
        Kolvi::GameObject& solid = NewRenderer(mesh, NewMaterial(m_Lambert, color), position);
        solid.QueryTransform()->SetLocalScale(scale);
        AddComponentsByName(solid, {collider});
        if (moves)
        {
            AddComponentsByName(solid, {"Rigidbody"});
            StoredBody stored;
            stored.gameObject = &solid;
            stored.interpolate = 1;
            Rigidbody& body = *solid.QueryComponent<Rigidbody>();
            ReadCheckedFromStoredLayout(body, stored);
            body.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        return solid;
    }
    // The floor's top at y = -1, the pyramid's four rows on it and the sphere rolling in from the left.
    void BuildScene()
    {
        m_Lambert = CompileShader(LambertShaderText());
        Mesh& cube = NewCube();
        NewSolid(cube, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f), Vector3f(0, -1.1f, 3), Vector3f(10, 0.2f, 6), "BoxCollider",
                 false);
        constexpr float kBox = 0.4f;
        for (const Vector3f& centre : PyramidOfTenCubes(kBox, -1.0f, 3))
        {
            // Each row a shade of its own.
            const float row = std::round((centre.y + 1.0f - kBox * 0.5f) / kBox);
            NewSolid(cube, ColorRGBAf(0.2f + 0.2f * row, 0.6f, 1.0f - 0.2f * row, 1.0f), centre,
                     Vector3f(kBox, kBox, kBox), "BoxCollider", true);
        }
        Kolvi::GameObject& ball = NewSolid(NewSphere(), ColorRGBAf(1.0f, 0.3f, 0.2f, 1.0f), Vector3f(-2.5f, -0.75f, 3),
                                           Vector3f(0.5f, 0.5f, 0.5f), "SphereCollider", true);
        ball.QueryComponent<Rigidbody>()->SetMass(10);
        ball.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(8, 0, 0.5f));
        // A light along the view on the faces towards the camera, a warm lamp above for the tops.
        NewLight(kLightDirectional, ColorRGBAf(0.7f, 0.7f, 0.75f, 1.0f), Vector3f::zero);
        NewLight(kLightPoint, ColorRGBAf(1.0f, 0.9f, 0.7f, 1.0f), Vector3f(0, 2, 2), 6.0f);
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0.5f, -2));
    }
    void RunFrames()
    {
        for (int frame = 0; frame < kPileFrames; ++frame)
            m_Steps += RunPhysicsFrame(m_Clock, *m_Time, 1.0 / 60.0);
    }
    Shader* m_Lambert = nullptr;
    int m_Steps = 0;
};
} // namespace

TEST_F(PhysicsBoxPileGoldenGLESTest, ARollingSphereScattersAPyramidOfBoxesAsTheGoldenShows)
{
    UseQuality(4);
    BuildScene();
    RunFrames();
    EXPECT_EQ(m_Steps, 150);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden("PhysicsBoxPile", frame.data(), kPileSize, kPileSize);
}
