// Materials, meshes and renderers from script, over the engine's own sides: the vector and
// integer forms of material values, the list forms of the mesh channels and the renderers'
// materials.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Pools.h"

namespace {

namespace KE = KolviEngine;

// Declares the properties the material test sets, _Steps as a float and _Tint as a vector. The
// test of a missing property relies on _Nowhere not being listed here.
const char* const kFeltShader =
    "Shader \"Test/Felt\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Tint (\"T\", Vector) = (0, 0, 0, 0) "
    "_Steps (\"S\", Float) = 1 _MainTex (\"M\", 2D) = \"white\" { } } SubShader { Pass { Program \"vp\" { "
    "SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }";

// Every test starts with one shader and one material made from it on the engine's side. Tests act
// through the script objects and often check the result on the engine object, so an error made
// alike in a setter and its getter cannot hide.
class MaterialsMeshesAndRenderersTest : public ScriptApiTesting::EngineTest
{
protected:
    MaterialsMeshesAndRenderersTest() : EngineTest(&RegisterClasses, {})
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Shader = CreateObject<::Shader>(kMemShader);
        m_Shader->SetText(kFeltShader);
        m_Material = ::Material::CreateMaterial(m_Shader, 0);
    }
    ~MaterialsMeshesAndRenderersTest() override
    {
        // Objects go first, while the shader language and the property names still stand. The two
        // set-ups are then undone in the reverse of the constructor's order.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterShaderClasses(registry);
        RegisterMeshClasses(registry);
        RegisterRendererClasses(registry);
    }
    // The cast is unchecked and holds because m_Material is known to be a material.
    KE::Material* MaterialTwin() { return static_cast<KE::Material*>(ToScriptObject(m_Material)); }
    template <class T>
    static sr::Ref<sr::List<T>> ListOf(int32_t count, int32_t capacity)
    {
        sr::Ref<sr::List<T>> list = sr::New<sr::List<T>>();
        // Reserving before the loop fixes the length of the backing array, so a list can have more
        // room than entries. The count must not exceed the capacity, or the list would have to
        // grow.
        KE::UI::ReserveCapacity(*list, capacity);
        for (int32_t i = 0; i < count; ++i)
            list->Add(T{});
        return list;
    }

    ::Shader* m_Shader = nullptr;
    ::Material* m_Material = nullptr;
};

TEST_F(MaterialsMeshesAndRenderersTest, AnIntegerIsStoredAsAFloatAndAVectorAsAColourInOrder)
{
    KE::Material* material = MaterialTwin();
    material->SetInt(Text("_Steps"), 3);
    // Read from the engine's material first and through script after that, so the stored value is
    // checked apart from the script getter.
    EXPECT_EQ(m_Material->GetFloat(PropertyNameToId("_Steps")), 3.0f);
    EXPECT_EQ(material->GetFloat(Text("_Steps")), 3.0f);

    // The values -2 and 7 lie outside 0 to 1, so clamping on the way would change them. All four
    // differ, which pins the order x, y, z, w to r, g, b, a.
    material->SetVector(Text("_Tint"), KE::Vector4(0.25f, -2, 7, 0.5f));
    const ColorRGBAf stored = m_Material->GetColor(PropertyNameToId("_Tint"));
    EXPECT_EQ(stored.r, 0.25f);
    EXPECT_EQ(stored.g, -2.0f);
    EXPECT_EQ(stored.b, 7.0f);
    EXPECT_EQ(stored.a, 0.5f);
    const KE::Vector4 back = material->GetVector(Text("_Tint"));
    EXPECT_EQ(back.x, 0.25f);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(back.z, 7.0f);
    EXPECT_EQ(back.w, 0.5f);

    // A property the shader lacks reads as zero.
    const KE::Vector4 missing = material->GetVector(Text("_Nowhere"));
    EXPECT_EQ(missing.x + missing.y + missing.z + missing.w, 0.0f);
    EXPECT_FALSE(material->HasProperty(Text("_Nowhere")));
}

TEST_F(MaterialsMeshesAndRenderersTest, ClearingAMeshKeepsItsVertexLayout)
{
    using Clear = ScriptApiTesting::RecordedCall<&ICALL_Mesh_Clear>;
    const sr::Ref<KE::Mesh> mesh = KE::Mesh::Create();
    sr::Ref<sr::Array<KE::Vector3>> positions = sr::Array<KE::Vector3>::New(3);
    (*positions)[1] = KE::Vector3(0, 1, 0);
    (*positions)[2] = KE::Vector3(1, 0, 0);
    mesh->set_vertices(positions.Get());
    ASSERT_EQ(mesh->get_vertices()->Length(), 3u);

    mesh->Clear();
    // Clear without an argument must pass true in the place after the mesh itself; that is the
    // request to keep the layout.
    EXPECT_TRUE(std::get<1>(Clear::last));
    const ::Mesh& engineMesh = RequireEngineObject<::Mesh>(mesh.Get());
    EXPECT_EQ(engineMesh.GetVertexCount(), 0u);
    // The vertices are gone, but the mesh still declares its position channel.
    EXPECT_TRUE(engineMesh.HasChannel(kShaderChannelVertex));
}

TEST_F(MaterialsMeshesAndRenderersTest, TextureCoordinatesFromAListPassTwoComponentsAndTheListsCount)
{
    using SetUVs = ScriptApiTesting::RecordedCall<&ICALL_Mesh_SetUVsInternal>;
    const sr::Ref<KE::Mesh> mesh = KE::Mesh::Create();
    // Five vertices, to match the five coordinates set below.
    mesh->set_vertices(sr::Array<KE::Vector3>::New(5).Get());
    // Five entries in room for eight: the two numbers differ, so the checks can tell the list's
    // count from its array's length.
    const sr::Ref<sr::List<KE::Vector2>> uvs = ListOf<KE::Vector2>(5, 8);
    (*uvs)[4] = KE::Vector2(0.5f, 0.75f);

    mesh->SetUVs(0, uvs.Get());
    const auto& [self, array, channel, dimension, count] = SetUVs::last;
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(dimension, 2);
    // The count travels on its own because the array is eight long. Without it the three spare
    // slots would pass for coordinates.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(array->Length(), 8u) << "the list's own backing array, not a copy";
    const sr::Ref<sr::Array<KE::Vector2>> back = mesh->get_uv();
    // Five come back and not eight, so the spare slots never reached the mesh.
    ASSERT_EQ(back->Length(), 5u);
    EXPECT_EQ((*back)[4].y, 0.75f);

    EXPECT_EQ(sr::RaisedClassName([&] { mesh->SetUVs(0, nullptr); }), "System.NullReferenceException");
}

TEST_F(MaterialsMeshesAndRenderersTest, ANullArrayOfMaterialsRaisesAndTheRendererKeepsItsOwn)
{
    Kolvi::GameObject& statue = CreateGameObject("Statue", {"Transform", "MeshRenderer"});
    auto* renderer = static_cast<KE::Renderer*>(ToScriptObject(statue.QueryComponent<::Renderer>()));
    // The second slot stays null. An empty slot is accepted and counted, while a null array is
    // refused below.
    sr::Ref<sr::Array<sr::Ref<KE::Material>>> materials = sr::Array<sr::Ref<KE::Material>>::New(2);
    (*materials)[0] = MaterialTwin();
    renderer->set_sharedMaterials(materials.Get());
    ASSERT_EQ(renderer->get_sharedMaterials()->Length(), 2u);
    // The getter returns the very script object that was set, not a second one for the same
    // material.
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), MaterialTwin());

    // Both setters must refuse null with the same exception and the same message.
    for (bool shared : {true, false})
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(
                      [&] {
                          if (shared)
                              renderer->set_sharedMaterials(nullptr);
                          else
                              renderer->set_materials(nullptr);
                      },
                      &message),
                  "System.NullReferenceException");
        EXPECT_EQ(message, "material array is null");
    }
    // Still two after both exceptions, so the null was refused before the renderer's materials
    // were touched.
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 2u);

    renderer->set_sortingOrder(-7);
    EXPECT_EQ(renderer->get_sortingOrder(), -7);
    renderer->set_enabled(false);
    // Asked of the engine's component, which shows that the script setter reached it.
    EXPECT_FALSE(statue.QueryComponent<::Renderer>()->GetEnabled());
}

} // namespace
