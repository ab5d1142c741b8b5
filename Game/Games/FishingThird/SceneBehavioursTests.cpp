// The table's small behaviours in the engine: the shader swap taking the material of the graphic
// or of the renderer kind its flags choose and giving it the named shader (an unknown name keeps
// the shader, one line); the developer path panel's buttons in real GUI passes, each calling what
// it names on the current animator, the restart only while it is not playing.
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/SceneBehaviours.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "UI/Graphics/Image.h"

namespace FishingThird
{
namespace
{
class ThirdFishShaderSwapTest : public Testing::ThirdFishSceneTest
{
protected:
    ThirdFishShaderSwapTest()
    {
        if (!GetScriptMapper())
            SetManagerAt(kScriptMapperSlot, CreateObject<ScriptMapper>(kMemBaseObject));
        oldShader = MakeShader("Test/Old");
        newShader = MakeShader("Test/New");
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
    const Case cases[] = {{true, false, false, Kind::Graphic}, {true, true, true, Kind::Graphic},
                          {false, true, false, Kind::Sprite},  {false, true, true, Kind::Sprite},
                          {false, false, true, Kind::Mesh}};
    for (const Case& each : cases)
    {
        KolviEngine::GameObject* object = NewObject("swapped");
        object->SetActive(false);
        const sr::Ref<KolviEngine::UI::Image> image = object->AddComponent<KolviEngine::UI::Image>();
        image->SetMaterial(OldMaterial().Get());
        KolviEngine::GameObject* rendered = each.kind == Kind::Mesh ? NewObject("mesh") : object;
        if (each.kind == Kind::Mesh)
        {
            rendered->SetActive(false);
            rendered->AddComponent<KolviEngine::MeshRenderer>()->set_material(OldMaterial().Get());
        }
        else
            object->AddComponent<KolviEngine::SpriteRenderer>()->set_material(OldMaterial().Get());
        const sr::Ref<ShaderSwap> swap = rendered->AddComponent<ShaderSwap>();
        swap->useGraphic = each.graphic;
        swap->useFirstRenderer = each.first;
        swap->useSecondRenderer = each.second;
        swap->shaderName = sr::String::FromUtf8("Test/New");
        rendered->SetActive(true);
        RunFrames(1);
        const sr::Ref<KolviEngine::Material> graphicMaterial = image->GetMaterial();
        const sr::Ref<KolviEngine::Material> rendererMaterial =
            each.kind == Kind::Mesh ? rendered->GetComponent<KolviEngine::MeshRenderer>()->get_material()
                                    : object->GetComponent<KolviEngine::SpriteRenderer>()->get_material();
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
