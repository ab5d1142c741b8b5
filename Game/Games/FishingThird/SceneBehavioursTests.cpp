// The table's small behaviours in the engine: the shader swap taking the material of the graphic
// or of the renderer kind its flags choose and giving it the named shader (an unknown name keeps
// the shader, one line); the developer path panel's buttons in real GUI passes, each calling what
// it names on the current animator, the restart only while it is not playing.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/SceneBehaviours.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "UI/Graphics/Image.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Testing/FrameDriver.h"

namespace FishingThird
{
namespace
{
class ThirdFishShaderSwapTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishShaderSwapTest() : ThirdFishSceneTest(&RegisterSwapClasses)
    {
        if (!GetScriptMapper())
            SetManagerAt(kScriptMapperSlot, CreateObject<ScriptMapper>(kMemBaseObject));
        oldShader = MakeShader("Test/Old");
        newShader = MakeShader("Test/New");
    }
    // The third renderer kind is the legacy particles' renderer, which has no script class.
    static void RegisterSwapClasses(ClassRegistry& registry)
    {
        RegisterTableClasses(registry);
        RegisterLegacyParticleClasses(registry);
    }
    static ::Shader* MakeShader(const char* name)
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText(std::string("Shader \"") + name +
                        "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }");
        GetScriptMapper()->AddShader(PPtr<::Shader>(shader), name);
        return shader;
    }
    // A material of the old shader, as its script object.
    sr::Ref<KolviEngine::Material> OldMaterial()
    {
        return sr::Ref<KolviEngine::Material>(static_cast<KolviEngine::Material*>(ToScriptObject(::Material::CreateMaterial(oldShader, 0))));
    }
    static ::Shader* EngineShader(const sr::Ref<KolviEngine::Material>& material)
    {
        return material ? EngineObjectOrNull<::Shader>(material->get_shader().Get()) : nullptr;
    }

    ::Shader* oldShader = nullptr;
    ::Shader* newShader = nullptr;
};

enum class Kind
{
    Graphic,
    Sprite,
    Mesh,
    Particles,
};

// Each flag combination takes its kind's material; the object also carries the other kinds, which
// keep their shader.
TEST_F(ThirdFishShaderSwapTest, EachFlagCombinationPutsTheNamedShaderOnItsKindsMaterial)
{
    struct Case
    {
        bool graphic, first, second;
        Kind kind;
    };
    const Case cases[] = {{true, false, false, Kind::Graphic},   {true, true, true, Kind::Graphic}, {false, true, false, Kind::Sprite},
                          {false, true, true, Kind::Sprite},      {false, false, true, Kind::Mesh},  {false, false, false, Kind::Particles}};
    for (const Case& each : cases)
    {
        KolviEngine::GameObject* object = NewObject("swapped");
        object->SetActive(false);
        const sr::Ref<KolviEngine::UI::Image> image = object->AddComponent<KolviEngine::UI::Image>();
        image->SetMaterial(OldMaterial().Get());
        // The mesh and particle renderers on objects of their own: one renderer an object.
        KolviEngine::GameObject* rendered = object;
        sr::Ref<KolviEngine::Renderer> renderer;
        if (each.kind == Kind::Mesh)
        {
            rendered = NewObject("mesh");
            renderer = rendered->AddComponent<KolviEngine::MeshRenderer>();
        }
        else if (each.kind == Kind::Particles)
        {
            rendered = NewObject("particles");
            std::string error;
            Kolvi::Component* particles = AddComponentByName(EngineOf<Kolvi::GameObject>(rendered), ShaderSwap::kThirdRendererKind, error);
            ASSERT_NE(particles, nullptr) << error;
            renderer = sr::As<KolviEngine::Renderer>(ToScriptObject(particles));
            ASSERT_TRUE(renderer);
        }
        else
            renderer = object->AddComponent<KolviEngine::SpriteRenderer>();
        rendered->SetActive(false);
        renderer->set_material(OldMaterial().Get());
        const sr::Ref<ShaderSwap> swap = rendered->AddComponent<ShaderSwap>();
        swap->useGraphic = each.graphic;
        swap->useFirstRenderer = each.first;
        swap->useSecondRenderer = each.second;
        swap->shaderName = sr::String::FromUtf8("Test/New");
        rendered->SetActive(true);
        RunFrames(1);
        const sr::Ref<KolviEngine::Material> graphicMaterial = image->GetMaterial();
        const sr::Ref<KolviEngine::Material> rendererMaterial = renderer->get_material();
        const int index = int(&each - cases);
        if (each.kind == Kind::Graphic)
        {
            EXPECT_EQ(EngineShader(graphicMaterial), newShader) << index;
            EXPECT_EQ(EngineShader(rendererMaterial), oldShader) << index;
        }
        else
        {
            EXPECT_EQ(EngineShader(rendererMaterial), newShader) << index;
            EXPECT_EQ(EngineShader(graphicMaterial), oldShader) << index;
        }
    }
    EXPECT_EQ(log.CountContaining("ShaderSwap"), 0u);
}

TEST_F(ThirdFishShaderSwapTest, AnUnknownShaderNameKeepsTheMaterialsShaderWithOneLine)
{
    KolviEngine::GameObject* object = NewObject("swapped");
    object->SetActive(false);
    const sr::Ref<KolviEngine::SpriteRenderer> renderer = object->AddComponent<KolviEngine::SpriteRenderer>();
    renderer->set_material(OldMaterial().Get());
    const sr::Ref<ShaderSwap> swap = object->AddComponent<ShaderSwap>();
    swap->useGraphic = false;
    swap->useFirstRenderer = true;
    swap->shaderName = sr::String::FromUtf8("Test/Nothing");
    object->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(EngineShader(renderer->get_material()), oldShader);
    EXPECT_EQ(log.CountContaining("ShaderSwap finds no shader Test/Nothing"), 1u);
}
} // namespace
} // namespace FishingThird

namespace FishingThird
{
namespace
{
constexpr float kRow = 20;
constexpr float kColumn = 100;

// The panel over two animators on paths of two points, in real GUI passes with a skin whose
// buttons and labels are 100 x 20: its controls stack from the screen's top.
class ThirdFishPathPanelTest : public ScriptApiTesting::EngineTest
{
protected:
    ThirdFishPathPanelTest() : EngineTest(&RegisterClasses, {GameCore::kGameAssembly})
    {
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(800, 600);
        skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
        for (const sr::Ref<KolviEngine::GUIStyle>& style : {skin->get_button(), skin->get_label()})
        {
            style->set_fixedWidth(kColumn);
            style->set_fixedHeight(kRow);
        }
        KolviEngine::GUI::s_Skin = skin.Get();
        animatorA = MakeAnimator("A");
        animatorB = MakeAnimator("B");
        KolviEngine::GameObject* object = NewGameObject("panel");
        object->SetActive(false);
        panel = sr::Autorelease(object->AddComponent<PathAnimatorTestPanel>());
        panel->animatorA = animatorA;
        panel->animatorB = animatorB;
        object->SetActive(true);
        m_Frames.RunFrame(); // the starts
    }
    ~ThirdFishPathPanelTest() override
    {
        KolviEngine::GUI::s_Skin = nullptr;
        KolviEngine::GUISkin::current = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    sr::Ref<GameCore::PathAnimator> MakeAnimator(const char* name)
    {
        KolviEngine::GameObject* object = NewGameObject(name);
        object->SetActive(false);
        const sr::Ref<GameCore::AnimationPath> path = object->AddComponent<GameCore::AnimationPath>();
        path->AddPoint();
        path->AddPoint();
        const sr::Ref<GameCore::PathAnimator> animator = object->AddComponent<GameCore::PathAnimator>();
        animator->path = path;
        animator->playOnStart = false;
        animator->cameraTarget = false;
        animator->target = NewGameObject((std::string(name) + " target").c_str())->get_transform();
        object->SetActive(true);
        return animator;
    }
    // A press and release on the control of the column's row (counted down from the top, the
    // ten-pixel spaces in pixels of their own).
    void ClickAt(float y)
    {
        for (const int64_t type : {KolviEngine::kEventMouseDown, KolviEngine::kEventMouseUp})
        {
            InputEvent event(0);
            event.type = type;
            event.mousePosition[0] = kColumn / 2;
            event.mousePosition[1] = y;
            GetGUIEventManager().QueueEvent(event);
            GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
            GetGUIEventManager().Clear();
        }
    }
    void ClickRow(int32_t row) { ClickAt(kRow * (float(row) + 0.5f)); }
    // The rows below the top buttons: `buttons` of them (5, or 6 with the restart), a space, the
    // play mode's label and its three buttons, a space, the target mode's label and its four.
    void ClickPlayMode(int32_t buttons, int32_t index) { ClickAt(kRow * float(buttons + 1 + index) + PathAnimatorTestPanel::kSpace + kRow / 2); }
    void ClickTargetMode(int32_t buttons, int32_t index)
    {
        ClickAt(kRow * float(buttons + 5 + index) + 2 * PathAnimatorTestPanel::kSpace + kRow / 2);
    }

    FrameDriver m_Frames;
    sr::Ref<KolviEngine::GUISkin> skin;
    sr::Ref<GameCore::PathAnimator> animatorA, animatorB;
    PathAnimatorTestPanel* panel = nullptr;
};

// Play, pause, stop, jump and swap on the current animator; the restart only while it is not
// playing (progress 1 in play mode 2); the mode buttons 0, 2, 1 and the target modes 0, 2, 3, 4.
TEST_F(ThirdFishPathPanelTest, ItsButtonsDriveTheCurrentAnimatorAndTheRestartShowsOnlyWhileItIsNotPlaying)
{
    EXPECT_EQ(panel->current.Get(), animatorA.Get()) << "A is current from the start";
    ClickRow(0);
    EXPECT_TRUE(animatorA->get_IsPlaying());
    // Playing: five buttons, so row 5 is the space and the play mode's label.
    ClickPlayMode(5, 1);
    EXPECT_EQ(animatorA->playbackMode, 2);
    EXPECT_TRUE(animatorA->get_IsPlaying()) << "no restart while playing";
    ClickRow(1);
    EXPECT_FALSE(animatorA->get_IsPlaying());
    ClickRow(5);
    EXPECT_TRUE(animatorA->get_IsPlaying()) << "restarted";
    EXPECT_FLOAT_EQ(animatorA->get_Progress(), 1.0f) << "from the end in play mode 2";
    ClickRow(2);
    EXPECT_FALSE(animatorA->get_IsPlaying());
    EXPECT_FLOAT_EQ(animatorA->get_Progress(), 0.0f);
    // Stopped: the restart is the sixth button and the rest sit a row lower.
    for (const auto& [index, mode] : {std::pair{0, 0}, std::pair{2, 1}})
    {
        ClickPlayMode(6, index);
        EXPECT_EQ(animatorA->playbackMode, mode) << index;
    }
    const int32_t targetModes[] = {0, 2, 3, 4};
    for (int32_t index : {1, 2, 3, 0})
    {
        ClickTargetMode(6, index);
        EXPECT_EQ(animatorA->path->orientationMode, targetModes[index]) << index;
    }
    ClickRow(5);
    EXPECT_FLOAT_EQ(animatorA->get_Progress(), 0.0f) << "from the start in another play mode";
    ClickRow(1);
    ClickRow(4);
    EXPECT_TRUE(animatorA->get_IsPlaying());
    EXPECT_FLOAT_EQ(animatorA->get_Progress(), PathAnimatorTestPanel::kJumpProgress);

    ClickRow(3);
    EXPECT_FALSE(animatorA->get_IsPlaying());
    EXPECT_EQ(panel->current.Get(), animatorB.Get());
    EXPECT_TRUE(animatorB->get_IsPlaying());
    ClickRow(1);
    EXPECT_FALSE(animatorB->get_IsPlaying());
    ClickRow(3);
    EXPECT_EQ(panel->current.Get(), animatorA.Get()) << "back to A";
    EXPECT_TRUE(animatorA->get_IsPlaying());
}
} // namespace
} // namespace FishingThird
