// The projector: its consistency rules, stored form, queue and matrices.
#include "Runtime/Lighting/Projector.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ObjectModelEnvironment.h"

namespace projectortest
{
void RegisterProjectorTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterShaderClasses(registry);
    RegisterLightingClasses(registry);
}

class ProjectorTest : public ::testing::Test
{
protected:
    // The body of a destructor runs before members are destroyed, so the objects go while
    // m_Environment still exists.
    ~ProjectorTest() override { DestroyAllLiveObjects(); }

    // A projector without a game object, for tests that need only its fields. Reset gives it the
    // known defaults they start from.
    static Projector& LooseProjector()
    {
        Projector& projector = *CreateObject<Projector>(kMemBaseObject);
        projector.Reset();
        return projector;
    }
    // Builds a projector that has joined the camera manager's hooks with the given material, which
    // may be null.
    static Projector& NewProjector(Material* material)
    {
        Kolvi::GameObject& holder = CreateGameObject("Projector", {"Transform"});
        // The holder stays inactive while the component is attached and its material assigned.
        // Activating it afterwards adds the projector to the hooks, so the queue is taken from the
        // right material; on an active holder it would be taken before the material is set.
        holder.SetActive(false);
        std::string error;
        auto& projector = *static_cast<Projector*>(ProduceAndAttachComponent(holder, Projector::kClassID, error));
        projector.m_Material = PPtr<Material>(material);
        holder.SetActive(true);
        return projector;
    }
    static Material& MaterialOfQueue(int32_t queue)
    {
        Material& material = *CreateObject<Material>(kMemBaseObject);
        material.Reset();
        material.SetCustomRenderQueue(queue);
        return material;
    }
    // Finds the projector by address among the hooks, so other projectors alive in the same test
    // do not disturb the result. It returns -1 when there is no entry, a value none of the queues
    // used here has.
    static int32_t HookQueueOf(const Projector& projector)
    {
        for (const auto& [queue, hook] : GetCameraManager().GetRenderQueueHooks())
            if (hook == &projector)
                return queue;
        return -1;
    }

    ObjectModelEnvironment m_Environment{&RegisterProjectorTestClasses};
};

// Checks that perspective planes are forced positive and ordered, while orthographic ones only
// have to lie at least 0.01 apart.
TEST_F(ProjectorTest, TheConsistencyCheckKeepsTheFrustumOpen)
{
    const struct
    {
        bool orthographic;
        // Taking the second case, perspective near 5 and far 4 keeps near and lifts far to 5 +
        // 0.01. The last case, orthographic -5 to 5, must come through untouched because a
        // negative near plane is allowed there.
        float nearIn, farIn, nearOut, farOut;
    } cases[] = {
        {false, 0.0f, 100.0f, 0.01f, 100.0f}, {false, 5.0f, 4.0f, 5.0f, 5.01f},   {false, -3.0f, 0.0f, 0.01f, 0.02f},
        {true, 10.0f, 10.0f, 10.0f, 10.01f},  {true, 10.0f, 9.995f, 10.0f, 9.99f}, {true, -5.0f, 5.0f, -5.0f, 5.0f},
    };
    for (const auto& c : cases)
    {
        Projector& projector = LooseProjector();
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearIn;
        projector.m_FarClipPlane = c.farIn;
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.m_NearClipPlane, c.nearOut) << c.orthographic << " " << c.nearIn << " " << c.farIn;
        EXPECT_FLOAT_EQ(projector.m_FarClipPlane, c.farOut) << c.orthographic << " " << c.nearIn << " " << c.farIn;
    }
    Projector& projector = LooseProjector();
    projector.m_FieldOfView = 0.0f;
    // Below the 1e-8 limit in magnitude but negative, so the result has to be -1e-8 rather than
    // the positive limit.
    projector.m_AspectRatio = -1e-9f;
    projector.m_OrthographicSize = 1e-9f;
    projector.CheckConsistency();
    // Exact comparison works because the limit constant itself is returned, not a computed value.
    EXPECT_EQ(projector.m_FieldOfView, 1e-8f);
    EXPECT_EQ(projector.m_AspectRatio, -1e-8f);
    EXPECT_EQ(projector.m_OrthographicSize, 1e-8f);
}

// Covers the queue mapping and the moment it is read: when the projector is added to the hooks,
// not when its material changes.
TEST_F(ProjectorTest, TheQueueComesFromTheMaterialWithTheDefaultQueueAfterTheOpaqueObjects)
{
    const struct
    {
        int32_t materialQueue;
        int32_t hookQueue;
    } cases[] = {{2000, 2501}, {3000, 3000}, {2450, 2450}};
    for (const auto& c : cases)
    {
        Projector& projector = NewProjector(&MaterialOfQueue(c.materialQueue));
        EXPECT_EQ(HookQueueOf(projector), c.hookQueue) << c.materialQueue;
        projector.SetEnabled(false);
        EXPECT_EQ(HookQueueOf(projector), -1) << "disabled projectors leave the hooks";
    }
    Projector& without = NewProjector(nullptr);
    EXPECT_EQ(HookQueueOf(without), 2501);
    // Assigning the field does not touch the hooks, so the entry made without a material stays at
    // 2501.
    without.m_Material = PPtr<Material>(&MaterialOfQueue(3000));
    EXPECT_EQ(HookQueueOf(without), 2501) << "the queue is taken when the projector is added";
    // Disabling and enabling runs the removal and the add again, which reads the new material's
    // queue.
    without.SetEnabled(false);
    without.SetEnabled(true);
    EXPECT_EQ(HookQueueOf(without), 3000);
    // Counts entries over all queues, since a stale one left at 2501 could go unnoticed by a
    // search that stops at the first match.
    size_t entries = 0;
    for (const auto& entry : GetCameraManager().GetRenderQueueHooks())
        entries += entry.second == &without ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

// Places the projector off the origin, turned and scaled, so that a matrix ignoring the position
// or rotation, or applying the scale, gives wrong depths.
TEST_F(ProjectorTest, TheDistanceAndClipMatricesRunAlongTheProjectorsAxis)
{
    Projector& projector = NewProjector(nullptr);
    projector.m_NearClipPlane = 2.0f;
    projector.m_FarClipPlane = 10.0f;
    Transform& transform = *projector.GetGameObjectPtr()->QueryTransform();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Looking along world +x.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f * 0.5f));
    // If this scale counted, the point 10 units ahead would have local depth 10 / 3 and give about
    // 0.33 instead of 1.
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    const ProjectorRenderData data = projector.CalculateProjectorMatrices(MaterialOfQueue(2000));
    // The world point at a given depth: the projector's position moved along +x, the direction its
    // local +z has after the turn.
    const auto along = [](float depth) { return Vector3f(1.0f + depth, 2.0f, 3.0f); };
    EXPECT_NEAR(data.distanceMatrix.MultiplyPoint3(along(10.0f)).x, 1.0f, 1e-5f) << "the far plane, scale ignored";
    EXPECT_NEAR(data.distanceMatrix.MultiplyPoint3(along(5.0f)).x, 0.5f, 1e-5f);
    EXPECT_NEAR(data.clipMatrix.MultiplyPoint3(along(2.0f)).x, 0.0f, 1e-5f) << "the near plane";
    EXPECT_NEAR(data.clipMatrix.MultiplyPoint3(along(10.0f)).x, 1.0f, 1e-5f) << "the far plane";
    // Halfway between the planes: (6 - 2) / (10 - 2) = 0.5. The distance matrix would give 0.6
    // here, as it measures from the projector itself.
    EXPECT_NEAR(data.clipMatrix.MultiplyPoint3(along(6.0f)).x, 0.5f, 1e-5f);
    EXPECT_EQ(data.passCount, 0) << "a material without a shader has no passes";
}

// Uses an orthographic frustum at the identity pose, so world coordinates are local ones and the
// expected values follow from size and aspect alone.
TEST_F(ProjectorTest, TheTextureMatrixSpansZeroToOneAcrossTheFrustum)
{
    Projector& projector = NewProjector(nullptr);
    projector.m_Orthographic = true;
    projector.m_OrthographicSize = 2.0f;
    // With size 2 this makes the half width 4 and the half height 2, so the corners used below are
    // (-4, -2) and (4, 2).
    projector.m_AspectRatio = 2.0f;
    const ProjectorRenderData data = projector.CalculateProjectorMatrices(MaterialOfQueue(2000));
    const struct
    {
        Vector3f world;
        // For x = 2 the matrix halves it to 1, divides by the half width 4 and adds 0.5, giving
        // 0.75. The depths vary from 1 to 50 because an orthographic texture position must not
        // depend on them.
        float u, v;
    } cases[] = {{{0.0f, 0.0f, 5.0f}, 0.5f, 0.5f}, {{-4.0f, -2.0f, 5.0f}, 0.0f, 0.0f}, {{4.0f, 2.0f, 50.0f}, 1.0f, 1.0f},
                 {{2.0f, 0.0f, 1.0f}, 0.75f, 0.5f}};
    for (const auto& c : cases)
    {
        const Matrix4x4f& m = data.textureMatrix;
        // One row of the matrix applied to the point with w = 1. Row 3 gives the resulting w, by
        // which the other rows are divided as a shader would do.
        const auto row = [&](int r) {
            return m.Get(r, 0) * c.world.x + m.Get(r, 1) * c.world.y + m.Get(r, 2) * c.world.z + m.Get(r, 3);
        };
        EXPECT_NEAR(row(0) / row(3), c.u, 1e-5f);
        EXPECT_NEAR(row(1) / row(3), c.v, 1e-5f);
    }
}

// Writes a projector, reads it back, then reads the same bytes described by a type tree that
// carries the older field names.
TEST_F(ProjectorTest, TheStoredFieldsRoundTripAndOlderNamesLoad)
{
    Projector& written = LooseProjector();
    written.m_NearClipPlane = 0.5f;
    written.m_FarClipPlane = 40.0f;
    written.m_FieldOfView = 30.0f;
    written.m_AspectRatio = 1.5f;
    written.m_Orthographic = true;
    written.m_OrthographicSize = 7.0f;
    // Bits 4 and 5, meaning layers 4 and 5. Like the other values checked after loading, it
    // differs from the Reset default, so a field that was never read would fail the test.
    written.m_IgnoreLayers.m_Bits = 0x30u;
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    // The behaviour's 16 bytes, four floats, the aligned flag, a float, the reference, the mask.
    EXPECT_EQ(bytes.size(), 16u + 16u + 4u + 4u + 12u + 4u);
    Projector& read = LooseProjector();
    ReadObjectBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.m_FarClipPlane, 40.0f);
    EXPECT_TRUE(read.m_Orthographic);
    EXPECT_EQ(read.m_OrthographicSize, 7.0f);
    EXPECT_EQ(read.m_IgnoreLayers.m_Bits, 0x30u);

    TypeTree old = TreeOf(written);
    EXPECT_EQ(old.GetNode(old.Root()).m_Version, 2);
    // Only the names in the tree change, not the bytes, so the flag and size can load only through
    // the renames registered by InitializeClass.
    old.SetName(old.Root().FindChildByPath("m_Orthographic"), "m_IsOrthoGraphic");
    old.SetName(old.Root().FindChildByPath("m_OrthographicSize"), "m_OrthoGraphicSize");
    Projector& upgraded = LooseProjector();
    ReadObjectBytes<CheckedReadTransfer>(upgraded, bytes, 0, nullptr, &old);
    EXPECT_TRUE(upgraded.m_Orthographic) << "\"m_IsOrthoGraphic\" loads into the flag";
    EXPECT_EQ(upgraded.m_OrthographicSize, 7.0f);
    // The mask is stored after both renamed fields, so this also shows that reading stayed in step
    // past them.
    EXPECT_EQ(upgraded.m_IgnoreLayers.m_Bits, 0x30u);
}
} // namespace projectortest
