#pragma once
// The physics golden scenes' fixture: the forward path on Mesa with the physics classes, a physics
// manager in slot 9 and a time manager on a fake clock, and the target read back top row first.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/GoldenImage/GoldenImage.h"

inline void RegisterPhysicsDrawClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterPhysicsManagerClasses(registry);
    RegisterPhysicsClasses(registry);
}

class PhysicsForwardGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
public:
    static constexpr int32_t kImageSize = 256;

protected:
    PhysicsForwardGLESTest() : ForwardRenderLoopGLESTest(&RegisterPhysicsDrawClasses) {}
    int32_t TargetSize() const override { return kImageSize; }

    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetKitPhysics(), nullptr);
        m_Manager = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, m_Manager);
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->SetFixedDeltaTime(kTestStepLength);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        // The scene's components leave the manager before it goes.
        DestroyRootHierarchies();
        SetManagerAt(kTimeManagerSlot, nullptr);
        SetManagerAt(kPhysicsManagerSlot, nullptr);
        if (m_Time)
            Object::DestroySingle(m_Time);
        if (m_Manager)
            Object::DestroySingle(m_Manager);
        ForwardRenderLoopGLESTest::TearDown();
    }
    std::vector<uint8_t> ReadFrame()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kImageSize) * kImageSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kImageSize, kImageSize, rgba.data()));
        return FlipRows(rgba.data(), kImageSize, kImageSize);
    }

    PhysicsManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
};
