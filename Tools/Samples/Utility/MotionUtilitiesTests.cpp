// The mover over real frames (game and real time) and the shader swapper over renderers of the
// running engine.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/MotionUtilities.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;
using ScriptApiTesting::g_FrameSeconds;
using ScriptApiTesting::g_RealtimeSeconds;

// Drives the sample scripts through engine frames on two clocks that the tests move separately.
// The helpers build engine shaders and materials and hand back their script wrappers.
class MotionUtilitiesTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    // The engine's own copy, where the script tests stand a counter in.
    MotionUtilitiesTest() : GraphicTest({kSampleScriptAssembly}, &RegisterClasses)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        // The swapper test adds sprite renderers, so the renderer classes are registered on top of
        // the graphic ones.
        KolviEngine::UI::Testing::RegisterGraphicTestClasses(registry);
        RegisterRendererClasses(registry);
    }
    ~MotionUtilitiesTest() override
    {
        // Both clocks are globals that outlive the fixture, and real time is a running total, so
        // leftovers would carry into the next test.
        g_FrameSeconds = 0;
        g_RealtimeSeconds = 0;
    }
    // One frame of `gameSeconds` while real time moves on by `realSeconds`.
    void RunFrame(float gameSeconds, float realSeconds)
    {
        // Set before the frame runs so that scripts read them during it. Game time is one frame's
        // length, while real time adds up: five calls with 0.25 end at 1.25.
        g_FrameSeconds = gameSeconds;
        g_RealtimeSeconds = g_RealtimeSeconds + realSeconds;
        m_Frames.RunFrame(gameSeconds);
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    }
    // Shaders made here all get the same text, so the tests tell them apart by object identity,
    // not by what they draw.
    static sr::Ref<KolviEngine::Shader> NewShader(const char* name)
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText(KolviEngine::UI::Testing::StencilShaderText());
        shader->SetName(name);
        return sr::Ref<KolviEngine::Shader>(
            static_cast<KolviEngine::Shader*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(shader))));
    }
    static sr::Ref<KolviEngine::Material> NewMaterial(const char* name, KolviEngine::Shader* shader)
    {
        ::Material* material = ::Material::CreateMaterial(&EngineOf<::Shader>(shader), 0);
        material->SetName(name);
        return sr::Ref<KolviEngine::Material>(
            static_cast<KolviEngine::Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }

    FrameDriver m_Frames;
};

TEST_F(MotionUtilitiesTest, TheMoverTranslatesInItsSpaceAndSpinsAboutTheWorldAxesWhenAsked)
{
    GameObject* object = NewObject("Mover");
    TransformOf(object)->set_eulerAngles(Vector3(0, 90, 0)); // its own x axis is the world's -z
    const sr::Ref<MoveAndSpin> mover = object->AddComponent<MoveAndSpin>();
    // Moving in the object's space while spinning in the world's shows up a mover that mixes the
    // two. The spin about world z leaves the object's x axis, which lies along that line,
    // unturned, so the path stays straight.
    mover->moveRate->rate = Vector3(2, 0, 0);
    mover->moveRate->space = 1;
    mover->spinRate->rate = Vector3(0, 0, 10);
    mover->spinRate->space = 0;
    // Five frames of 0.1 s at 2 units a second make the 1 unit expected below, so the very first
    // frame must already move the object.
    for (int i = 0; i < 5; ++i)
        RunFrame(0.1f, 0.1f);
    ExpectNear(TransformOf(object)->get_position(), Vector3(0, 0, -1), "along its own x axis: 1 unit");
    // Five tenths at 10 degrees a second about the world z axis.
    const Vector3 up = TransformOf(object)->get_up();
    // Turning the world's up by 5 degrees about z tips it to about (-0.087, 0.996, 0). The
    // starting yaw is about y and leaves up unchanged.
    ExpectNear(up, Vector3(-std::sin(5.0f * 3.14159265f / 180), std::cos(5.0f * 3.14159265f / 180), 0), "world spin");
}

TEST_F(MotionUtilitiesTest, IgnoringTheTimeScaleTheMoverKeepsItsFullRateOnRealTime)
{
    GameObject* paused = NewObject("Paused");
    GameObject* realTime = NewObject("RealTime");
    for (GameObject* object : {paused, realTime})
    {
        const sr::Ref<MoveAndSpin> mover = object->AddComponent<MoveAndSpin>();
        mover->moveRate->rate = Vector3(0, 3, 0);
        // The two movers differ only in this flag, so any difference in their paths comes from it.
        mover->ignoreTimeScale = object == realTime;
    }
    RunFrame(0, 0.25f); // the first frame starts them
    // Only these four frames count: 4 x 0.25 s at 3 units a second is 3. Had the first frame's
    // real time counted too, the result would be 3.75.
    for (int i = 0; i < 4; ++i)
        RunFrame(0, 0.25f); // time scale 0: no game time passes
    ExpectNear(TransformOf(paused)->get_position(), Vector3(0, 0, 0), "game time");
    ExpectNear(TransformOf(realTime)->get_position(), Vector3(0, 3, 0), "a second of real time");
}

TEST_F(MotionUtilitiesTest, RenderersSharingAMatchingMaterialGetOneNewMaterial)
{
    const sr::Ref<KolviEngine::Shader> from = NewShader("Old Shader");
    const sr::Ref<KolviEngine::Shader> to = NewShader("New Shader");
    const sr::Ref<KolviEngine::Shader> other = NewShader("Other Shader");
    const sr::Ref<KolviEngine::Material> shared = NewMaterial("Shared", from.Get());
    const sr::Ref<KolviEngine::Material> untouched = NewMaterial("Untouched", other.Get());
    sr::Ref<KolviEngine::Renderer> renderers[2];
    // Slot 0 holds a material that no pair matches and slot 1 the shared one, so the swap has to
    // choose by shader and leave the neighbouring slot alone.
    for (int i = 0; i < 2; ++i)
    {
        renderers[i] = NewObject(i == 0 ? "First" : "Second")->AddComponent<KolviEngine::SpriteRenderer>();
        const sr::Ref<sr::Array<sr::Ref<KolviEngine::Material>>> slots = sr::Array<sr::Ref<KolviEngine::Material>>::New(2);
        (*slots)[0] = untouched;
        (*slots)[1] = shared;
        renderers[i]->set_sharedMaterials(slots.Get());
    }
    const sr::Ref<ShaderSwapper> swapper = NewObject("Swapper")->AddComponent<ShaderSwapper>();
    const sr::Ref<ShaderPair> pair = sr::New<ShaderPair>();
    pair->fromShader = from;
    pair->toShader = to;
    // The list starts with an array of length 0, so a longer one takes its place, filled before
    // the frame in which the swapper starts.
    swapper->swapList->items = sr::Array<sr::Ref<ShaderPair>>::New(1);
    (*swapper->swapList->items)[0] = pair;
    RunFrame(0.02f, 0.02f);

    const sr::Ref<KolviEngine::Material> first = (*renderers[0]->get_sharedMaterials())[1];
    const sr::Ref<KolviEngine::Material> second = (*renderers[1]->get_sharedMaterials())[1];
    EXPECT_NE(first.Get(), shared.Get());
    EXPECT_EQ(first.Get(), second.Get()) << "one clone for both renderers";
    EXPECT_EQ(first->get_shader().Get(), to.Get());
    EXPECT_EQ(shared->get_shader().Get(), from.Get()) << "the old material keeps its shader";
    EXPECT_EQ((*renderers[0]->get_sharedMaterials())[0]->get_shader().Get(), other.Get());
    // Slots and materials are counted apart: two renderers with one matching slot each make 2
    // swaps, but the clone they share is 1 creation.
    EXPECT_EQ(m_Log.CountMessage(std::string("2") + ShaderSwapper::kSwappedSuffix), 1u);
    EXPECT_EQ(m_Log.CountMessage(std::string("1") + ShaderSwapper::kCreatedSuffix), 1u);
}

} // namespace
} // namespace KolviSamples
