// The skinned mesh renderer on the recording device: the arm deformed on the CPU against its
// analytic shape, the path choice between CPU and GPU, blend shape weights and their animation
// binding, bounds that follow the bones, the bake, the stored form, the animator binding, the
// failures, and the per-frame batch with its cloth mode.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Animator/AnimationModule.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/IAnimation.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

using namespace skinnedarm;

namespace
{
// The classes the tests create by type, among them Mesh, the renderer, Animator and
// PlayerSettings. They must be registered before the first CreateObject, so the environment gets
// this function in the fixture's initialiser list.
void RegisterSkinningTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterAnimatorClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// The animation module's double: skeletons are tables of name hash to index per animator, and
// the pose job writes each bone's matrix from a table of skeleton poses.
class AnimationDouble final : public IAnimation
{
public:
    void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        // Keyed by class and binding kind, so a second registration of the same pair replaces the
        // first.
        bindings[{classID, bindingKind}] = binding;
    }
    bool BindSkeletonIndices(Animator& animator, const uint32_t* hashes, int32_t count, uint16_t* out) override
    {
        // The hashes are recorded before the lookup, so a call that fails still shows what was
        // asked for and in which order.
        boundHashes.insert(boundHashes.end(), hashes, hashes + count);
        // An animator without a table gets an empty one here, and then the first hash looked up
        // fails.
        const std::map<uint32_t, uint16_t>& skeleton = skeletons[&animator];
        for (int32_t i = 0; i < count; ++i)
        {
            const auto found = skeleton.find(hashes[i]);
            // One unknown hash fails the whole call. Entries of out before it have been written by
            // then, so out means something only when the result is true.
            if (found == skeleton.end())
                return false;
            out[i] = found->second;
        }
        return true;
    }
    // The map makes a fence on first use, and its elements do not move when others are added, so
    // the returned reference stays valid.
    JobFence& GetAnimatorPoseFence(Animator& animator) override { return fences[&animator]; }
    JobFunction GetSkeletonPoseJob() const override { return &PoseJob; }

    // World matrices of the skeleton's bones by index; skin matrices need the bind poses.
    static void PoseJob(void* userData)
    {
        const SkeletonPoseJobData& data = *static_cast<const SkeletonPoseJobData*>(userData);
        // A job is a plain function with one data pointer, so it reaches the double through the
        // static instance, which has to be set before a pose job runs.
        ++s_Instance->poseJobRuns;
        const std::vector<Matrix4x4f>& pose = s_Instance->poses[data.animator];
        // The poses table must already hold a matrix for the root index and for each skeleton
        // index used, as the vector is indexed without a check.
        const Matrix4x4f rootInverse = InvertedMatrix(pose[size_t(data.rootSkeletonIndex)]);
        for (int32_t i = 0; i < data.boneCount; ++i)
        {
            const Matrix4x4f& bone = pose[data.skeletonIndices[i]];
            // Mode 1 asks for world matrices as they are. Otherwise the product works from right
            // to left: the bind pose takes a vertex into the bone's space, the bone into the
            // world, and the root's inverse into the root's space.
            data.output[i] = data.mode == 1 ? bone : rootInverse * bone * data.meshData->bindPose[size_t(i)];
        }
    }

    std::map<std::pair<int32_t, int32_t>, IAnimationBinding*> bindings;
    std::map<Animator*, std::map<uint32_t, uint16_t>> skeletons;
    std::map<Animator*, std::vector<Matrix4x4f>> poses;
    std::map<Animator*, JobFence> fences;
    // The hashes of all bind calls one after another. A test that counts lookups per case has to
    // clear this first.
    std::vector<uint32_t> boundHashes;
    int32_t poseJobRuns = 0;
    // Set by the fixture's constructor and cleared by its destructor, so it points at the double
    // of the running test.
    static AnimationDouble* s_Instance;
};
AnimationDouble* AnimationDouble::s_Instance = nullptr;

// The physics module's cloth half: what a cloth was handed, and the bounds it reports.
class ClothPhysicsDouble final : public IPhysics
{
public:
    // The rest of the interface has empty or neutral answers; the tests use only the hand-over of
    // skinned vertices and the cloth's bounds.
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(const Rigidbody&, RigidbodyState&) override {}
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const MeshCollider&) override { return 0; }
    PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc&) override { return nullptr; }
    void ReleaseKitObject(PhysicsKitObject*) override {}
    void FreeBuffer(void*) override {}
    void BakeCollisionMesh(Mesh&, bool, int32_t, dynamic_array<uint8_t>&) override {}
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }
    PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool, const uint8_t*, uint32_t) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override {}
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override {}
    void SetClothSkinnedVertices(Cloth& cloth, const void* vertices, const void* normals, const void*,
                                 uint32_t stride, int32_t vertexCount, bool applyNow) override
    {
        // The positions are copied out before the write-back below, so the record keeps the plain
        // skin even when the buffer is changed afterwards.
        Handed handed{&cloth, PositionsOf(static_cast<const uint8_t*>(vertices), stride), normals != nullptr,
                      vertexCount, applyNow};
        handedOver.push_back(handed);
        // Asked for its result now, the cloth writes its particles back into the same buffer.
        if (applyNow)
            for (int32_t i = 0; i < vertexCount; ++i)
            {
                // The write-back needs the position to be the first floats of each vertex, with
                // vertices one stride apart. The const is cast away because the result goes into
                // the caller's own buffer.
                auto* position = reinterpret_cast<float*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(vertices)) +
                                                          size_t(i) * stride);
                // Only y moves. With simulatedDrop at 1.5, a vertex handed over at y = 0.5 comes
                // back at y = -1.0.
                position[1] -= simulatedDrop;
            }
    }
    AABB GetClothWorldBounds(const Cloth&) override { return clothBounds; }
    Vector3f GetGravity() override { return Vector3f::zero; }
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override { return Vector3f::zero; }
    ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord&) override { return nullptr; }

    struct Handed
    {
        // Compared by address only. The tests pass a ClothToken under this type, so it must not be
        // dereferenced.
        Cloth* cloth;
        std::vector<Vector3f> positions;
        bool hadNormals;
        int32_t vertexCount;
        bool applyNow;
    };
    std::vector<Handed> handedOver;
    // Zero by default, so the write-back changes nothing unless a test sets a drop.
    float simulatedDrop = 0.0f;
    // A world box centred at x = 3. The cloth tests stand their root at x = 2, so in root space
    // the centre becomes x = 1 with the extents unchanged.
    AABB clothBounds{Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)};
};

// Stands for the physics module's cloth: only its address is used.
struct ClothToken
{
    int32_t unused = 0;
};

// The fixture puts a recording device, a job queue and test doubles behind the engine's globals. A
// test chooses the modules it needs with SetIAnimation or SetIPhysics, and the destructor takes
// all of it out again so that nothing carries over to the next test.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    SkinnedMeshRendererTest() : m_Environment(&RegisterSkinningTestClasses)
    {
        CreateJobQueue("Skinning Test", "Skinning Worker");
        // The device is handed to the global slot and released by DestroyGfxDevice. It reports
        // OpenGL ES 3.x, the renderer type for which draw-time and batch skinning take different
        // paths.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // The capabilities are global and AllowGPUSkinning changes them, so a copy is kept for the
        // destructor to put back.
        m_SavedCaps = GetGraphicsCaps();
        AnimationDouble::s_Instance = &m_Animation;
    }
    ~SkinnedMeshRendererTest() override
    {
        // The settings and both doubles are unhooked before the objects go, so that their
        // destruction does not call into this fixture.
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        SetIAnimation(nullptr);
        SetIPhysics(nullptr);
        // Objects go while the device and the job queue still exist, since renderers hold buffers
        // and may have skin jobs.
        DestroyAllLiveObjects();
        SkinnedRendererList::Clear();
        DestroyGfxDevice();
        DestroyJobQueue();
        // Restored after the device is gone, so that the next test starts from the capabilities
        // this one found.
        GetGraphicsCaps() = m_SavedCaps;
        AnimationDouble::s_Instance = nullptr;
    }
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // GPU skinning as the device and the player settings allow it.
    void AllowGPUSkinning(bool playerSetting)
    {
        // The device's side is granted here in any case; only the player setting follows the
        // argument, so a test can show that the setting alone turns the GPU path off.
        GetGraphicsCaps().hasGPUSkinning = true;
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
        m_Settings->gpuSkinning = playerSetting;
        // A further call puts a new settings object in the slot. The earlier one lives on until
        // the destructor destroys all live objects.
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    static Animator& AddAnimator(Kolvi::GameObject& gameObject)
    {
        std::string error;
        Kolvi::Component* added = ProduceAndAttachComponent(gameObject, Animator::kClassID, error);
        // An EXPECT and not an ASSERT, because a fatal gtest check can only stand in a function
        // that returns void.
        EXPECT_NE(added, nullptr) << error;
        return *static_cast<Animator*>(added);
    }
    // The renderer as culling finds it on screen: in the skin list with a skin requested.
    static void MakeVisible(SkinnedMeshRenderer& renderer) { renderer.HandleBecameVisible(); }
    static std::vector<Vector3f> BakedPositions(SkinnedMeshRenderer& renderer)
    {
        // The mesh belongs to the object system and is not freed here; the fixture's destructor
        // destroys it with the other objects.
        Mesh& baked = *CreateObject<Mesh>(kMemBaseObject);
        renderer.BakeMesh(baked);
        // GetVertices writes one position for each vertex, so the vector is sized from the baked
        // mesh beforehand.
        std::vector<Vector3f> positions(baked.GetVertexCount());
        baked.GetVertices(positions.data());
        return positions;
    }
    // The deformed positions in the renderer's output buffer once its job is done.
    static std::vector<Vector3f> OutputPositions(SkinnedMeshRenderer& renderer)
    {
        // Reading before the job is done could give half-written vertices, so the wait comes
        // first.
        renderer.WaitForSkinJob();
        const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*renderer.GetOutputVertexBuffer());
        const uint32_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
        // The buffer may be larger than the vertices need but not smaller. When it is too small
        // the function returns an empty vector, which ExpectArmShape then rejects by its size.
        EXPECT_GE(bytes.size(), size_t(stride) * kVertexCount);
        return bytes.size() >= size_t(stride) * kVertexCount ? PositionsOf(bytes.data(), stride) : std::vector<Vector3f>();
    }
    static void ExpectArmShape(const std::vector<Vector3f>& actual, int32_t bonesPerVertex, float degrees, float tolerance)
    {
        // This ASSERT leaves only this helper; the calling test goes on to its next statement.
        ASSERT_EQ(actual.size(), size_t(kVertexCount));
        for (int32_t v = 0; v < kVertexCount; ++v)
        {
            // The expected shape is in the renderer's root space, so the same call serves for rigs
            // standing anywhere in the world.
            const Vector3f expected = ExpectedPosition(v, bonesPerVertex, degrees);
            EXPECT_NEAR(actual[size_t(v)].x, expected.x, tolerance) << "vertex " << v;
            EXPECT_NEAR(actual[size_t(v)].y, expected.y, tolerance) << "vertex " << v;
            EXPECT_NEAR(actual[size_t(v)].z, expected.z, tolerance) << "vertex " << v;
        }
    }
    // Adds a two-channel blend shape: channel "Smile" lifts every vertex by 1 in z, "Frown" by 2.
    static void AddBlendShapes(Mesh& mesh, int32_t channelCount = 2)
    {
        BlendShapeData shapes;
        // Eight names, so channelCount must not be more than 8.
        const char* names[] = {"Smile", "Frown", "Wink", "Blink", "Sneer", "Pout", "Squint", "Gape"};
        for (int32_t c = 0; c < channelCount; ++c)
        {
            MeshBlendShapeChannel channel;
            channel.name = names[c];
            channel.nameHash = HashOf(names[c]);
            // Each channel has a single frame, and frame c belongs to channel c, so shapes and
            // full weights run in step with the channels.
            channel.frameIndex = c;
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            MeshBlendShape shape;
            // Taken before this channel's vertices are appended: channel 0 starts at 0, channel 1
            // at kVertexCount, channel 2 at twice that.
            shape.firstVertex = uint32_t(shapes.vertices.size());
            shape.vertexCount = kVertexCount;
            for (uint32_t v = 0; v < kVertexCount; ++v)
                shapes.vertices.push_back({Vector3f(0.0f, 0.0f, float(c + 1)), Vector3f(0, 0, 0), Vector3f(0, 0, 0), v});
            shapes.shapes.push_back(shape);
            // A weight of 100 applies the whole offset. Frown moves z by 2, so a weight of 50
            // lifts the arm by 1.
            shapes.fullWeights.push_back(100.0f);
        }
        // The mesh now has channels its renderer does not know of, so the tests call RefreshMesh
        // on the renderer before they write weights.
        mesh.SetBlendShapeData(shapes);
    }

    // Declared first, so the object model is there before the other members are built and goes
    // after they are destroyed.
    ObjectModelEnvironment m_Environment;
    GraphicsCaps m_SavedCaps;
    PlayerSettings* m_Settings = nullptr;
    AnimationDouble m_Animation;
    ClothPhysicsDouble m_Physics;
    LogCapture m_Log;
};

TEST_F(SkinnedMeshRendererTest, TheBentArmTakesItsAnalyticShapeForOneTwoAndFourBonesAVertex)
{
    // The vertex weights differ with the bone count, so the expected shape is computed anew for
    // each one.
    for (const int32_t bonesPerVertex : {1, 2, 4})
    {
        SCOPED_TRACE(bonesPerVertex);
        ArmRig rig = NewArmRig(Vector3f(3.0f, -1.0f, 2.0f), 90.0f, bonesPerVertex);
        ExpectArmShape(BakedPositions(*rig.renderer), bonesPerVertex, 90.0f, 1e-5f);
        // The same through a geometry job into the output buffer.
        ASSERT_TRUE(rig.renderer->SkinNow());
        // SkinNow only has to have started the job; OutputPositions waits for it before it reads
        // the recorded bytes.
        ExpectArmShape(OutputPositions(*rig.renderer), bonesPerVertex, 90.0f, 1e-5f);
    }
}

TEST_F(SkinnedMeshRendererTest, TheGPUPathIsTakenOnlyWithTheSettingOnAndNoBlendShapeOrCloth)
{
    struct Case
    {
        const char* name;
        bool playerSetting;
        bool blendShape;
        bool cloth;
        bool gpu;
    };
    // Each case after the first changes one condition only, so a failure points at the condition
    // that was not respected.
    const Case cases[] = {
        {"everything allows it", true, false, false, true},
        {"gpuSkinning off", false, false, false, false},
        {"an active blend shape", true, true, false, false},
        {"a cloth", true, false, true, false},
    };
    ClothToken token;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AllowGPUSkinning(c.playerSetting);
        ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 2);
        if (c.blendShape)
        {
            AddBlendShapes(*rig.mesh);
            // The renderer must take up the new channels first; a weight written before would be
            // reported as out of bounds.
            rig.renderer->RefreshMesh();
            // Channels alone do not rule out the GPU. It takes a weight above the epsilon to make
            // a shape active, and 50 is well above it.
            rig.renderer->WriteBlendShapeWeight(0, 50.0f);
        }
        if (c.cloth)
            rig.renderer->SetCloth(reinterpret_cast<Cloth*>(&token));
        // The record returned belongs to the caller, who releases it with DestroySkinJob at the
        // end of the case.
        SkinJob* record = rig.renderer->PrepareSkinForFrame(kSkinAllowGPU, nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gpu, c.gpu);
        EXPECT_EQ(record->gpuWeightBuffer != nullptr, c.gpu) << "the mesh's skin buffer goes with the GPU path";
        DestroySkinJob(record);
    }
}

TEST_F(SkinnedMeshRendererTest, OnOpenGLESADrawTimeSkinGoesToTheCPUWhileTheFrameBatchTakesTheGPU)
{
    // Both the device and the setting allow the GPU, so the CPU skin below can only come from the
    // draw-time path.
    AllowGPUSkinning(true);
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 2);
    // Cleared after the rig is built, so that the counts cover only the two skins made below.
    Device().ClearCalls();
    ASSERT_TRUE(rig.renderer->SkinNow());
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SkinOnGPU), 0u);
    ExpectArmShape(OutputPositions(*rig.renderer), 2, 90.0f, 1e-5f);

    // The draw-time skin is done by now. Becoming visible requests a fresh one, which the batch
    // then has to serve.
    MakeVisible(*rig.renderer);
    ASSERT_TRUE(rig.renderer->IsInSkinList());
    SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SkinOnGPU), 1u);
    EXPECT_EQ(SkinnedMeshRenderer::GetLastBatchStats().gpuRecords, 1);
    // The frame statistics hold one mesh's vertices, which also shows that SkinNow above added
    // none.
    EXPECT_EQ(Device().GetFrameStats().gpuSkinnedVertices, kVertexCount);
    // The batch clears the request, so a draw later in the frame does not skin the same renderer
    // again.
    EXPECT_FALSE(rig.renderer->IsSkinRequested());
}

// The active count is the index of the last weight above the epsilon plus one, so zero weights
// before it are included and those after it are left out.
TEST_F(SkinnedMeshRendererTest, ActiveBlendShapesEndAtTheLastWeightAboveTheEpsilon)
{
    struct Case
    {
        std::vector<float> weights;
        int32_t active;
    };
    // In the first case the last weight above the epsilon is at index 1, so 2 are active. In the
    // second, 0.0001 does not pass a strict comparison and -3 is below it, so none are. In the
    // third, 0.00011 at index 3 gives 4.
    const Case cases[] = {
        {{0.0f, 0.5f, 0.0f, 0.0f}, 2},
        {{0.0001f, 0.0001f, 0.0f, -3.0f}, 0},
        {{0.0f, 0.0f, 0.0f, 0.00011f}, 4},
    };
    // The arm is straight and lies at z = 0, so any z in the baked result comes from the blend
    // shapes.
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    AddBlendShapes(*rig.mesh, 4);
    rig.renderer->RefreshMesh();
    ASSERT_EQ(rig.renderer->GetBlendShapeChannelCount(), 4u);
    for (const Case& c : cases)
    {
        // All four weights are written in each case, so none is left over from the case before.
        for (uint32_t i = 0; i < c.weights.size(); ++i)
            rig.renderer->WriteBlendShapeWeight(i, c.weights[i]);
        EXPECT_EQ(rig.renderer->GetActiveBlendShapeCount(), c.active) << c.weights.size();
    }
    // Channel 0 of (0, 0.5, 0, 0) goes into the record with its weight of 0.
    for (uint32_t i = 0; i < 4; ++i)
        rig.renderer->WriteBlendShapeWeight(i, i == 1 ? 50.0f : 0.0f);
    SkinJob* record = rig.renderer->PrepareSkin(kSkinLeaveOutputBuffer, nullptr);
    ASSERT_NE(record, nullptr);
    // Weight 1 is the last active one, so the record has entries 0 and 1 and channels 2 and 3 are
    // dropped.
    ASSERT_EQ(record->blendShapeCount, 2);
    EXPECT_EQ(record->blendShapeWeights[0], 0.0f);
    EXPECT_EQ(record->blendShapeWeights[1], 50.0f);
    DestroySkinJob(record);
    // Frown at half its full weight lifts the straight arm by 1.
    for (const Vector3f& p : BakedPositions(*rig.renderer))
        EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

// The array is empty until the first valid write, which sizes it for all channels at once. Reads
// past its end give 0 and do not grow it.
TEST_F(SkinnedMeshRendererTest, AWeightWriteGrowsTheArrayToTheChannelCountOrReportsTheIndex)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    AddBlendShapes(*rig.mesh, 8);
    rig.renderer->RefreshMesh();
    rig.renderer->WriteBlendShapeWeight(5, 7.0f);
    // Writing index 5 of 8 channels makes eight entries, with zeros on both sides of the written
    // one.
    EXPECT_EQ(rig.renderer->GetBlendShapeWeights(), (std::vector<float>{0, 0, 0, 0, 0, 7.0f, 0, 0}));
    EXPECT_EQ(rig.renderer->ReadBlendShapeWeight(5), 7.0f);
    EXPECT_EQ(rig.renderer->ReadBlendShapeWeight(8), 0.0f) << "past the array";

    ArmRig five = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    AddBlendShapes(*five.mesh, 5);
    five.renderer->RefreshMesh();
    m_Log.Clear();
    // With five channels the valid indices are 0 to 4, so 5 is the first one refused.
    five.renderer->WriteBlendShapeWeight(5, 7.0f);
    EXPECT_EQ(m_Log.CountMessage("Array index (5) is out of bounds (size=5)"), 1u);
    EXPECT_TRUE(five.renderer->GetBlendShapeWeights().empty()) << "weights unchanged";
    EXPECT_EQ(five.renderer->ReadBlendShapeWeight(0), 0.0f);
}

// A binding is made in two steps. GenerateBinding turns the attribute text into a hash without a
// look at any renderer, and BindValue looks that hash up among the channels of one renderer's
// mesh.
TEST_F(SkinnedMeshRendererTest, TheBlendShapeBindingNamesChannelsByTheirHashAndWeightPaths)
{
    SetIAnimation(&m_Animation);
    // The class registers its binding with the animation module in place at this moment, so the
    // double has to be set first.
    SkinnedMeshRenderer::InitializeClass();
    // Indexing the map yields null when nothing was registered, and the ASSERT below catches that.
    IAnimationBinding* binding = m_Animation.bindings[{SkinnedMeshRenderer::kClassID, 20}];
    ASSERT_NE(binding, nullptr);
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    AddBlendShapes(*rig.mesh, 3);
    rig.renderer->RefreshMesh();

    GenericBinding generic;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Smile", false, generic));
    // Only the part after the prefix is hashed, which makes it equal to the nameHash stored with
    // the channel.
    EXPECT_EQ(generic.attribute, HashOf("Smile"));
    EXPECT_FALSE(binding->GenerateBinding("blendShape.Smile", true, generic)) << "object-reference curves fail";
    EXPECT_FALSE(binding->GenerateBinding("m_Smile", false, generic));

    ASSERT_TRUE(binding->GenerateBinding("blendShape.Wink", false, generic));
    BoundCurve bound;
    EXPECT_EQ(binding->BindValue(*rig.renderer, generic, bound), 100002);
    // Wink is the third channel, so the bound curve holds index 2, and the float calls below read
    // and write that weight directly.
    EXPECT_EQ(bound.attribute, 2u);
    binding->SetFloatValue(bound, 30.0f);
    EXPECT_EQ(rig.renderer->ReadBlendShapeWeight(2), 30.0f);
    EXPECT_EQ(binding->GetFloatValue(bound), 30.0f);
    // An unknown channel still gives a binding, as only its text is parsed. It fails when bound,
    // because no channel has that hash.
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Nothing", false, generic));
    EXPECT_EQ(binding->BindValue(*rig.renderer, generic, bound), -1);

    // The index in the path picks the channel: 2 is Wink, while 3 is past the last of the three
    // channels and gives an empty name. So does an object that is not a skinned renderer.
    EXPECT_EQ(binding->PropertyPathToAttribute(*rig.renderer, "m_BlendShapeWeights.Array.data[2]"), "blendShape.Wink");
    EXPECT_EQ(binding->PropertyPathToAttribute(*rig.renderer, "m_BlendShapeWeights.Array.data[3]"), "");
    EXPECT_EQ(binding->PropertyPathToAttribute(*rig.mesh, "m_BlendShapeWeights.Array.data[2]"), "");
    // The failed bind before left the curve as it was, so it still stands for channel 2.
    EXPECT_EQ(binding->AttributeToPropertyPath(bound), "m_BlendShapeWeights.Array.data[2]");
    SkinnedMeshRenderer::CleanupClass();
}

TEST_F(SkinnedMeshRendererTest, ARootScaledByTwoKeepsTheScaleOutOfTheWorldMatrixAndInTheLocalBounds)
{
    ArmRig rig = NewArmRig(Vector3f(1.0f, 2.0f, 3.0f), 0.0f, 4);
    // The scale is on the holder, which here is the root of the skin. The scaling goes into the
    // local bounds, so the world matrix must not apply it a second time.
    rig.holder->QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // The box covers x from 0 to 1. Scaled by 2, its centre and extent in x both become 1.0, and
    // its y extent 0.2.
    rig.renderer->SetStoredAABB(AABB{Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.5f, 0.1f, 0.0f)});
    const TransformInfo& info = rig.renderer->GetTransformInfo();
    Matrix4x4f expected;
    expected.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(info.worldMatrix, expected) << "rotation and translation only";
    // The flag is set at four bones a vertex although the scale is uniform; with the quality
    // lowered to 1 below, it goes away.
    EXPECT_EQ(info.transformType & kNonUniformScaleTransform, kNonUniformScaleTransform) << "four bones a vertex";
    EXPECT_NEAR(info.localAABB.m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(info.localAABB.m_Center.x, 1.0f, 1e-5f);
    // The local centre at x = 1 plus the root's translation of 1 gives 2.
    EXPECT_NEAR(info.worldAABB.m_Center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(info.worldAABB.m_Extent.y, 0.2f, 1e-5f);

    rig.renderer->SetQuality(1);
    EXPECT_EQ(rig.renderer->GetTransformInfo().transformType & kNonUniformScaleTransform, 0);
}

// With updates off screen, the box is computed from the bones' current pose and not from the
// stored box.
TEST_F(SkinnedMeshRendererTest, BoundsUpdatedOffScreenFollowTheBones)
{
    ArmRig rig = NewArmRig(Vector3f(10.0f, 0.0f, 0.0f), 90.0f, 4);
    rig.renderer->SetUpdateWhenOffscreen(true);
    AABB world;
    rig.renderer->GetWorldAABB(world);
    // The bent forearm stands up from the elbow, 0.5 high; the shoulder's box reaches the hand
    // through the last pair's small weight on it.
    EXPECT_NEAR(world.GetMin().x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.GetMax().x, 11.0f, 1e-5f);
    EXPECT_NEAR(world.GetMax().y, 0.5f, 1e-5f);
    EXPECT_NEAR(world.GetMin().y, -0.1f, 1e-5f);

    // The identity rotation straightens the elbow, so the top falls from 0.5 to the arm's half
    // width of 0.1.
    rig.elbow->SetLocalRotation(Quaternionf(0, 0, 0, 1));
    // The bone is moved directly, so the renderer has to be told that its cached bounds are out of
    // date before they are asked for again.
    rig.renderer->SetTransformDirty();
    rig.renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.GetMax().y, 0.1f, 1e-5f) << "straight again";
    EXPECT_NEAR(world.GetMax().x, 11.0f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, WithoutBonesOrAnimatorOnlyAMeshWithoutSkinHasBounds)
{
    for (const bool skinned : {false, true})
    {
        SCOPED_TRACE(skinned);
        ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
        if (!skinned)
            rig.mesh->SetBoneWeights(nullptr, 0);
        rig.renderer->SetBones({});
        rig.renderer->RefreshMesh();
        AABB local;
        rig.renderer->GetLocalAABB(local);
        if (skinned)
        {
            // A skinned mesh with no bones has no pose to derive a box from. It reports an empty
            // one and stays dirty, so a later call can succeed once bones or an animator are
            // there.
            EXPECT_EQ(local.m_Extent, Vector3f(0, 0, 0));
            EXPECT_TRUE(rig.renderer->IsAABBDirty()) << "tried again next time";
        }
        else
        {
            // The mesh's own box is final, so the dirty flag is cleared.
            EXPECT_EQ(local.m_Extent, rig.mesh->GetLocalAABB().m_Extent);
            EXPECT_FALSE(rig.renderer->IsAABBDirty());
        }
    }
}

TEST_F(SkinnedMeshRendererTest, ADestroyedBoneBecomesTheIdentityWhileTheOthersResolve)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    Matrix4x4f matrices[2];
    Kolvi::GameObject& shoulder = rig.shoulder->GetGameObject();
    // The elbow is taken out of the shoulder's hierarchy first, or it would be destroyed along
    // with it.
    rig.elbow->SetParent(nullptr);
    DestroyGameObjectHierarchy(shoulder);
    ASSERT_TRUE(rig.renderer->CalculateBoneWorldMatrices(matrices, 2));
    // The array keeps its length and order, so the elbow's matrix stays at index 1 and the vertex
    // bone indices still fit.
    EXPECT_EQ(matrices[0], Matrix4x4f::identity);
    EXPECT_EQ(matrices[1], rig.elbow->GetLocalToWorldMatrix());
    // The rig has two bones, so a request for three fails as a whole.
    EXPECT_FALSE(rig.renderer->CalculateBoneWorldMatrices(matrices, 3)) << "more than the bones";
}

TEST_F(SkinnedMeshRendererTest, BakingWithARootBoneGivesTheShapeInTheRenderersOwnSpace)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    Kolvi::GameObject& other = CreateGameObject("Root", {"Transform"});
    // The root bone is placed well away from the arm, so a bake in its space would shift each
    // coordinate by about 5 and fail the shape check.
    other.QueryTransform()->SetPosition(Vector3f(5.0f, 5.0f, 5.0f));
    const PPtr<Transform> root(other.QueryTransform());
    rig.renderer->SetRootBone(root);
    Mesh& baked = *CreateObject<Mesh>(kMemBaseObject);
    rig.renderer->BakeMesh(baked);
    // The bake is not relative to the root bone, yet the renderer must still have that bone
    // afterwards.
    EXPECT_EQ(rig.renderer->GetRootBone(), root);
    std::vector<Vector3f> positions(baked.GetVertexCount());
    baked.GetVertices(positions.data());
    ExpectArmShape(positions, 4, 90.0f, 1e-5f);
    // The vertices are already deformed, so the baked mesh has no weights that could deform them
    // again.
    EXPECT_TRUE(baked.GetSkin().empty());
    EXPECT_EQ(baked.GetSubMeshCount(), rig.mesh->GetSubMeshCount());
    EXPECT_NEAR(baked.GetLocalAABB().GetMax().y, 0.5f, 1e-5f) << "bounds of the bent arm";
}

// The last eight fields are compared by name and order. Data with the mesh under its former field
// name must then read back into the same references.
TEST_F(SkinnedMeshRendererTest, TheStoredFormHasItsEightFieldsAfterTheRenderersAndReadsTheOldMeshName)
{
    SkinnedMeshRenderer::InitializeClass();
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 2);
    rig.renderer->WriteBlendShapeWeight(0, 1.0f);
    const TypeTree tree = TreeOf(*rig.renderer);
    const char* fields[] = {"m_Quality", "m_UpdateWhenOffscreen", "m_Mesh", "m_Bones",
                            "m_BlendShapeWeights", "m_RootBone", "m_AABB", "m_DirtyAABB"};
    const TypeTreeCursor rootNode = tree.Root();
    EXPECT_EQ(rootNode.GetNode().m_Version, 2);
    std::vector<std::string> names;
    for (TypeTreeCursor child = rootNode.FirstChild(); child; child = child.NextSibling())
        names.emplace_back(child.Name());
    // The index below subtracts 8 from an unsigned size, which would wrap around if there were
    // fewer names.
    ASSERT_GE(names.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(names[names.size() - 8 + i], fields[i]);
    EXPECT_STREQ(rootNode.FindChildByPath("m_AABB").FirstChild().Name(), "m_Center");

    const std::vector<uint8_t> bytes = WriteObjectBytes(*rig.renderer);
    TypeTree old = TreeOf(*rig.renderer);
    // Only the name in the tree changes while the bytes stay the same. The read matches fields by
    // name, so it has to accept m_LodMesh as the mesh.
    old.SetName(old.Root().FindChildByPath("m_Mesh"), "m_LodMesh");
    SkinnedMeshRenderer& read = *CreateObject<SkinnedMeshRenderer>(kMemBaseObject);
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &old);
    EXPECT_EQ(read.GetMesh(), rig.mesh);
    // The rig was made with two bones a vertex, and that is the quality it stored.
    EXPECT_EQ(read.GetQuality(), 2);
    EXPECT_EQ(read.GetBones(), rig.renderer->GetBones());
    SkinnedMeshRenderer::CleanupClass();
}

TEST_F(SkinnedMeshRendererTest, ASkinIndexPastTheBindPosesIsReportedAndNothingIsSkinnedOrDrawn)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    std::vector<BoneInfluence> skin(rig.mesh->GetSkin());
    // The rig has two bind poses, so bone indices 0 and 1 are valid and 2 is the first one past
    // them.
    skin[3].boneIndex[0] = 2;
    rig.mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    m_Log.Clear();
    EXPECT_EQ(rig.renderer->PrepareSkin(0, nullptr), nullptr);
    EXPECT_EQ(m_Log.CountMessage("Bone influences do not match bones."), 1u);
    Device().ClearCalls();
    // Render is called without a check of the preparation before it, so it has to notice by itself
    // that there are no deformed vertices and draw nothing.
    rig.renderer->Render(0, ChannelAssignments());
    RenderNodeQueue queue;
    // A result of -1 means that no node was added to the queue.
    EXPECT_EQ(rig.renderer->AddAsRenderNode(queue, 0, 0, -1), -1);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 0u);
}

TEST_F(SkinnedMeshRendererTest, ARenderNodeDrawsTheMeshWithTheDeformedVerticesAsItsFirstStream)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    // This leaves a skin requested and not yet done, so adding the node has to do it.
    MakeVisible(*rig.renderer);
    RenderNodeQueue queue;
    const int32_t index = rig.renderer->AddAsRenderNode(queue, 0, 0, -1);
    ASSERT_EQ(index, 0);
    EXPECT_FALSE(rig.renderer->IsSkinRequested()) << "skinned on demand";
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.batchKey, uint32_t(kRendererSkinnedMesh));
    const MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset));
    // The node keeps the mesh's buffers and names the output buffer as a replacement for one
    // stream, so the shared mesh itself is not changed.
    EXPECT_EQ(record.replacementStream, rig.renderer->GetOutputVertexBuffer());
    MeshBuffers buffers;
    // Only the position channel is asked for. It is in stream 0, the one that is replaced.
    ASSERT_TRUE(GetMeshRenderNodeBuffers(record, 1u << kShaderChannelVertex, buffers));
    EXPECT_EQ(buffers.streams[0].buffer, rig.renderer->GetOutputVertexBuffer());
    ExpectArmShape(OutputPositions(*rig.renderer), 4, 90.0f, 1e-5f);
    // The queue still holds the node and its frame data, which are released here.
    queue.Cleanup();
}

TEST_F(SkinnedMeshRendererTest, BonesShorterThanTheBindPosesGiveNoRecord)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    // One bone stands against two bind poses. The missing matrix cannot be made up, so neither a
    // record nor a skin comes of it.
    rig.renderer->SetBones({PPtr<Transform>(rig.shoulder)});
    EXPECT_EQ(rig.renderer->PrepareSkin(0, nullptr), nullptr);
    EXPECT_FALSE(rig.renderer->SkinNow());
}

TEST_F(SkinnedMeshRendererTest, BindPosesWithAnEmptySkinCopyTheVerticesAndStillApplyBlendShapes)
{
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    // The weights go but the bind poses stay, so the mesh still counts as skinned while no vertex
    // names a bone.
    rig.mesh->SetBoneWeights(nullptr, 0);
    AddBlendShapes(*rig.mesh);
    rig.renderer->RefreshMesh();
    // Frown at its full weight of 100 moves z by 2, the value expected for each vertex below.
    rig.renderer->WriteBlendShapeWeight(1, 100.0f);
    ASSERT_TRUE(rig.renderer->SkinNow());
    const std::vector<Vector3f> positions = OutputPositions(*rig.renderer);
    ASSERT_EQ(positions.size(), size_t(kVertexCount));
    // Even vertices lie on the lower edge and odd ones on the upper. The compare is exact because
    // the positions are copied and not multiplied by a matrix, and the elbow's 90 degrees have no
    // effect.
    for (int32_t v = 0; v < kVertexCount; ++v)
        EXPECT_EQ(positions[size_t(v)], Vector3f(VertexX(v), v % 2 ? kHalfWidth : -kHalfWidth, 2.0f))
            << "undeformed but for Frown, vertex " << v;
}

TEST_F(SkinnedMeshRendererTest, AnAnimatorBindsTheBonesByNameAndTheRootByItsPath)
{
    SetIAnimation(&m_Animation);
    struct Case
    {
        const char* name;
        bool onAnimatorObject;
    };
    for (const Case c : {Case{"on the animator's object", true}, Case{"below the animator", false}})
    {
        SCOPED_TRACE(c.name);
        ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
        // With no bones of its own, the renderer can only be posed through the animator.
        rig.renderer->SetBones({});
        Kolvi::GameObject* animatorObject = rig.holder;
        if (!c.onAnimatorObject)
        {
            // Builds Character, Body and Arm one below the other. The path starts below the
            // animator's object, so the root's name is "Body/Arm" without "Character".
            animatorObject = &CreateGameObject("Character", {"Transform"});
            Kolvi::GameObject& body = CreateGameObject("Body", {"Transform"});
            body.QueryTransform()->SetParent(animatorObject->QueryTransform());
            rig.holder->QueryTransform()->SetParent(body.QueryTransform());
        }
        Animator& animator = AddAnimator(*animatorObject);
        const uint32_t rootHash = HashOf("Body/Arm");
        // The indices are neither in bone order from 0 nor the same as the bone numbers, so a
        // mix-up of the two would show.
        m_Animation.skeletons[&animator] = {{HashOf("Shoulder"), 3}, {HashOf("Elbow"), 4}, {rootHash, 1}};
        // One matrix for each skeleton index: 3 is the shoulder and 4 the elbow. The root, at
        // index 0 or 1, is the identity because the holder stands at the origin.
        m_Animation.poses[&animator] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity,
                                        rig.shoulder->GetLocalToWorldMatrix(), rig.elbow->GetLocalToWorldMatrix()};
        // The double is shared by both cases, so the lookups of the first must not be counted in
        // the second.
        m_Animation.boundHashes.clear();
        rig.renderer->BindToAnimator();
        EXPECT_EQ(rig.renderer->GetBoundAnimator(), &animator);
        EXPECT_EQ(rig.renderer->GetSkeletonIndices(), (std::vector<uint16_t>{3, 4}));
        // On the animator's own object the root is index 0 without a lookup; below it, the path's
        // hash gives index 1.
        EXPECT_EQ(rig.renderer->GetRootSkeletonIndex(), c.onAnimatorObject ? 0 : 1);
        const size_t expectedLookups = c.onAnimatorObject ? 2 : 3;
        EXPECT_EQ(m_Animation.boundHashes.size(), expectedLookups) << "the root is hashed only below the animator";
        if (!c.onAnimatorObject)
        {
            // The root is looked up before the bones, so its hash is the first one recorded.
            EXPECT_EQ(m_Animation.boundHashes[0], rootHash);
        }

        // The pose job's skin matrices deform the arm as its bones would.
        ExpectArmShape(BakedPositions(*rig.renderer), 4, 90.0f, 1e-5f);
        // The animator tearing its bindings down clears the renderer's.
        animator.InvokeEvent(Animator::kEventBindingsTornDown);
        // The indices are valid only for the skeleton they were bound to, so they go together with
        // the animator pointer.
        EXPECT_EQ(rig.renderer->GetBoundAnimator(), nullptr);
        EXPECT_TRUE(rig.renderer->GetSkeletonIndices().empty());
        // So does its destruction, which leaves the renderer no pointer to it.
        rig.renderer->BindToAnimator();
        ASSERT_EQ(rig.renderer->GetBoundAnimator(), &animator);
        DestroyObjectChecked(&animator);
        EXPECT_EQ(rig.renderer->GetBoundAnimator(), nullptr);
    }
}

namespace
{
// A fixed skeleton and pose for every animator, as the animator's evaluation will hand them.
class FixedPoseSource final : public IAnimatedPoseSource
{
public:
    // Registers itself for as long as it lives, so a test only has to keep it in scope and cannot
    // leave a dangling source behind.
    FixedPoseSource() { SetAnimatedPoseSource(this); }
    ~FixedPoseSource() override { SetAnimatedPoseSource(nullptr); }
    const AnimatedGlobalPose* Acquire(const Animator&, void*& temporary) override
    {
        // Nothing is allocated for the caller, so temporary is null and Release has nothing to
        // free.
        temporary = nullptr;
        // The pose points into nodes, so nodes must not be resized while a pose obtained here is
        // in use.
        pose = {nodes.data(), int32_t(nodes.size())};
        return &pose;
    }
    void Release(void*) override {}
    // The same rule as in the animation double: the first unknown hash fails the whole call.
    bool BindSkeletonIndices(const Animator&, const uint32_t* hashes, int32_t count, uint16_t* out) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const auto found = skeleton.find(hashes[i]);
            if (found == skeleton.end())
                return false;
            out[i] = found->second;
        }
        return true;
    }
    std::map<uint32_t, uint16_t> skeleton;
    std::vector<Matrix4x4f> nodes;
    AnimatedGlobalPose pose;
};
} // namespace

TEST_F(SkinnedMeshRendererTest, TheAnimationModuleSkinsBonelessMeshesFromTheAnimatedPose)
{
    // The real module: its skeleton pose job is the skin-matrix routine.
    InitializeAnimationModule();
    FixedPoseSource source;
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    source.skeleton = {{HashOf("Shoulder"), 1}, {HashOf("Elbow"), 2}};
    // Node 0 is the root's matrix and nodes 1 and 2 are the shoulder and elbow, in line with the
    // indices given in the skeleton table.
    source.nodes = {rig.holder->QueryTransform()->GetLocalToWorldMatrix(), rig.shoulder->GetLocalToWorldMatrix(),
                    rig.elbow->GetLocalToWorldMatrix()};
    rig.renderer->SetBones({});
    AddAnimator(*rig.holder);
    rig.renderer->BindToAnimator();
    ASSERT_NE(rig.renderer->GetBoundAnimator(), nullptr);
    // World matrices at once, then the per-frame job with the bind poses.
    ExpectArmShape(BakedPositions(*rig.renderer), 4, 90.0f, 1e-5f);
    MakeVisible(*rig.renderer);
    SkinnedMeshRenderer::SkinVisibleRenderers(1, nullptr);
    ExpectArmShape(OutputPositions(*rig.renderer), 4, 90.0f, 1e-5f);
    // The renderer leaves the skin list and drops its binding before the module is cleaned up, so
    // it does not keep a binding to a module that is gone.
    SkinnedRendererList::Remove(*rig.renderer);
    rig.renderer->ClearAnimatorBinding();
    CleanupAnimationModule();
}

TEST_F(SkinnedMeshRendererTest, BoneHashesOfAnotherCountThanTheBindPosesBindNothing)
{
    SetIAnimation(&m_Animation);
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 0.0f, 4);
    rig.renderer->SetBones({});
    AddAnimator(*rig.holder);
    // One hash is set where the mesh has two bind poses. Binding would leave a bone without an
    // index, so it is refused and reported.
    rig.mesh->SetBoneNameHashes({HashOf("Shoulder")});
    m_Log.Clear();
    rig.renderer->BindToAnimator();
    EXPECT_EQ(m_Log.CountMessage("Bones do not match bindpose."), 1u);
    EXPECT_EQ(rig.renderer->GetBoundAnimator(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, TwentyFiveRenderersMoveTheBatchEntriesToTheHeap)
{
    // 24 is the largest batch whose entries stay off the heap and 25 the first that needs it, so
    // both sides of the limit are run.
    for (const int32_t renderers : {24, 25})
    {
        SCOPED_TRACE(renderers);
        std::vector<ArmRig> rigs;
        for (int32_t i = 0; i < renderers; ++i)
        {
            rigs.push_back(NewArmRig(Vector3f(float(i), 0, 0), 90.0f, 4));
            MakeVisible(*rigs.back().renderer);
        }
        std::vector<SkinnedMeshRenderer*> took;
        SkinnedMeshRenderer::SkinVisibleRenderers(1, &took);
        EXPECT_EQ(SkinnedMeshRenderer::GetLastBatchStats().records, renderers);
        EXPECT_EQ(SkinnedMeshRenderer::GetLastBatchStats().entriesOnHeap, renderers > 24);
        ASSERT_EQ(took.size(), size_t(renderers));
        EXPECT_EQ(took.front(), rigs.front().renderer) << "in the order they joined";
        // The last renderer is the one beyond the limit in the case of 25, so its shape shows that
        // the entries on the heap are worked through to the end.
        ExpectArmShape(OutputPositions(*rigs.back().renderer), 4, 90.0f, 1e-5f);
        // Any renderer left in the list could join the next batch and spoil its record count.
        for (ArmRig& rig : rigs)
            SkinnedRendererList::Remove(*rig.renderer);
    }
}

TEST_F(SkinnedMeshRendererTest, ABatchWithoutParticipantsLeavesTheOutputArrayAsItWas)
{
    ClothToken token;
    ArmRig rig = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    rig.renderer->SetCloth(reinterpret_cast<Cloth*>(&token));
    MakeVisible(*rig.renderer);
    // The array starts with three entries, so a batch that cleared or resized it would show.
    std::vector<SkinnedMeshRenderer*> output = {nullptr, nullptr, nullptr};
    SkinnedMeshRenderer::SkinVisibleRenderers(1, &output);
    EXPECT_EQ(output.size(), 3u) << "the cloth renderer does not take part in mode 1";
    EXPECT_EQ(SkinnedMeshRenderer::GetLastBatchStats().records, 0);
}

// Mode 0 runs in two steps: the batch skins the cloth renderers and hands their vertices to the
// physics module, then UploadClothResults takes the renderers it listed, fills their output
// buffers and takes over the cloth's bounds.
TEST_F(SkinnedMeshRendererTest, TheClothModeHandsTheVerticesOverAndTheUploadTakesTheClothsBounds)
{
    SetIPhysics(&m_Physics);
    ClothToken token;
    Cloth* cloth = reinterpret_cast<Cloth*>(&token);
    ArmRig plain = NewArmRig(Vector3f(0, 0, 0), 90.0f, 4);
    ArmRig clothed = NewArmRig(Vector3f(2.0f, 0, 0), 90.0f, 4);
    clothed.renderer->SetCloth(cloth);
    MakeVisible(*plain.renderer);
    MakeVisible(*clothed.renderer);
    std::vector<SkinnedMeshRenderer*> output;
    SkinnedMeshRenderer::SkinVisibleRenderers(0, &output);
    // The plain renderer is just as visible, but mode 0 takes only those with a cloth.
    EXPECT_EQ(output, (std::vector<SkinnedMeshRenderer*>{clothed.renderer}));
    ASSERT_EQ(m_Physics.handedOver.size(), 1u);
    const ClothPhysicsDouble::Handed& handed = m_Physics.handedOver[0];
    EXPECT_EQ(handed.cloth, cloth);
    // The cloth is not asked for its result yet; that is left to the upload, after the simulation.
    EXPECT_FALSE(handed.applyNow);
    EXPECT_TRUE(handed.hadNormals);
    EXPECT_EQ(handed.vertexCount, kVertexCount);
    ExpectArmShape(handed.positions, 4, 90.0f, 1e-5f);

    // Takes the list filled by the batch, so it must come after it and get the same renderers.
    SkinnedMeshRenderer::UploadClothResults(output);
    // The cloth's world box brought into the root's space (the root stands at x = 2).
    EXPECT_EQ(clothed.renderer->GetStoredAABB().m_Center, Vector3f(1.0f, 0.0f, 0.0f));
    // The root is only moved and not turned or scaled, so the extents come through unchanged and
    // the centre goes from x = 3 to 1.
    EXPECT_EQ(clothed.renderer->GetStoredAABB().m_Extent, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(clothed.renderer->IsAABBDirty());
    // The double wrote nothing back without applyNow, so the uploaded vertices are still the plain
    // bent arm.
    ExpectArmShape(OutputPositions(*clothed.renderer), 4, 90.0f, 1e-5f);
}

// Culling that finds a cloth's renderer newly on screen asks for its skin at draw time; what is
// drawn must be the cloth's result, not the plain skin over it.
TEST_F(SkinnedMeshRendererTest, ASkinAtDrawTimeOfAClothsRendererDrawsWhatTheClothWroteBack)
{
    SetIPhysics(&m_Physics);
    // Any drop other than zero tells the cloth's result apart from the plain skin.
    m_Physics.simulatedDrop = 1.5f;
    ClothToken token;
    Cloth* cloth = reinterpret_cast<Cloth*>(&token);
    ArmRig rig = NewArmRig(Vector3f(2.0f, 0, 0), 90.0f, 4);
    rig.renderer->SetCloth(cloth);
    MakeVisible(*rig.renderer);
    ASSERT_TRUE(rig.renderer->IsSkinRequested());
    ASSERT_TRUE(rig.renderer->SkinNow());
    EXPECT_FALSE(rig.renderer->IsSkinRequested());
    // One hand-over is enough, as the cloth writes its result back in the same call.
    ASSERT_EQ(m_Physics.handedOver.size(), 1u);
    const ClothPhysicsDouble::Handed& handed = m_Physics.handedOver[0];
    EXPECT_EQ(handed.cloth, cloth);
    // A draw cannot wait for a later upload, so the cloth is asked for its result at once.
    EXPECT_TRUE(handed.applyNow);
    // The double recorded the positions before it applied the drop, so these are the plain skin.
    ExpectArmShape(handed.positions, 4, 90.0f, 1e-5f);

    const std::vector<Vector3f> drawn = OutputPositions(*rig.renderer);
    ASSERT_EQ(drawn.size(), size_t(kVertexCount));
    for (int32_t v = 0; v < kVertexCount; ++v)
    {
        const Vector3f skinned = ExpectedPosition(v, 4, 90.0f);
        EXPECT_NEAR(drawn[size_t(v)].x, skinned.x, 1e-5f) << "vertex " << v;
        // The drop shows in y alone: a vertex skinned to y = 0.5 is drawn at -1.0, while x and z
        // stay as skinned.
        EXPECT_NEAR(drawn[size_t(v)].y, skinned.y - 1.5f, 1e-5f) << "vertex " << v;
        EXPECT_NEAR(drawn[size_t(v)].z, skinned.z, 1e-5f) << "vertex " << v;
    }
    EXPECT_EQ(rig.renderer->GetStoredAABB().m_Center, Vector3f(1.0f, 0.0f, 0.0f)) << "the cloth's bounds";
    EXPECT_FALSE(rig.renderer->IsAABBDirty());
}
} // namespace
