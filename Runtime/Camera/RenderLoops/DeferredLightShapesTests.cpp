/*
 * Checks the light volume matrices and the screen quad that stands in for a missing volume mesh.
 * The fixture holds one light that each test reshapes in place and hands to the code directly or
 * through an ActiveLight. Quad vertices are read back from the chunks that the recording device
 * kept of its dynamic vertex buffer.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightShapes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Lighting/LightCulling.h"

namespace
{
class DeferredLightShapesTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        m_Light = KV_NEW(SharedLightData, kMemRenderer);
        m_Active.light = m_Light;
    }
    void TearDown() override
    {
        // Drops the fixture's reference while the base fixture is still set up, the reverse of the
        // order in SetUp.
        m_Light->ReleaseReference();
        CameraRenderTest::TearDown();
    }
    // The cast is unchecked, so it relies on the base fixture having made a recording device the
    // current one.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    std::vector<ImmediateVertex> ImmediateVertices()
    {
        std::vector<ImmediateVertex> vertices;
        for (const RecordedDynamicVBOChunk& chunk : Device().GetRecordingDynamicVBO().GetChunks())
            for (uint32_t i = 0; i < chunk.verticesWritten; ++i)
            {
                ImmediateVertex vertex;
                // Vertex i starts i * stride bytes into the raw chunk, so the chunk must hold data
                // in the ImmediateVertex layout.
                std::memcpy(&vertex, chunk.vertices.data() + size_t(i) * chunk.stride, sizeof(vertex));
                vertices.push_back(vertex);
            }
        return vertices;
    }

    SharedLightData* m_Light = nullptr;
    ActiveLight m_Active;
};
} // namespace

TEST_F(DeferredLightShapesTest, VolumeMatricesScaleTheUnitMeshesToTheLightsReach)
{
    m_Light->m_Range = 4.0f;
    m_Light->m_SpotCotangent = 2.0f;
    m_Light->m_LocalToWorld.SetAxesAndPosition(Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis, Vector3f(1, 2, 3));

    m_Light->m_Type = kLightPoint;
    const Matrix4x4f sphere = GetLightVolumeMatrix(*m_Light);
    // The range of 4 scales the unit sphere before the translation: x becomes 1 * 4 + 1 = 5, and
    // in the next check z becomes -1 * 4 + 3 = -1.
    EXPECT_EQ(sphere.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(5, 2, 3));
    EXPECT_EQ(sphere.MultiplyPoint3(Vector3f(0, 0, -1)), Vector3f(1, 2, -1));

    // The pyramid's base corner (1, 1, 1) lands on the cone's square end at the range.
    m_Light->m_Type = kLightSpot;
    const Matrix4x4f pyramid = GetLightVolumeMatrix(*m_Light);
    EXPECT_EQ(pyramid.MultiplyPoint3(Vector3f(0, 0, 0)), Vector3f(1, 2, 3));
    // At the range of 4 a cotangent of 2 gives a half width of 4 / 2 = 2, so the corner is (1 + 2,
    // 2 + 2, 3 + 4).
    EXPECT_EQ(pyramid.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 4, 7));
}

TEST_F(DeferredLightShapesTest, ALightWhoseVolumeMeshIsMissingIsDrawnAsItsScreenQuadWithViewRayNormals)
{
    // The test's object model has no built-in resources, so no mesh is found.
    LoadLightVolumeMeshes();
    for (LightShape shape : {LightShape::kQuad, LightShape::kIcosahedron, LightShape::kIcosphere, LightShape::kPyramid})
        EXPECT_EQ(GetLightVolumeMesh(shape), nullptr);

    Camera& camera = NewCamera(0.0f);
    m_Active.screenRect = Rectf(0.25f, 0.5f, 0.5f, 0.25f);
    m_Light->m_Type = kLightPoint;
    ChannelAssignments channels;
    channels.Bind(kVertexChannelPosition, 0);
    channels.Bind(kVertexChannelNormal, 2);
    // Kept to show that drawing the quad leaves the device's projection as it was.
    const Matrix4x4f projectionBefore = Device().GetProjectionMatrix();
    DrawLightShape(Device(), camera, m_Active, LightShape::kIcosphere, channels);

    const std::vector<ImmediateVertex> vertices = ImmediateVertices();
    ASSERT_EQ(vertices.size(), 4u);
    const float depth = camera.GetProjectionNear() * 1.001f;
    // The rectangle starts at (0.25, 0.5) and measures 0.5 by 0.25, so x runs to 0.75 and y to
    // 0.75.
    const float corners[4][2] = {{0.25f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i].position, Vector3f(corners[i][0], corners[i][1], 0.0f)) << i;
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], depth));
        EXPECT_EQ(vertices[i].normal, ray) << i;
    }
    // Viewport points are placed at their depth in front of the camera.
    EXPECT_NEAR(vertices[0].normal.z, depth, 1e-5f);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Device().GetProjectionMatrix().m_Data[i], projectionBefore.m_Data[i]) << i;
}
