// The mesh baker in the engine over a legacy animation component whose script calls are not bound
// yet: stand-ins answer them, and each sample writes the pose of the clip's time into the skinned
// renderer's mesh, so every baked mesh tells the time it was sampled at.
#include <string>
#include <vector>

#include "Game/Games/AnimalWheel/AnimationMeshBaker.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"

namespace AnimalWheel
{
namespace
{
// With 30 frames this gives a step of 2 / 29 s.
constexpr float kClipLength = 2.0f;

// The stand-in's one clip and what the baker asked of it.
struct ClipStandIn
{
    std::string clip;
    // Starts off the clip's range, so a bake that failed to rewind would record -1 as its first
    // sample instead of 0.
    float time = -1.0f;
    ::Mesh* pose = nullptr;
    // Play and Stop in the order they came; samples are kept apart in sampledTimes.
    std::vector<std::string> calls;
    std::vector<float> sampledTimes;
};
// The registered calls are plain functions that capture nothing, so they reach the running
// fixture's data through this pointer. The fixture sets it in its constructor and clears it in its
// destructor.
ClipStandIn* g_Clip = nullptr;

// The pose at time t: the figure's three points shifted t along y.
void WritePose(float t)
{
    // The third point sits at t + 1 and is the one the frame test reads back: a sample at 2 s puts
    // it at y = 3.
    const Vector3f positions[] = {{0, t, 0}, {1, t, 0}, {0, t + 1, 0}};
    g_Clip->pose->SetVertices(positions, 3);
}

// A null or unknown name gives null, which sends Bake into its missing clip branch.
KolviEngine::AnimationState* StateOf(KolviEngine::Animation*, sr::String* name)
{
    if (!name || name->ToUtf8() != g_Clip->clip)
        return nullptr;
    // Each lookup makes a fresh state that carries nothing; the time lives in g_Clip, so it does
    // not matter which state object a call arrives on.
    return sr::Autorelease(sr::New<KolviEngine::AnimationState>());
}

class AnimationMeshBakerTest : public Testing::WheelSceneTest
{
protected:
    // The registration function goes to the base, whose constructor runs before this body creates
    // any object.
    AnimationMeshBakerTest() : WheelSceneTest(&RegisterWithLegacyAnimation)
    {
        // Must come before WritePose below, which writes through this pointer.
        g_Clip = &clip;
        clip.clip = Scene::AnimationMeshBaker::kDefaultClip;
        sr::RegisterInternalCall("KolviEngine.Animation::GetState", &StateOf);
        sr::RegisterInternalCall("KolviEngine.Animation::Play",
                                 +[](KolviEngine::Animation*, sr::String* name, KolviEngine::PlayMode mode) {
                                     // The mode is recorded as its number, so StopAll shows up as
                                     // the 4 in "Play run 4".
                                     g_Clip->calls.push_back("Play " + name->ToUtf8() + " " +
                                                             std::to_string(int32_t(mode)));
                                     return true;
                                 });
        // Records the time, then reshapes the mesh the skinned renderer shares, so the BakeMesh
        // that follows picks up the pose of that very time.
        sr::RegisterInternalCall("KolviEngine.Animation::INTERNAL_CALL_Sample", +[](KolviEngine::Animation*) {
            g_Clip->sampledTimes.push_back(g_Clip->time);
            WritePose(g_Clip->time);
        });
        sr::RegisterInternalCall("KolviEngine.Animation::INTERNAL_CALL_Stop",
                                 +[](KolviEngine::Animation*) { g_Clip->calls.push_back("Stop"); });
        sr::RegisterInternalCall("KolviEngine.AnimationState::get_time",
                                 +[](KolviEngine::AnimationState*) { return g_Clip->time; });
        sr::RegisterInternalCall("KolviEngine.AnimationState::set_time",
                                 +[](KolviEngine::AnimationState*, float t) { g_Clip->time = t; });
        sr::RegisterInternalCall("KolviEngine.AnimationState::get_length",
                                 +[](KolviEngine::AnimationState*) { return kClipLength; });

        KolviEngine::GameObject* figure = NewObject("Figure");
        skinned = Add<KolviEngine::SkinnedMeshRenderer>(figure);
        clip.pose = CreateObject<::Mesh>(kMemBaseObject);
        // Leaves the third point at y = 0 before any sample. Frame 0 must show 1, so a bake that
        // skipped sampling would be noticed.
        WritePose(-1.0f);
        static_cast<::SkinnedMeshRenderer*>(scripting::ScriptingObjectToObject(skinned.Get()))->SetSharedMesh(clip.pose);
        // Two distinct materials, so the test can check their order as well as their number.
        materials = sr::Array<sr::Ref<KolviEngine::Material>>::New(2);
        (*materials)[0] = NewMaterial("Skin");
        (*materials)[1] = NewMaterial("Eyes");
        skinned->set_sharedMaterials(materials.Get());

        KolviEngine::GameObject* bakerObject = NewObject("Baker");
        // Away from the origin, so frames laid out from the world's zero would not pass for frames
        // laid out from the baker.
        bakerObject->get_transform()->set_position(KolviEngine::Vector3(10, 0, 5));
        baker = Add<Scene::AnimationMeshBaker>(bakerObject);
        std::string error;
        // The animation is attached through the engine's own object, and its script object is then
        // cast to the type the baker's field holds.
        Kolvi::Component* animation = ProduceAndAttachComponent(
            *static_cast<Kolvi::GameObject*>(scripting::ScriptingObjectToObject(figure)), ::Animation::kClassID, error);
        EXPECT_NE(animation, nullptr) << error;
        baker->bakeAnimation =
            KolviEngine::CastTo<KolviEngine::Animation>(sr::Ref<sr::Object>(ToScriptObject(animation)));
        baker->skinnedRenderer = skinned;
    }
    // The pointer aims at a member of this fixture and must not outlive it.
    ~AnimationMeshBakerTest() override { g_Clip = nullptr; }
    static void RegisterWithLegacyAnimation(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        RegisterLegacyAnimationClasses(registry);
    }
    // Looks the frame up by the name Bake gives it; null means no such frame, which the tests use
    // to show that nothing was baked.
    static sr::Ref<KolviEngine::GameObject> Frame(int32_t i)
    {
        return KolviEngine::GameObject::Find(
            sr::Autorelease(sr::String::FromUtf8(Scene::AnimationMeshBaker::kFramePrefix + std::to_string(i))));
    }

    ClipStandIn clip;
    sr::Ref<KolviEngine::SkinnedMeshRenderer> skinned;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Material>>> materials;
    sr::Ref<Scene::AnimationMeshBaker> baker;
};

// Walks all the baked frames and checks time, place, mesh, pose and materials of each.
TEST_F(AnimationMeshBakerTest, ThirtyFramesOfATwoSecondClipSampleItsStartToItsEndOneUnitApart)
{
    baker->Bake();
    ASSERT_EQ(clip.sampledTimes.size(), 30u);
    EXPECT_EQ(clip.calls, (std::vector<std::string>{"Play run 4", "Stop"})) << "played stopping all others";
    for (int32_t i = 0; i < 30; ++i)
    {
        SCOPED_TRACE(i);
        // Frame 1 is expected at about 0.069 s and frame 29 at exactly 2 s.
        const float expected = kClipLength * float(i) / 29.0f;
        // Compared with a tolerance because Bake reaches a time by adding the step again and
        // again, which gathers rounding.
        EXPECT_NEAR(clip.sampledTimes[size_t(i)], expected, 1e-5f);
        const sr::Ref<KolviEngine::GameObject> frame = Frame(i);
        ASSERT_TRUE(frame);
        // Frame 0 stands on the baker at x = 10 and frame 29 at x = 39.
        GameCore::ExpectNearVector(frame->get_transform()->get_position(), KolviEngine::Vector3(10.0f + float(i), 0, 5));
        const sr::Ref<KolviEngine::Mesh> mesh = frame->GetComponent<KolviEngine::MeshFilter>()->get_sharedMesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->get_name()->ToUtf8(), frame->get_name()->ToUtf8());
        const sr::Ref<sr::Array<KolviEngine::Vector3>> vertices = mesh->get_vertices();
        ASSERT_EQ(vertices->Length(), 3u);
        // Ties the mesh to its sample: frame 29, taken at 2 s, must have this point at y = 3.
        EXPECT_NEAR((*vertices)[2].y, expected + 1.0f, 1e-5f) << "the pose of its own time";
        const sr::Ref<KolviEngine::MeshRenderer> renderer = frame->GetComponent<KolviEngine::MeshRenderer>();
        ASSERT_TRUE(renderer);
        const sr::Ref<sr::Array<sr::Ref<KolviEngine::Material>>> shown = renderer->get_sharedMaterials();
        ASSERT_EQ(shown->Length(), 2u);
        // Compares the objects themselves, so equal-looking copies of the materials would fail.
        EXPECT_EQ((*shown)[0].Get(), (*materials)[0].Get());
        EXPECT_EQ((*shown)[1].Get(), (*materials)[1].Get());
    }
    // A written-out number beside the formula above, so that a mistake shared by both would still
    // show.
    EXPECT_NEAR(clip.sampledTimes[1], 0.069f, 5e-4f);
    // Indices run 0 to 29, so 30 is the first that must not exist.
    EXPECT_FALSE(Frame(30));
}

// The cases share one fixture. Only the log is cleared between them, so the empty call and sample
// lists hold for every case run so far.
TEST_F(AnimationMeshBakerTest, AMissingClipOrAFrameCountOutsideTheCapIsOneLineAndBakesNothing)
{
    struct Case
    {
        const char* name;
        const char* clipName;
        int32_t frames;
        const char* line;
    };
    // 0 and 1025 are the nearest counts outside the allowed 1 to 1024.
    const std::vector<Case> cases = {
        {"another clip", "jump", 30, "Mesh baker Baker has no clip jump"},
        {"no frames", Scene::AnimationMeshBaker::kDefaultClip, 0, "Mesh baker Baker asked for 0 frames outside 1 to 1024"},
        {"more frames than the cap", Scene::AnimationMeshBaker::kDefaultClip, 1025,
         "Mesh baker Baker asked for 1025 frames outside 1 to 1024"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        baker->clipName = sr::String::FromUtf8(c.clipName);
        baker->frameCount = c.frames;
        baker->Bake();
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        EXPECT_TRUE(clip.calls.empty()) << "nothing played or stopped";
        EXPECT_TRUE(clip.sampledTimes.empty());
        EXPECT_FALSE(Frame(0));
    }
}

// A single frame has no gap to divide the length by, so the step is 0. The time compares exactly
// because it is the 0 that Bake set, with no step added before the sample.
TEST_F(AnimationMeshBakerTest, OneFrameIsTheClipsStartAlone)
{
    baker->frameCount = 1;
    baker->Bake();
    EXPECT_EQ(clip.sampledTimes, (std::vector<float>{0.0f}));
    EXPECT_TRUE(Frame(0));
    EXPECT_FALSE(Frame(1));
}
} // namespace
} // namespace AnimalWheel
