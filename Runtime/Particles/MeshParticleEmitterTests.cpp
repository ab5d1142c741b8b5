// The mesh emitter takes its mesh from the game object's mesh filter through the accessors its
// registration hands the filter.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterParticleClasses(registry);
}
} // namespace

// Covers both orders: a mesh set before the emitter exists must be picked up when it joins, and a
// later change on the filter must reach an emitter already there.
TEST(MeshParticleEmitterTest, TheFiltersMeshReachesTheEmitterWhenSetAndWhenTheEmitterJoins)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    Mesh* rock = CreateObject<Mesh>(kMemBaseObject);
    Kolvi::GameObject& spray = CreateGameObject("Spray", {"Transform", "MeshFilter"});
    MeshFilter& filter = *spray.QueryComponent<MeshFilter>();
    // Set while the object has no emitter, so no change notice can deliver this mesh; joining has
    // to.
    filter.SetSharedMesh(rock);
    std::string error;
    auto* emitter =
        static_cast<MeshParticleEmitter*>(ProduceAndAttachComponent(spray, MeshParticleEmitter::kClassID, error));
    ASSERT_NE(emitter, nullptr) << error;
    EXPECT_EQ(emitter->GetMeshInstanceID(), rock->GetInstanceID());
    filter.SetSharedMesh(nullptr);
    // With the filter emptied, the emitter holds instance ID 0, its value for no mesh.
    EXPECT_EQ(emitter->GetMeshInstanceID(), 0);
    // Destroys the objects while the environment, a local, still exists.
    DestroyAllLiveObjects();
}
