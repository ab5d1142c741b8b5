// The renderer's animation bindings: material slots by reference curves, material shader
// properties into the renderer's own sheet, and the emission colour handed to real-time GI.
#include "Runtime/Renderers/RendererAnimationBinding.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Animator/RecordingAnimationModule.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Drives the bindings as an animation system would: GenerateBinding turns a path into a generic
// binding, BindValue ties that to one renderer as a bound curve, and values then pass through the
// get and set calls. The fixture installs a recording animation module before the classes are
// registered, because class start-up is what hands the bindings to the module. It keeps the
// entries of the renderer class, and the tests pick one by its kind. Property writes are checked
// in the renderer's sheet, in the untouched material and in the calls a GI double records.
void RegisterBindingTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
}

// Real-time GI as the binding sees it: the emissive colours handed over.
class GIKitDouble final : public IGIKit
{
public:
    // Each call is recorded with its colour and answered with true, so a test can count the
    // handovers and read them in call order.
    bool UpdateRendererEmissiveColor(int32_t renderer, const ColorRGBAf& color) override
    {
        handed.emplace_back(renderer, color);
        return true;
    }
    bool ScheduleRendererMaterialUpdate(int32_t) override { return false; }
    void LoadSceneData(int32_t) override {}
    void LoadGIData(const std::string&) override {}
    void ScheduleAllMaterialUpdates() override {}
    void DrawDebugView(int32_t, int32_t) override {}

    std::vector<std::pair<int32_t, ColorRGBAf>> handed;
};

// The environment sits behind a pointer because it has to start after the animation module is set
// and end before the module is taken away. As a plain member it would start before the
// constructor's body runs.
class RendererAnimationBindingTest : public ::testing::Test
{
protected:
    RendererAnimationBindingTest()
    {
        SetIAnimation(&m_Animation);
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterBindingTestClasses);
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        // Only entries under Renderer's own class ID are kept, in the order they were registered,
        // which the first test relies on.
        for (const RecordingAnimationModule::Registration& registration : m_Animation.registrations)
            if (registration.classID == Renderer::kClassID)
                m_Registered.push_back(registration);
    }
    ~RendererAnimationBindingTest() override
    {
        // The GI double is a local of the test body and is gone by now, so the pointer to it is
        // cleared before any object is destroyed.
        SetIGIKit(nullptr);
        // Objects go while the shader system, the property names and the device still stand. The
        // rest is then taken down in the reverse of the start order.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
        m_Environment.reset();
        SetIAnimation(nullptr);
    }
    const IAnimationBinding& Binding(int32_t kind) const
    {
        for (const RecordingAnimationModule::Registration& registration : m_Registered)
            if (registration.kind == kind)
                return *registration.binding;
        // A function that returns a reference can't use a fatal assertion, so an unknown kind
        // records a failure and falls back to the first binding, which needs at least one
        // registration.
        ADD_FAILURE() << "no binding of kind " << kind;
        return *m_Registered.front().binding;
    }
    static MeshRenderer& NewRenderer(const std::vector<Material*>& materials)
    {
        Kolvi::GameObject& object = CreateGameObject("Lamp", {"Transform", "MeshFilter", "MeshRenderer"});
        MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
        // The list is sized first so that each slot exists when its material is set. An empty
        // vector gives a renderer without materials.
        renderer.SetMaterialCount(int32_t(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterialPPtr(int32_t(i), PPtr<Material>(materials[i]));
        return renderer;
    }
    static Material& NewMaterial()
    {
        Material& material = *CreateObject<Material>(kMemBaseObject);
        material.Reset();
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }
    // The curve bound to the renderer; false when the path does not bind.
    bool Bind(int32_t kind, const std::string& path, bool reference, Renderer& renderer, BoundCurve& bound,
              int32_t* valueType = nullptr) const
    {
        GenericBinding generic;
        // A refused path leaves the bound curve and the value type untouched.
        if (!Binding(kind).GenerateBinding(path, reference, generic))
            return false;
        bound.targetObject = &renderer;
        // The value type BindValue answers goes out through the pointer only; the return value
        // says no more than that the path was accepted.
        const int32_t type = Binding(kind).BindValue(renderer, generic, bound);
        if (valueType)
            *valueType = type;
        return true;
    }

    RecordingAnimationModule m_Animation;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    std::vector<RecordingAnimationModule::Registration> m_Registered;
};

// The bindings are registered under the base class, yet the other tests use them on a
// MeshRenderer.
TEST_F(RendererAnimationBindingTest, BothBindingsAreRegisteredForEveryRenderer)
{
    ASSERT_EQ(m_Registered.size(), 2u);
    EXPECT_EQ(m_Registered[0].kind, kRendererMaterialReferenceBindingKind);
    EXPECT_EQ(m_Registered[1].kind, kRendererMaterialPropertyBindingKind);
}

TEST_F(RendererAnimationBindingTest, AMaterialSlotPathBindsItsSlotAndIgnoresSlotsBeyondTheList)
{
    const IAnimationBinding& binding = Binding(kRendererMaterialReferenceBindingKind);
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[2]", false, generic)) << "reference curves only";
    // A negative index, a missing closing bracket and a path without the array part are each
    // refused.
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[-1]", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Materials.Array.data[2", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Material", true, generic));

    Material& a = NewMaterial();
    Material& b = NewMaterial();
    Material& c = NewMaterial();
    MeshRenderer& renderer = NewRenderer({&a, &b});
    BoundCurve slot2, slot1;
    int32_t type = 0;
    // Slot 2 is one past a list of two, but the path still binds: the attribute is the plain slot
    // index, and the list's length matters only when a value is read or written.
    ASSERT_TRUE(Bind(kRendererMaterialReferenceBindingKind, "m_Materials.Array.data[2]", true, renderer, slot2, &type));
    EXPECT_EQ(slot2.attribute, 2u);
    EXPECT_EQ(type, Material::kClassID);
    // Writing past the list neither grows it nor fails, and reading there gives 0, the same answer
    // as an empty slot.
    binding.SetPPtrValue(slot2, c.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(binding.GetPPtrValue(slot2), 0);
    EXPECT_EQ(binding.GetFloatValue(slot2), 0.0f);

    ASSERT_TRUE(Bind(kRendererMaterialReferenceBindingKind, "m_Materials.Array.data[1]", true, renderer, slot1));
    EXPECT_EQ(binding.GetPPtrValue(slot1), b.GetInstanceID());
    binding.SetPPtrValue(slot1, c.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialID(1), c.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialID(0), a.GetInstanceID());
}

// The suffix chooses the kind: r, g, b, a give a colour component, x, y, z, w a vector component,
// and no suffix a float with component 0. For "material._Color.a" that is kind 1 and component 3,
// so the top four bits are 0x70000000 and the name's hash fills the rest.
TEST_F(RendererAnimationBindingTest, PropertyPathsGiveTheirKindComponentAndNameHash)
{
    const IAnimationBinding& binding = Binding(kRendererMaterialPropertyBindingKind);
    const struct
    {
        const char* path;
        bool binds;
        uint32_t kind;
        uint32_t component;
        const char* name;
    } cases[] = {
        {"material._Color.a", true, 1, 3, "_Color"},       {"material._Color.g", true, 1, 1, "_Color"},
        {"material._Glossiness", true, 2, 0, "_Glossiness"}, {"material._MainTex_ST.z", true, 0, 2, "_MainTex_ST"},
        {"material._MainTex_ST.x", true, 0, 0, "_MainTex_ST"}, {"material._Color.q", false, 0, 0, ""},
        {"material._Color.rg", false, 0, 0, ""},           {"materials._Color.r", false, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        GenericBinding generic;
        ASSERT_EQ(binding.GenerateBinding(c.path, false, generic), c.binds) << c.path;
        // A refused path has no attribute worth reading.
        if (!c.binds)
            continue;
        EXPECT_EQ(generic.attribute >> 30, c.kind) << c.path;
        EXPECT_EQ((generic.attribute >> 28) & 3u, c.component) << c.path;
        EXPECT_EQ(generic.attribute & 0x0FFFFFFFu, ComputePropertyNameHash(c.name)) << c.path;
        EXPECT_FALSE(binding.GenerateBinding(c.path, true, generic)) << "no reference curves: " << c.path;
    }
    // Binding finds the registered name by its hash.
    MeshRenderer& renderer = NewRenderer({});
    BoundCurve bound;
    int32_t type = 0;
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingKind, "material._Color.a", false, renderer, bound, &type));
    EXPECT_EQ(type, 100002);
    // Binding keeps the kind and component bits and replaces the hash with the property's
    // identifier, so later reads and writes need no name lookup by hash.
    EXPECT_EQ(bound.attribute, (1u << 30) | (3u << 28) | uint32_t(PropertyNameToId("_Color")));
}

TEST_F(RendererAnimationBindingTest, ReadingWithoutASheetAsksTheFirstMaterialThatHasTheProperty)
{
    Material& without = NewMaterial();
    Material& with = NewMaterial();
    // The four components differ, so reading 0.6 proves that green was picked and not a neighbour.
    with.SetColor(PropertyNameToId("_Color"), ColorRGBAf(0.1f, 0.6f, 0.3f, 1.0f));
    MeshRenderer& renderer = NewRenderer({&without, &with});
    ASSERT_EQ(renderer.GetCustomProperties(), nullptr);
    const IAnimationBinding& binding = Binding(kRendererMaterialPropertyBindingKind);
    BoundCurve green, gloss;
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingKind, "material._Color.g", false, renderer, green));
    // The first material lacks the property and is passed over instead of answering 0.
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.6f);
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingKind, "material._Glossiness", false, renderer, gloss));
    EXPECT_EQ(binding.GetFloatValue(gloss), 0.0f) << "no material has it";

    // Writes go into the renderer's sheet, which answers from then on; the materials keep theirs.
    binding.SetFloatValue(green, 0.25f);
    binding.SetFloatValue(gloss, 0.75f);
    ASSERT_NE(renderer.GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.25f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(gloss), 0.75f);
    EXPECT_FLOAT_EQ(with.GetColor(PropertyNameToId("_Color")).g, 0.6f);
    const ShaderPropertySheet& sheet = *renderer.GetCustomProperties();
    const int32_t offset = sheet.FindVector(PropertyNameToId("_Color"));
    ASSERT_GE(offset, 0);
    // Only green was written, so red reads 0 and not the material's 0.1: a new sheet entry does
    // not start from the material's colour.
    EXPECT_EQ(sheet.GetVector(offset).x, 0.0f) << "added as (0, 0, 0, 0)";

    // A name nobody registered binds to 0x0FFFFFFF and finds nothing.
    BoundCurve unknown;
    unknown.targetObject = &renderer;
    GenericBinding generic;
    // Built by hand as a float binding, with the hash cut to the 28 bits that the name may use.
    generic.attribute = (2u << 30) | (ComputePropertyNameHash("_NeverSeen") & 0x0FFFFFFFu);
    binding.BindValue(renderer, generic, unknown);
    EXPECT_EQ(unknown.attribute & 0x0FFFFFFFu, 0x0FFFFFFFu);
    EXPECT_EQ(binding.GetFloatValue(unknown), 0.0f);
}

// The emission colour goes to real-time GI after each write of its blue component, only for a
// renderer with a real-time lightmap.
TEST_F(RendererAnimationBindingTest, AnimatedEmissionBlueHandsTheColourToRealtimeGI)
{
    GIKitDouble giKit;
    SetIGIKit(&giKit);
    const IAnimationBinding& binding = Binding(kRendererMaterialPropertyBindingKind);
    const struct
    {
        // Indices up to 0xFFFD count as a real-time lightmap; the two highest values, 0xFFFE and
        // 0xFFFF, do not.
        uint16_t realtimeIndex;
        bool handed;
    } cases[] = {{3, true}, {0xFFFD, true}, {0xFFFE, false}, {0xFFFF, false}};
    for (const auto& c : cases)
    {
        giKit.handed.clear();
        MeshRenderer& renderer = NewRenderer({&NewMaterial()});
        renderer.SetLightmapIndex(c.realtimeIndex, 1);
        BoundCurve red, blue;
        ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingKind, "material._EmissionColor.r", false, renderer, red));
        ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingKind, "material._EmissionColor.b", false, renderer, blue));
        // Each round writes red and then blue. Four writes must give two handovers, so red alone
        // triggers none.
        for (const float value : {0.5f, 0.25f})
        {
            binding.SetFloatValue(red, 1.0f);
            binding.SetFloatValue(blue, value);
        }
        ASSERT_EQ(giKit.handed.size(), c.handed ? 2u : 0u) << "index " << c.realtimeIndex;
        if (!c.handed)
            continue;
        EXPECT_EQ(giKit.handed[0].first, renderer.GetInstanceID());
        // Red was already in the sheet when blue arrived, so the handed colour carries both. A red
        // written after blue would wait for the next blue write.
        EXPECT_EQ(giKit.handed[0].second.r, 1.0f);
        EXPECT_EQ(giKit.handed[0].second.b, 0.5f);
        EXPECT_EQ(giKit.handed[1].second.b, 0.25f);
    }
}
} // namespace
