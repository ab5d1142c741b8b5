// The tree component: the plain wind vector of the zones in the tree's own space, and a wind
// asset's simulation shared by the renderers of one level-of-detail group.
#include "Runtime/Terrain/Tree.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/TreeWindManager.h"
#include "Runtime/Wind/WindZone.h"
#include "Runtime/Terrain/TreeTestSupport.h"

namespace
{
// Fixture for the tree component tests. NewTree builds a tree drawn either way, Group joins two
// into one level-of-detail group, and the readers below look at what OnWillRenderObject left on
// the renderer.
class TreeTest : public ::testing::Test
{
protected:
    static Material& WindMaterial(float quality) { return NewWindMaterial(quality); }
    // A tree game object drawn by a mesh renderer (or a billboard renderer) of the material.
    Tree& NewTree(Material* material, bool billboard = false, TreeWindAsset* asset = nullptr)
    {
        // The two component lists differ only in what draws the tree. RendererOf later finds
        // either kind through the common Renderer type.
        Kolvi::GameObject& object =
            billboard ? CreateGameObject("Tree", {"Transform", "BillboardRenderer", "Tree"})
                      : CreateGameObject("Tree", {"Transform", "MeshFilter", "MeshRenderer", "Tree"});
        if (billboard)
        {
            // A billboard is drawn with its asset's material.
            BillboardAsset& picture = *CreateObject<BillboardAsset>(kMemBaseObject);
            picture.SetMaterial(PPtr<Material>(material));
            object.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(&picture));
        }
        else
        {
            object.QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
            Renderer& renderer = *object.QueryComponent<Renderer>();
            // The slot count is set before slot 0 is written. With no material the renderer keeps
            // zero slots, which the plain wind tests use.
            renderer.SetMaterialCount(material ? 1 : 0);
            if (material)
                renderer.SetMaterialPPtr(0, PPtr<Material>(material));
        }
        Tree& tree = *object.QueryComponent<Tree>();
        // A null asset is passed on as it is and leaves the tree on the plain wind path.
        tree.SetTreeWindAsset(asset);
        return tree;
    }
    // Two levels of one group: the first drawn by `near`, the second by `far`.
    static void Group(Tree& near, Tree& far)
    {
        Kolvi::GameObject& holder = CreateGameObject("Group", {"Transform", "LODGroup"});
        LODGroup& group = *holder.QueryComponent<LODGroup>();
        LODGroup::LOD first;
        first.renderers = {{PPtr<Renderer>(&RendererOf(near))}};
        LODGroup::LOD second;
        second.renderers = {{PPtr<Renderer>(&RendererOf(far))}};
        group.SetLODs({first, second});
        // The link is made from both sides: the group's levels list the renderers, and each
        // renderer is told its group.
        RendererOf(near).SetLODGroup(&group);
        RendererOf(far).SetLODGroup(&group);
    }
    static Renderer& RendererOf(Tree& tree) { return *tree.GetGameObject().QueryComponent<Renderer>(); }
    // Call it only after the tree has been asked to render, because the sheet is dereferenced
    // without a check. If "_Wind" is missing, the NaN result compares unequal to everything, so
    // the caller's checks fail too instead of reading a bad offset.
    static ShaderVector4 WindVector(Tree& tree)
    {
        const ShaderPropertySheet& sheet = *RendererOf(tree).GetCustomProperties();
        const int32_t offset = sheet.FindVector(PropertyNameToId("_Wind"));
        EXPECT_GE(offset, 0);
        return offset >= 0 ? sheet.GetVector(offset) : ShaderVector4{NAN, NAN, NAN, NAN};
    }
    static AABB WorldBounds(Tree& tree)
    {
        AABB box;
        RendererOf(tree).GetWorldAABB(box);
        return box;
    }

    // Declared first so that the classes are registered before the asset and the mesh are created.
    // The two pointers own nothing: the environment destroys all live objects when it goes.
    TreeTestEnvironment m_Environment;
    TreeWindAsset* m_Asset = &NewTreeWindAsset();
    Mesh* m_Mesh = &NewTreeMesh();
};

TEST_F(TreeTest, WithoutAZoneThePlainWindIsZero)
{
    Tree& tree = NewTree(nullptr);
    // A turn of 1 radian about y (half angle 0.5), so the zero vector is checked on a tree whose
    // own space differs from the world's.
    tree.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)));
    EXPECT_FALSE(tree.OnWillRenderObject());
    const ShaderVector4 wind = WindVector(tree);
    EXPECT_EQ(wind, (ShaderVector4{0.0f, 0.0f, 0.0f, 0.0f}));
    // The vector is the sheet's only property on this path; none of the wind asset's layout is
    // written.
    EXPECT_EQ(RendererOf(tree).GetCustomProperties()->GetPropertyCount(), 1);
}

TEST_F(TreeTest, TheZonesWindIsTurnedIntoTheTreesOwnSpace)
{
    AddWindZone(kWindZoneDirectional);
    Tree& tree = NewTree(nullptr);
    Transform& transform = *tree.GetGameObject().QueryTransform();
    // Half of a quarter turn: sine and cosine are both about 0.707, which makes a 90 degree
    // rotation about y.
    const float half = float(M_PI) / 4.0f;
    transform.SetRotation(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
    // The expected force is worked out for the renderer's own world box at time 0, where the
    // test's clock stands.
    const Vector4f force = ComputeWindZonesForce(*GetWindZoneList(), WorldBounds(tree), 0.0f);
    ASSERT_NE(force.z, 0.0f);
    // Sent as the culling sends it.
    MessageData none;
    tree.GetGameObject().SendMessageAny(kOnWillRenderObject, none);
    const Vector3f local = transform.InverseTransformDirection(Vector3f(force.x, force.y, force.z));
    const ShaderVector4 wind = WindVector(tree);
    EXPECT_NEAR(wind.x, local.x, 1e-5f);
    EXPECT_NEAR(wind.y, local.y, 1e-5f);
    EXPECT_NEAR(wind.z, local.z, 1e-5f);
    // The w part is no direction, so it is passed through unturned and compared exactly; x, y and
    // z allow for rounding.
    EXPECT_EQ(wind.w, force.w);
    // A quarter turn about y moves the world's z onto the tree's x, so |wind.x| should be about
    // |force.z|. This fails if the vector was written without being turned.
    EXPECT_GT(std::fabs(wind.x), 0.5f * std::fabs(force.z));
}

// The far level is drawn first: the near one's tree is the master, advanced once for both; the
// far one copies the master's sheet and never advances.
TEST_F(TreeTest, OneGroupAdvancesItsWindOnceAndTheOthersCopyTheMaster)
{
    AddWindZone(kWindZoneDirectional);
    Material& material = WindMaterial(3.0f);
    Tree& near = NewTree(&material, false, m_Asset);
    Tree& far = NewTree(&material, false, m_Asset);
    Group(near, far);
    TreeWindManager& manager = GetTreeWindManager();

    EXPECT_TRUE(far.OnWillRenderObject());
    // Time 0 is the moment of the advance, while -1 means that the tree has made none. Drawing
    // only the far tree has therefore stamped the near one.
    EXPECT_EQ(near.GetLastWindTime(), 0.0f);
    EXPECT_EQ(far.GetLastWindTime(), -1.0f);
    EXPECT_TRUE(manager.IsSharedWindFlagged(m_Asset->m_Wind));
    const ShaderPropertySheet& master = *RendererOf(near).GetCustomProperties();
    // The mesh form holds 61 * 4 = 244 and the billboard form 13 * 4 = 52, so the size alone tells
    // which layout was written.
    EXPECT_EQ(master.GetValueSize(), 61u * 4u);
    EXPECT_EQ(RendererOf(far).GetCustomProperties()->GetHash(), master.GetHash());

    // Within the same time the master's own drawing asks nothing more of the wind.
    manager.Update(0.0f);
    // Updating by 0 clears the flag without moving time on. If it is set again below, a second
    // advance must have happened.
    EXPECT_FALSE(manager.IsSharedWindFlagged(m_Asset->m_Wind));
    EXPECT_TRUE(near.OnWillRenderObject());
    EXPECT_FALSE(manager.IsSharedWindFlagged(m_Asset->m_Wind));
}

TEST_F(TreeTest, ABillboardWritesTheBillboardFormAsMasterAndCopiesItOtherwise)
{
    AddWindZone(kWindZoneDirectional);
    Material& material = WindMaterial(1.0f);
    // Without a group the tree is its own master and writes its sheet itself.
    Tree& alone = NewTree(&material, true, m_Asset);
    EXPECT_TRUE(alone.OnWillRenderObject());
    ASSERT_NE(RendererOf(alone).GetCustomProperties(), nullptr);
    EXPECT_EQ(RendererOf(alone).GetCustomProperties()->GetValueSize(), 13u * 4u);

    Tree& near = NewTree(&material, false, m_Asset);
    // The master is a mesh and the copy a billboard, so the sheet can't be taken over whole: the
    // values have to end up in the smaller layout.
    Tree& far = NewTree(&material, true, m_Asset);
    Group(near, far);
    EXPECT_TRUE(far.OnWillRenderObject());
    EXPECT_EQ(RendererOf(near).GetCustomProperties()->GetValueSize(), 61u * 4u);
    ASSERT_NE(RendererOf(far).GetCustomProperties(), nullptr);
    const ShaderPropertySheet& copy = *RendererOf(far).GetCustomProperties();
    EXPECT_EQ(copy.GetValueSize(), 13u * 4u);
    const int32_t enabled = copy.FindFloat(PropertyNameToId("_WindEnabled"));
    ASSERT_GE(enabled, 0);
    // A value of 1 shows that the master's values were carried over, not just an empty layout of
    // the right size.
    EXPECT_EQ(copy.GetFloat(enabled), 1.0f);
    EXPECT_EQ(far.GetLastWindTime(), -1.0f);
}

TEST_F(TreeTest, AMaterialWithoutWindQualityTurnsTheWindOff)
{
    AddWindZone(kWindZoneDirectional);
    Material& on = WindMaterial(1.0f);
    Material& off = WindMaterial(0.0f);
    // One material holds the quality 0 and the next lacks the property altogether; both have to
    // turn the wind off.
    Material& without = *Material::CreateMaterial(nullptr, 0);
    for (Material* material : {&off, &without})
    {
        // Each pass starts with a new tree whose wind is on, so there is a real sheet and a wind
        // time to lose when the material is swapped.
        Tree& tree = NewTree(&on, false, m_Asset);
        EXPECT_TRUE(tree.OnWillRenderObject());
        ASSERT_NE(RendererOf(tree).GetCustomProperties(), nullptr);
        RendererOf(tree).SetMaterialPPtr(0, PPtr<Material>(material));
        EXPECT_FALSE(tree.OnWillRenderObject());
        // The sheet is removed, not zeroed, and the wind time falls back to -1 as if the tree had
        // never advanced.
        EXPECT_EQ(RendererOf(tree).GetCustomProperties(), nullptr);
        EXPECT_EQ(tree.GetLastWindTime(), -1.0f);
    }
}

TEST_F(TreeTest, DestroyingTheTreeGivesItsLocalWindBack)
{
    Kolvi::GameObject& zoneObject = CreateGameObject("Gust", {"Transform", "WindZone"});
    zoneObject.QueryComponent<WindZone>()->SetMode(kWindZoneSpherical);
    // The zone stands 3 units from the tree, which stays at the origin. Being spherical, it gives
    // the tree a local wind of its own.
    zoneObject.QueryTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Tree& tree = NewTree(&WindMaterial(1.0f), false, m_Asset);
    EXPECT_TRUE(tree.OnWillRenderObject());
    EXPECT_EQ(GetTreeWindManager().GetLocalWindCount(), 1u);
    DestroyGameObjectHierarchy(tree.GetGameObject());
    // The zone is still alive here, so the count can only have dropped because the tree went.
    EXPECT_EQ(GetTreeWindManager().GetLocalWindCount(), 0u);
}
} // namespace
