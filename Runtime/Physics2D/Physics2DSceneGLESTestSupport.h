#pragma once
// For the 2D scenes drawn on Mesa: the forward path's test fixture with the 2D physics module,
// its classes and settings, the contact recorder, blocks drawn as unit cubes scaled to their boxes, fixed steps of
// 0.02 s and frames read back top row first.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/ContactRecorderTestSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/GoldenImage/GoldenImage.h"

inline void RegisterPhysics2DSceneClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterPhysics2DClasses(registry);
    RegisterClassCallbacksOf<ContactRecorder2D>(registry, &ContactRecorder2D::InitializeClass);
}

class Physics2DSceneGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    static constexpr int32_t kSceneSize = 256;
    static constexpr float kSceneStep = 0.02f;

    Physics2DSceneGLESTest() : ForwardRenderLoopGLESTest(&RegisterPhysics2DSceneClasses) {}
    int32_t TargetSize() const override { return kSceneSize; }

    void SetUp() override
    {
        InitializePhysics2DModule();
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetWorld2D(), nullptr);
        m_Settings = CreateObject<Physics2DSettings>(kMemManager);
        m_Settings->Reset();
        SetManagerAt(kPhysics2DSettingsSlot, m_Settings);
        m_Lambert = CompileShader(LambertShaderText());
        m_Cube = &NewCube();
        NewLight(kLightDirectional, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f), Vector3f::zero);
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        SetManagerAt(kPhysics2DSettingsSlot, nullptr);
        if (m_Settings)
            Object::DestroySingle(m_Settings);
        ForwardRenderLoopGLESTest::TearDown();
        CleanupPhysics2DModule();
    }

    // A drawn unit cube at the position scaled to the size and depth, with the named components.
    Kolvi::GameObject& NewBlock(const ColorRGBAf& color, const Vector3f& position, const Vector2f& size,
                                std::initializer_list<const char*> components, float depth = 1.0f)
    {
        Kolvi::GameObject& block = NewRenderer(*m_Cube, NewMaterial(m_Lambert, color), position);
        block.QueryTransform()->SetLocalScale(Vector3f(size.x, size.y, depth));
        AddComponentsByName(block, components);
        return block;
    }
    static void StepScene() { GetPhysics2DManager()->Step(kSceneStep); }
    std::vector<uint8_t> RenderFrame()
    {
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kSceneSize) * kSceneSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kSceneSize, kSceneSize, rgba.data()));
        return FlipRows(rgba.data(), kSceneSize, kSceneSize);
    }

    Physics2DSettings* m_Settings = nullptr;
    Shader* m_Lambert = nullptr;
    Mesh* m_Cube = nullptr;
};
