// Renderers through their internal calls: the sorting order cut to 16 bits, material slots shared
// or made the renderer's own, the material-array setters' null check, the trail and line values
// and the bake of a skinned mesh.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using MaterialArray = sr::Array<sr::Ref<KolviEngine::Material>>;

class RendererBindingsTest : public ::testing::Test
{
protected:
    // Property names and the shader system are set up before the first material is created, and
    // the script assembly is loaded before any test asks for a twin.
    RendererBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        // Both materials are made without a shader; the tests tell them apart by name and identity
        // only.
        m_Stone = Material::CreateMaterial(nullptr, 0);
        m_Stone->SetName("Stone");
        m_Moss = Material::CreateMaterial(nullptr, 0);
        m_Moss->SetName("Moss");
    }
    ~RendererBindingsTest() override
    {
        // The reverse of the setup: objects go first, while the shader system, the property names
        // and the bridges that they may use are still up.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        UninstallScriptBridgesForTest();
    }
    // Static, since the environment takes it as a plain function pointer and is built before the
    // constructor's body runs. A new test that needs another class family has to register it here.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterShaderClasses(registry);
        RegisterMeshClasses(registry);
        RegisterRendererClasses(registry);
    }
    // Each call creates a new object. Engine has to fit className, because the result of the query
    // is dereferenced at once; the default suits tests that need only the common renderer calls.
    template <class Engine = Renderer>
    Engine& NewRenderer(const char* className)
    {
        return *CreateGameObject("Statue", {"Transform", className}).QueryComponent<Engine>();
    }
    // The cast isn't checked at run time, so Twin must be the script class of the object passed or
    // one of its bases.
    template <class Twin = KolviEngine::Renderer>
    static Twin* TwinOf(Object& object)
    {
        return static_cast<Twin*>(ToScriptObject(&object));
    }
    // The elements are dereferenced, so the list can't hold null; a test that wants an empty slot
    // sets the element to null afterwards. The caller owns the array through the returned
    // reference.
    static sr::Ref<MaterialArray> MaterialsOf(std::initializer_list<Material*> materials)
    {
        sr::Ref<MaterialArray> array = MaterialArray::New(materials.size());
        uintptr_t i = 0;
        for (Material* material : materials)
            (*array)[i++] = TwinOf<KolviEngine::Material>(*material);
        return array;
    }

    // Declared first so that it is destroyed last: the assembly manager and the pool of script
    // references both live inside the environment's lifetime.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    // Plain pointers that own nothing: the constructor fills them in, and the teardown's sweep
    // over live objects destroys the materials unless a test has done so already.
    Material* m_Stone;
    Material* m_Moss;
};

TEST_F(RendererBindingsTest, TheSortingOrderIsCutToASigned16BitValue)
{
    struct OrderCase
    {
        int32_t written;
        int32_t stored;
    };
    // Values within 16 bits pass unchanged, down to the lowest, -32768. The others wrap by 65536:
    // 40000 - 65536 = -25536, 32768 - 65536 = -32768 and 65537 - 65536 = 1.
    const OrderCase cases[] = {{40000, -25536}, {5, 5}, {-32768, -32768}, {32768, -32768}, {65537, 1}};
    Renderer& renderer = NewRenderer("MeshRenderer");
    KolviEngine::Renderer* twin = TwinOf(renderer);
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.written);
        Calls::Renderer_set_sortingOrder(twin, c.written);
        // Checked on the engine object and again through the getter, so a cut made only on reading
        // would not pass.
        EXPECT_EQ(renderer.GetSortingOrder(), c.stored);
        EXPECT_EQ(Calls::Renderer_get_sortingOrder(twin), c.stored);
    }
    // The key is unsigned, while the order is signed. The raw 16 bits of -1 are 65535 and would
    // sort above 1, so this pair fails if the sign isn't allowed for.
    Calls::Renderer_set_sortingOrder(twin, -1);
    const uint32_t below = renderer.GetSortingKey();
    Calls::Renderer_set_sortingOrder(twin, 1);
    EXPECT_LT(below, renderer.GetSortingKey()) << "the combined key follows the order";
    EXPECT_EQ(Calls::Renderer_get_sortingLayerID(twin), 0);
}

TEST_F(RendererBindingsTest, SettingTheFirstMaterialMakesRoomForOneSlot)
{
    Renderer& renderer = NewRenderer("MeshRenderer");
    // Even a null material makes the slot, so the count goes to one with nothing in it.
    Calls::Renderer_set_material(TwinOf(renderer), nullptr);
    // Stops the test here if there is no slot, since the next line reads slot 0.
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), 0) << "the slot holds no material";
    EXPECT_EQ(Calls::Renderer_get_sharedMaterial(TwinOf(renderer)), nullptr);

    // Three slots show that the setter writes slot 0 and doesn't shrink the renderer to one.
    renderer.SetMaterialCount(3);
    Calls::Renderer_set_material(TwinOf(renderer), TwinOf<KolviEngine::Material>(*m_Stone));
    EXPECT_EQ(renderer.GetMaterialCount(), 3) << "a larger count stays";
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), m_Stone);
}

TEST_F(RendererBindingsTest, TheNonSharedMaterialIsTheRenderersOwnCopyMadeOnce)
{
    Renderer& renderer = NewRenderer("MeshRenderer");
    KolviEngine::Renderer* twin = TwinOf(renderer);
    // The temporary array lives until the end of this statement, which covers the call; after it
    // the renderer holds its own material references.
    Calls::Renderer_set_sharedMaterials(twin, MaterialsOf({m_Stone, m_Moss}).Get());
    EXPECT_EQ(Calls::Renderer_get_sharedMaterial(twin), TwinOf<KolviEngine::Material>(*m_Stone));

    // Holding the twin in a reference lets the later reads be compared with it by identity.
    sr::Ref<KolviEngine::Material> own = Calls::Renderer_get_material(twin);
    Material& copy = RequireEngineObject<Material>(own.Get());
    EXPECT_NE(&copy, m_Stone);
    EXPECT_STREQ(copy.GetName(), "Stone (Instance)");
    // The owner ID marks a material as this renderer's copy, while the source keeps 0, as the last
    // check of this test confirms.
    EXPECT_EQ(copy.GetOwnerRendererInstanceID(), renderer.GetInstanceID());
    EXPECT_EQ(Calls::Renderer_get_sharedMaterial(twin), own) << "the copy replaces slot 0";
    EXPECT_EQ(Calls::Renderer_get_material(twin), own) << "asking again gives the same copy";

    // Slot 0 already has its copy and must return it unchanged; only slot 1 is copied by this
    // read.
    sr::Ref<MaterialArray> all = Calls::Renderer_get_materials(twin);
    ASSERT_EQ(all->Length(), 2u);
    EXPECT_EQ((*all)[0].Get(), own);
    EXPECT_STREQ(RequireEngineObject<Material>((*all)[1].Get()).GetName(), "Moss (Instance)");
    EXPECT_EQ(m_Stone->GetOwnerRendererInstanceID(), 0) << "the shared materials stay as they were";
}

TEST_F(RendererBindingsTest, AMaterialWhereThereIsNoneIsACopyOfTheDefaultMaterial)
{
    Renderer& renderer = NewRenderer("MeshRenderer");
    // The renderer is new and has been given no material, so the read itself has to supply both
    // the slot and its content.
    sr::Ref<KolviEngine::Material> own = Calls::Renderer_get_material(TwinOf(renderer));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    // The expected name is built from the default material's own, so the test doesn't depend on
    // what that is called.
    EXPECT_EQ(std::string(RequireEngineObject<Material>(own.Get()).GetName()),
              std::string(Material::GetDefaultMaterial()->GetName()) + " (Instance)");
}

TEST_F(RendererBindingsTest, MaterialArraysSetEverySlotAndANullArrayRaisesFirst)
{
    Renderer& renderer = NewRenderer("LineRenderer");
    KolviEngine::Renderer* twin = TwinOf(renderer);
    // Moss goes into slots 0 and 2 and the middle element is cleared, so one array covers a
    // repeated material and an empty slot.
    sr::Ref<MaterialArray> materials = MaterialsOf({m_Moss, m_Stone, m_Moss});
    (*materials)[1] = nullptr;
    Calls::Renderer_set_materials(twin, materials.Get());
    ASSERT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), m_Moss);
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), 0);

    // Both setters have the same signature, so one loop puts them through the same null check.
    for (auto* set : {&Calls::Renderer_set_materials, &Calls::Renderer_set_sharedMaterials})
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { (*set)(twin, nullptr); }, &message), "System.NullReferenceException");
        EXPECT_EQ(message, "material array is null");
        // The count would have changed if the slots were resized before the array was checked.
        EXPECT_EQ(renderer.GetMaterialCount(), 3) << "the renderer is unchanged";
    }

    // The slots still refer to the destroyed material. Reading them must keep the length at three
    // and give null for slots 0 and 2.
    Object::DestroySingle(m_Moss);
    sr::Ref<MaterialArray> shared = Calls::Renderer_get_sharedMaterials(twin);
    ASSERT_EQ(shared->Length(), 3u);
    EXPECT_EQ((*shared)[0].Get(), nullptr) << "a reference to nothing reads as null";
    EXPECT_EQ((*shared)[2].Get(), nullptr);
}

TEST_F(RendererBindingsTest, EnabledTrailAndLineValuesAreStoredAsGiven)
{
    TrailRenderer& trail = NewRenderer<TrailRenderer>("TrailRenderer");
    auto* trailTwin = TwinOf<KolviEngine::TrailRenderer>(trail);
    Calls::TrailRenderer_set_time(trailTwin, 2.5f);
    Calls::TrailRenderer_set_startWidth(trailTwin, 0.75f);
    // A negative width shows that the value isn't clamped on its way in or out.
    Calls::TrailRenderer_set_endWidth(trailTwin, -1.0f);
    EXPECT_EQ(Calls::TrailRenderer_get_time(trailTwin), 2.5f);
    EXPECT_EQ(Calls::TrailRenderer_get_startWidth(trailTwin), 0.75f);
    EXPECT_EQ(Calls::TrailRenderer_get_endWidth(trailTwin), -1.0f);

    // The trail's twin is passed to the common renderer calls, which find the same engine object
    // through the base class.
    Calls::Renderer_set_enabled(trailTwin, false);
    EXPECT_FALSE(trail.GetEnabled());
    EXPECT_FALSE(Calls::Renderer_get_enabled(trailTwin));

    LineRenderer& line = NewRenderer<LineRenderer>("LineRenderer");
    // The end colour's blue of 2 is out of range and must come out as 255, not wrapped; the alphas
    // of 1 and 0 check that the fourth channel is carried over too.
    KolviEngine::Color start(1, 0, 0, 1), end(0, 1, 2, 0);
    Calls::LineRenderer_INTERNAL_CALL_SetColors(TwinOf<KolviEngine::LineRenderer>(line), &start, &end);
    EXPECT_EQ(line.GetStartColor(), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(line.GetEndColor(), ColorRGBA32(0, 255, 255, 0)) << "colour values are clamped to 0..1";
}

TEST_F(RendererBindingsTest, BakingWritesTheSkinnedShapeIntoTheGivenMesh)
{
    SkinnedMeshRenderer& skinned = NewRenderer<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    Mesh* body = CreateObject<Mesh>(kMemBaseObject);
    // Three points and no bones are enough, as the test checks the vertex count and not the
    // positions.
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    body->SetVertices(positions, 3);
    skinned.SetSharedMesh(body);
    Mesh* baked = CreateObject<Mesh>(kMemBaseObject);
    // The target is named before the bake, so the later check shows that baking replaces the shape
    // and leaves the mesh's name alone.
    baked->SetName("Pose");
    auto* twin = TwinOf<KolviEngine::SkinnedMeshRenderer>(skinned);
    Calls::SkinnedMeshRenderer_BakeMesh(twin, TwinOf<KolviEngine::Mesh>(*baked));
    EXPECT_EQ(baked->GetVertexCount(), 3u);
    EXPECT_STREQ(baked->GetName(), "Pose");
    // Self is valid here, so the exception can come only from the null mesh.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::SkinnedMeshRenderer_BakeMesh(twin, nullptr); }),
              "System.NullReferenceException")
        << "the mesh argument is checked like self";
}

TEST_F(RendererBindingsTest, ANullRendererRaisesNullReference)
{
    // One call from the common renderer set, one from the trail set and one that also takes an
    // array. In the last, self is checked before the array.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Renderer_get_enabled(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::TrailRenderer_get_time(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Renderer_set_materials(nullptr, nullptr); }),
              "System.NullReferenceException");
}

} // namespace
