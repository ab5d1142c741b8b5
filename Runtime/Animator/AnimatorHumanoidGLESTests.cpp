// The written walker drawn as one skinned mesh of boxes, a box a human bone weighted to that bone
// alone, walking under its controller and drawn through the forward path on Mesa at frame 45.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/HumanoidWalkerTestSupport.h"
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
namespace human = pelvaro::human;

// Sets the render target, the readback and the golden comparison alike, so another size needs
// another golden image.
constexpr int32_t kImageSize = 128;

void RegisterWalkerDrawClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterAnimatorClasses(registry);
}

// Each bone's box runs from it to the bone it leads to; the others are cubes about them.
int32_t NextBone(int32_t bone)
{
    // A bone has one successor here even where the skeleton branches: the hips lead to the spine
    // and not to the legs, the chest to the neck and not to the shoulders. Chain ends such as
    // head, hands and toes give -1.
    switch (bone)
    {
    case human::kHips: return human::kSpine;
    case human::kLeftUpperLeg: return human::kLeftLowerLeg;
    case human::kRightUpperLeg: return human::kRightLowerLeg;
    case human::kLeftLowerLeg: return human::kLeftFoot;
    case human::kRightLowerLeg: return human::kRightFoot;
    case human::kLeftFoot: return human::kLeftToes;
    case human::kRightFoot: return human::kRightToes;
    case human::kSpine: return human::kChest;
    case human::kChest: return human::kNeck;
    case human::kNeck: return human::kHead;
    case human::kLeftShoulder: return human::kLeftUpperArm;
    case human::kRightShoulder: return human::kRightUpperArm;
    case human::kLeftUpperArm: return human::kLeftLowerArm;
    case human::kRightUpperArm: return human::kRightLowerArm;
    case human::kLeftLowerArm: return human::kLeftHand;
    case human::kRightLowerArm: return human::kRightHand;
    default: return -1;
    }
}

// The bones' positions in the T pose, below the walker's root.
std::vector<Vector3f> RestPositions()
{
    const animationwriter::HumanAvatarDescription walker = humanoidwalker::WalkerDescription();
    std::vector<Vector3f> nodes;
    for (const animationwriter::SkeletonNodeDescription& node : walker.skeleton.nodes)
    {
        const Vector3f local(node.localX.t.x, node.localX.t.y, node.localX.t.z);
        // Relies on parents coming before their children in the list, since the parent's sum must
        // already be there. Adding bare translations is right only while no node of the rest pose
        // is rotated or scaled.
        nodes.push_back(node.parent < 0 ? local : nodes[size_t(node.parent)] + local);
    }
    // Goes from skeleton node order to human bone order, the order that the skin, the bind poses
    // and the renderer's bone list share. Each human bone needs a valid node index.
    std::vector<Vector3f> bones;
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
        bones.push_back(nodes[size_t(walker.boneNodes[bone])]);
    return bones;
}

// One box a bone (flat faces, 24 vertices), all of bone b's vertices on bone b; the bind poses
// take the T pose's bone positions away.
Mesh& NewBoxBody()
{
    const std::vector<Vector3f> rest = RestPositions();
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    std::vector<uint32_t> indices;
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        const int32_t next = NextBone(bone);
        const Vector3f from = rest[size_t(bone)];
        // An end bone gets a target 0.06 above itself. Half of that is under the 0.05 minimum
        // below, so it becomes a cube of side 0.1 centred 0.03 above the bone.
        const Vector3f to = next >= 0 ? rest[size_t(next)] : from + Vector3f(0, 0.06f, 0);
        const Vector3f centre = (from + to) * 0.5f;
        // Half extents: along the bone's longest axis half its length, across it a thickness.
        Vector3f half(0.05f, 0.05f, 0.05f);
        const Vector3f d = to - from;
        // Index of the largest component of d by size, with ties going to x, then y.
        const int32_t axis = std::fabs(d.x) >= std::fabs(d.y) && std::fabs(d.x) >= std::fabs(d.z) ? 0
                             : std::fabs(d.y) >= std::fabs(d.z)                                     ? 1
                                                                                                    : 2;
        // A bone 0.4 long on y gets half extents (0.05, 0.2, 0.05); the minimum keeps very short
        // bones from collapsing into flat boxes.
        half[axis] = std::max(0.5f * std::fabs(d[axis]), 0.05f);
        if (bone == human::kHead)
            half = Vector3f(0.09f, 0.11f, 0.1f);
        if (bone == human::kHips || bone == human::kChest)
            half.x = 0.14f;
        // Faces come in pairs for each axis, negative side first: face 3 is axis 1 with a positive
        // sign, the +y side. Corners aren't shared between faces, so each face keeps its own flat
        // normal.
        for (int32_t face = 0; face < 6; ++face)
        {
            const int32_t a = face / 2;
            const float sign = face % 2 ? 1.0f : -1.0f;
            Vector3f normal(0, 0, 0);
            normal[a] = sign;
            // Taken in cyclic order so that u cross v points along +a; the two index orders below
            // depend on it.
            const int32_t u = (a + 1) % 3, v = (a + 2) % 3;
            const uint32_t first = uint32_t(positions.size());
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                Vector3f p = centre;
                p[a] += sign * half[a];
                // Bit 0 of the corner picks the side along u and bit 1 the side along v, so corner
                // 2 is at -u, +v.
                p[u] += ((corner & 1) ? 1.0f : -1.0f) * half[u];
                p[v] += ((corner & 2) ? 1.0f : -1.0f) * half[v];
                positions.push_back(p);
                normals.push_back(normal);
                // Full weight in the first slot. The other slots name bone 0 but weigh nothing, so
                // they don't pull on the vertex.
                skin.push_back({{1, 0, 0, 0}, {bone, 0, 0, 0}});
            }
            // Counter-clockwise seen from outside for either sign.
            const uint32_t quad[6] = {0, 1, 3, 0, 3, 2};
            const uint32_t flipped[6] = {0, 3, 1, 0, 2, 3};
            // Swapping the last two corners of each triangle reverses its winding, which the
            // negative side needs to face outwards.
            for (uint32_t k : sign > 0 ? quad : flipped)
                indices.push_back(first + k);
        }
    }
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
    mesh.SetBoneWeights(skin.data(), uint32_t(skin.size()));
    std::vector<Matrix4x4f> bindPoses(human::kHumanBoneCount);
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        bindPoses[size_t(bone)].SetIdentity();
        // Turns a mesh position into an offset from its bone: with the bone at height 1, a vertex
        // at 1.2 becomes 0.2, and the bone's matrix in the T pose puts it back at 1.2. A
        // translation is enough because the rest bones are taken as unrotated.
        bindPoses[size_t(bone)].SetTranslate(-rest[size_t(bone)]);
    }
    mesh.SetBindPoses(bindPoses.data(), human::kHumanBoneCount);
    mesh.RecalculateBounds();
    return mesh;
}

// Adds a controlled clock, a time manager and a job queue to the forward rendering fixture, whose
// device, camera and target the test draws with.
class AnimatorHumanoidGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    AnimatorHumanoidGLESTest() : ForwardRenderLoopGLESTest(&RegisterWalkerDrawClasses) {}
    int32_t TargetSize() const override { return kImageSize; }

    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        // The skinning and animation jobs run on the engine's workers.
        m_OwnsQueue = !JobQueueExists();
        if (m_OwnsQueue)
            CreateJobQueue("Walker drawing", "Walker drawing worker");
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Time->Update();
    }
    void TearDown() override
    {
        // Dereferenced without a check, so each test on this fixture must set m_Root. The animator
        // goes before the walker's assets, with a director update phase in between.
        DestroyGameObjectHierarchy(*m_Root);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        m_Walker.reset();
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        ForwardRenderLoopGLESTest::TearDown();
        // Last, so the workers are still there while the base fixture tears down.
        if (m_OwnsQueue)
            DestroyJobQueue();
    }

    // Reads the target back as four bytes a pixel. GL delivers the bottom row first, hence the
    // flip. A failed capture is reported, but the zeroed buffer is still returned and goes on to
    // the comparison.
    std::vector<uint8_t> ReadFrame()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kImageSize) * kImageSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kImageSize, kImageSize, rgba.data()));
        RenderTexture::SetActive(nullptr);
        return FlipRows(rgba.data(), kImageSize, kImageSize);
    }

    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    TimeManager* m_Time = CreateObject<TimeManager>(kMemManager);
    // Optional so that the assets can be made in the test body, after SetUp, and released in
    // TearDown before the base fixture goes.
    std::optional<walkertest::WalkerAssets> m_Walker;
    Kolvi::GameObject* m_Root = nullptr;
    bool m_OwnsQueue = false;
};
} // namespace

TEST_F(AnimatorHumanoidGLESTest, TheWalkerSkinnedAsBoxesMatchesItsGoldenAtFrame45)
{
    m_Walker.emplace();
    m_Root = &CreateGameObject("Walker", {"Transform", "Animator", "SkinnedMeshRenderer"});
    Animator& animator = walkertest::MakeWalker(*m_Root, *m_Walker);
    // Lets the walk move the root itself, which the distance check after the loop measures.
    animator.SetApplyRootMotion(true);
    // Filled in human bone order to match the bone indices and bind poses of the box mesh. A
    // different order would hang boxes on the wrong bones.
    std::vector<PPtr<Transform>> bones;
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
        bones.push_back(PPtr<Transform>(m_Root->QueryTransform()->Find(humanoidwalker::WalkerBonePath(bone))));
    SkinnedMeshRenderer& renderer = *m_Root->QueryComponent<SkinnedMeshRenderer>();
    renderer.SetBones(bones);
    renderer.SetSharedMesh(PPtr<Mesh>(&NewBoxBody()));
    renderer.SetMaterialPPtr(0, PPtr<Material>(&NewMaterial(CompileShader(LambertShaderText()),
                                                            ColorRGBAf(0.9f, 0.6f, 0.2f, 1.0f))));
    // The camera renders only after the loop, so the renderer must keep updating without having
    // been seen.
    renderer.SetUpdateWhenOffscreen(true);
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    // From ahead and to the walker's left, a little above its hips, over the first metre of the walk.
    Transform& eye = *m_Camera->GetGameObject().QueryTransform();
    eye.SetPosition(Vector3f(-1.8f, 1.1f, 2.3f));
    // The components are rounded, so they are brought back to unit length before use as a
    // rotation.
    eye.SetRotation(NormalizeSafe(Quaternionf(0.01586f, 0.9178f, -0.03683f, 0.3952f)));
    Light& light = NewLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f::zero);
    light.GetGameObject().QueryTransform()->SetRotation(NormalizeSafe(Quaternionf(0.3f, 0.6f, 0.0f, 0.75f)));

    for (int32_t frame = 1; frame <= 45; ++frame)
        animatortest::StepAnimatorFrame(m_Clock, *m_Time);
    // Uses the time the graph really advanced and not an assumed 45/60 s, so the distance check
    // doesn't depend on how the first frame's delta is counted.
    const float walked = humanoidwalker::kWalkSpeed * float(animator.GetGraph()->m_FrameData.m_Time);
    // Allows 2% of the distance, 2 cm in a metre. It also tells a wrong root motion apart from a
    // drawing fault before the images are compared.
    EXPECT_NEAR(m_Root->QueryTransform()->GetPosition().z, walked, 0.02f * walked);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const std::vector<uint8_t> image = ReadFrame();
    // The pose, camera, light, material colour and box sizes all feed this image, so changing one
    // of them calls for a new golden.
    ExpectMatchesGolden("AnimatorHumanoidWalk", image.data(), kImageSize, kImageSize);
}
