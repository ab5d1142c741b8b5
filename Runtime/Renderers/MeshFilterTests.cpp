#include "Runtime/Renderers/MeshFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ParticleEmitterStandIns.h"

namespace
{
// A renderer of a class derived from the mesh renderer: the filter looks for the exact class.
class DerivedMeshRenderer : public MeshRenderer
{
    // With its own identifier, 44, the class is missed by an exact lookup although it is a mesh
    // renderer in C++ terms.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(DerivedMeshRenderer, MeshRenderer, 44, false)
public:
    DerivedMeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~DerivedMeshRenderer() override = default;
};

void RegisterTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterParticleEmitterStandIns(registry);
    RegisterClassCallbacksOf<DerivedMeshRenderer>(registry);
}

// Global because the access takes plain function pointers, and a lambda that converts to one
// cannot capture the fixture.
int g_EmitterMeshSets = 0;

struct MeshFilterTest : ::testing::Test
{
    MeshFilterTest()
    {
        g_EmitterMeshSets = 0;
        SetMeshParticleEmitterMeshAccess(
            {[](Kolvi::Component& emitter) { return static_cast<StandIn::MeshParticleEmitter&>(emitter).meshInstanceID; },
             [](Kolvi::Component& emitter, int32_t mesh) {
                 ++g_EmitterMeshSets;
                 static_cast<StandIn::MeshParticleEmitter&>(emitter).meshInstanceID = mesh;
             }});
    }
    ~MeshFilterTest() override
    {
        // Objects go while the access is still installed; the empty access then leaves both
        // pointers null, so no emitter is reached after the test.
        DestroyAllLiveObjects();
        SetMeshParticleEmitterMeshAccess({});
    }

    Kolvi::GameObject& NewGameObject(std::initializer_list<const char*> components)
    {
        return CreateGameObject("Ship", components);
    }
    template <class T>
    T* Add(Kolvi::GameObject& gameObject)
    {
        // The component is produced by class identifier, which makes the cast to T valid. A
        // failure is reported with the error text, and null is returned to the test.
        std::string error;
        Kolvi::Component* component = ProduceAndAttachComponent(gameObject, T::kClassID, error);
        EXPECT_NE(component, nullptr) << error;
        return static_cast<T*>(component);
    }
    // References rather than copies, so names bound from it in a test act on the attached
    // components.
    struct FilterAndRendererOf
    {
        MeshFilter& filter;
        MeshRenderer& renderer;
    };
    static FilterAndRendererOf FilterAndRenderer(Kolvi::GameObject& gameObject)
    {
        return {*gameObject.QueryComponent<MeshFilter>(),
                *static_cast<MeshRenderer*>(gameObject.QueryComponentExact(MeshRenderer::kClassID))};
    }
    Mesh* NewMesh(const char* name)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        mesh->SetName(name);
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        return mesh;
    }

    // As a member it is built before the constructor body runs and still exists while the
    // destructor body destroys the objects.
    ObjectModelEnvironment environment{&RegisterTestClasses};
};
} // namespace

TEST_F(MeshFilterTest, NoMeshReachesTheRendererAsZeroAndAFilterAloneOnlyStores)
{
    Kolvi::GameObject& ship = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    auto [filter, renderer] = FilterAndRenderer(ship);
    Mesh* hull = NewMesh("Hull");
    filter.SetSharedMesh(hull);
    EXPECT_EQ(renderer.GetSharedMeshID(), hull->GetInstanceID());
    EXPECT_EQ(renderer.GetSharedMesh(), hull);
    // Taking a mesh also marks the renderer's transform information as out of date.
    EXPECT_TRUE(renderer.IsTransformInfoOutOfDate());

    filter.SetSharedMesh(nullptr);
    EXPECT_EQ(filter.GetSharedMeshInstanceID(), 0);
    EXPECT_EQ(renderer.GetSharedMeshID(), 0);
    EXPECT_EQ(renderer.GetSharedMesh(), nullptr);

    // With neither renderer nor emitter to serve, the setter still has to keep the reference.
    Kolvi::GameObject& bare = NewGameObject({"Transform", "MeshFilter"});
    bare.QueryComponent<MeshFilter>()->SetSharedMesh(hull);
    EXPECT_EQ(bare.QueryComponent<MeshFilter>()->GetSharedMesh(), hull);
}

TEST_F(MeshFilterTest, TheFiltersOwnMeshIsMadeOnceAndHandedOn)
{
    Kolvi::GameObject& ship = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    auto [filter, renderer] = FilterAndRenderer(ship);
    Mesh* hull = NewMesh("Hull");
    filter.SetSharedMesh(hull);
    // The hull does not belong to the filter, so the first request makes another mesh and moves
    // both filter and renderer to it.
    Mesh* own = filter.GetInstantiatedMesh();
    ASSERT_NE(own, hull);
    EXPECT_EQ(filter.GetSharedMeshInstanceID(), own->GetInstanceID());
    EXPECT_EQ(renderer.GetSharedMesh(), own);

    // Counted after the first request, so an unchanged number shows that the second one copied no
    // mesh data.
    const uint64_t copies = SharedMeshData::GetCopyCount();
    EXPECT_EQ(filter.GetInstantiatedMesh(), own);
    EXPECT_EQ(SharedMeshData::GetCopyCount(), copies);
    EXPECT_EQ(filter.GetSharedMeshInstanceID(), own->GetInstanceID());
}

TEST_F(MeshFilterTest, WakingAndAddedComponentsTakeTheFiltersMeshWhereTheyHoldAnother)
{
    Kolvi::GameObject& ship = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    auto [filter, renderer] = FilterAndRenderer(ship);
    Mesh* hull = NewMesh("Hull");
    Mesh* sail = NewMesh("Sail");
    filter.SetSharedMesh(hull);
    // Set past the filter, so the two disagree: the filter has the hull, the renderer the sail.
    renderer.SetSharedMesh(sail->GetInstanceID());
    auto* emitter = Add<StandIn::MeshParticleEmitter>(ship);
    // Adding the emitter handed it the filter's mesh.
    EXPECT_EQ(emitter->meshInstanceID, hull->GetInstanceID());
    // The hull was set before an emitter existed, so the single set counted comes from the
    // addition.
    EXPECT_EQ(g_EmitterMeshSets, 1);
    // The renderer heard of the addition too and took the filter's mesh back.
    EXPECT_EQ(renderer.GetSharedMesh(), hull);

    // The renderer is made to differ again; waking must correct it and leave the matching emitter
    // alone, so the count stays at 1.
    renderer.SetSharedMesh(sail->GetInstanceID());
    filter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(renderer.GetSharedMeshID(), hull->GetInstanceID());
    EXPECT_EQ(renderer.GetSharedMesh(), hull);
    // The emitter already holds it: left alone.
    EXPECT_EQ(g_EmitterMeshSets, 1);
}

TEST_F(MeshFilterTest, ADerivedEmitterReceivesTheMeshAndADerivedRendererDoesNot)
{
    Kolvi::GameObject& ship = NewGameObject({"Transform", "MeshFilter"});
    MeshFilter& filter = *ship.QueryComponent<MeshFilter>();
    auto* renderer = Add<DerivedMeshRenderer>(ship);
    auto* emitter = Add<StandIn::DerivedMeshParticleEmitter>(ship);
    Mesh* hull = NewMesh("Hull");
    filter.SetSharedMesh(hull);
    EXPECT_EQ(emitter->meshInstanceID, hull->GetInstanceID());
    // Still 0 although the filter and this renderer share a game object: the exact lookup for 23
    // does not find 44.
    EXPECT_EQ(renderer->GetSharedMeshID(), 0);
}

TEST_F(MeshFilterTest, ARendererFollowsItsCurrentMeshAndForgetsItWhenDestroyed)
{
    Kolvi::GameObject& ship = NewGameObject({"Transform", "MeshFilter", "MeshRenderer"});
    auto [filter, renderer] = FilterAndRenderer(ship);
    Mesh* hull = NewMesh("Hull");
    Mesh* sail = NewMesh("Sail");
    filter.SetSharedMesh(sail);
    EXPECT_EQ(renderer.GetSharedMesh(), sail);
    // Back to the hull: the sail's destruction no longer concerns the renderer.
    filter.SetSharedMesh(hull);
    // The renderer held the sail first, so a link left over from that time would make it lose its
    // mesh here.
    Object::DestroySingle(sail);
    EXPECT_EQ(renderer.GetSharedMesh(), hull);
    Object::DestroySingle(hull);
    EXPECT_EQ(renderer.GetSharedMesh(), nullptr);
}
