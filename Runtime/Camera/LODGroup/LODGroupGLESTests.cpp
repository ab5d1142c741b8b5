// A LOD group drawn through the forward path on the OpenGL ES device (Mesa's software rasteriser):
// the level a camera's distance selects is the one whose renderer reaches the target, read back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Core/Threads/MachineClock.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;

void RegisterLODDrawingClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterLODGroupClass(registry);
}

class LODGroupGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    LODGroupGLESTest() : ForwardRenderLoopGLESTest(&RegisterLODDrawingClasses) {}
};
} // namespace

TEST_F(LODGroupGLESTest, RedGreenAndBlueCubesAsThreeLevelsShowByDistanceAndNoneBeyondTheLast)
{
    ASSERT_NE(GetLODManagerPtr(), nullptr) << "made by the start-up list";
    Mesh& cube = NewCube();
    Shader* lambert = CompileShader(LambertShaderText());
    const ColorRGBAf colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<LODGroup::LOD> lods(3);
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (size_t i = 0; i < 3; ++i)
    {
        Kolvi::GameObject& holder = NewRenderer(cube, NewMaterial(lambert, colours[i]), Vector3f::zero);
        lods[i].screenRelativeHeight = heights[i];
        lods[i].renderers.push_back({PPtr<Renderer>(holder.QueryComponent<Renderer>())});
    }
    Kolvi::GameObject& holder = CreateGameObject("Group", {"Transform", "LODGroup"});
    LODGroup& group = *holder.QueryComponent<LODGroup>();
    group.SetLODs(std::move(lods));
    group.SetSize(2.0f);
    group.AwakeFromLoad(kDefaultAwakeFromLoad);
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);

    // With size 2 and a field of view of 60 the levels switch at 2.89, 5.77 and 17.3.
    struct Case
    {
        float distance;
        Pixel centre;
    };
    const Case cases[] = {
        {2.0f, {255, 0, 0, 255}},
        {4.0f, {0, 255, 0, 255}},
        {10.0f, {0, 0, 255, 255}},
        {20.0f, {64, 128, 191, 255}},
    };
    for (const Case& c : cases)
    {
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -c.distance));
        // The selection is made at most once a millisecond per camera.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        ExpectPixelNear(At(forwardtest::kTarget / 2, forwardtest::kTarget / 2), c.centre);
    }
}
