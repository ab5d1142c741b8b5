/*
 * Checks that a material's stored values reach its kit material and, for the default material, the
 * kit's material 0. The fixture creates materials and destroys them after each test. The tests
 * cover the defaults, the clamping, loading under an old field name, a full kit, a reloaded
 * default material and the release at clean-up.
 */
#include "Host/PhysicsKit/Material.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The stored form of an older build, which named the bounciness "bouncyness".
struct OlderPhysicMaterial
{
    static constexpr const char* kClassName = "PhysicMaterial";
    // All values differ from a new material's defaults (0.6, 0.6, 0, 0 and 0), so a field that was
    // not read would fail its check.
    std::string m_Name = "Rubber";
    float dynamicFriction = 0.4f;
    float staticFriction = 0.5f;
    float bouncyness = 0.3f;
    int32_t frictionCombine = 1;
    int32_t bounceCombine = 3;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        transfer.Transfer(bouncyness, "bouncyness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
    }
};

class PhysicMaterialTest : public PhysicsManagerTest
{
protected:
    // Waking is what creates the kit material; a material from CreateObject alone has none. The
    // fixture takes over the destruction.
    PhysicMaterial* Awake()
    {
        PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Materials.push_back(material);
        return material;
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown, so that their kit materials are released first.
        for (PhysicMaterial* material : m_Materials)
            Object::DestroySingle(material);
        PhysicsManagerTest::TearDown();
    }
    std::vector<PhysicMaterial*> m_Materials;
};
} // namespace

TEST_F(PhysicMaterialTest, ANewMaterialHasTheDefaultsAndItsKitMaterialThem)
{
    PhysicMaterial* material = Awake();
    EXPECT_FLOAT_EQ(material->GetDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(material->GetStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    EXPECT_EQ(material->GetFrictionCombine(), 0);
    EXPECT_EQ(material->GetBounceCombine(), 0);
    physicskit::Material* kit = material->GetKitMaterial();
    ASSERT_NE(kit, nullptr);
    EXPECT_FLOAT_EQ(kit->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(kit->getStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(kit->getRestitution(), 0.0f);
    // A stored combine mode of 0 arrives in the kit as the average mode.
    EXPECT_EQ(kit->getFrictionCombineMode(), physicskit::kCombineAverage);
    EXPECT_EQ(kit->getRestitutionCombineMode(), physicskit::kCombineAverage);
}

TEST_F(PhysicMaterialTest, TheKitGetsTheBouncinessClampedToZeroToOne)
{
    PhysicMaterial* material = Awake();
    // Each pair is the stored value and the one the kit should get: 1.5 becomes 1, -0.2 becomes 0,
    // and 0.4 passes unchanged. The getter must still return the value as given.
    const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [stored, kit] : cases)
    {
        material->SetBounciness(stored);
        EXPECT_FLOAT_EQ(material->GetBounciness(), stored);
        EXPECT_FLOAT_EQ(material->GetKitMaterial()->getRestitution(), kit);
    }
}

TEST_F(PhysicMaterialTest, TheOldBouncinessNameLoads)
{
    OlderPhysicMaterial stored;
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    m_Materials.push_back(material);
    // The material is never woken, so only the fields are checked. The value 0.3 can reach
    // bounciness only through the registered rename.
    ReadCheckedFromStoredLayout(*material, stored);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.3f);
    EXPECT_FLOAT_EQ(material->GetDynamicFriction(), 0.4f);
    EXPECT_FLOAT_EQ(material->GetStaticFriction(), 0.5f);
    EXPECT_EQ(material->GetFrictionCombine(), 1);
    EXPECT_EQ(material->GetBounceCombine(), 3);
    EXPECT_STREQ(material->GetName(), "Rubber");
}

TEST_F(PhysicMaterialTest, WhenTheKitHasNoRoomTheMaterialStaysWithoutAKitMaterial)
{
    std::vector<physicskit::Material*> filler;
    // Fills the kit up to its limit, counting materials that already exist, so the next creation
    // is refused.
    while (GetKitPhysics()->getNbMaterials() < physicskit::kMaxMaterialCount)
        filler.push_back(GetKitPhysics()->createMaterial(0.5f, 0.5f, 0.0f));
    LogCapture capture;
    PhysicMaterial* material = Awake();
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    EXPECT_EQ(capture.CountMessage("Could not create Material. Maybe you have too many materials in your scene. Only "
                                   "65535 are allowed."),
              1u);
    // With no kit material the setter must only store the value; the push to the kit returns
    // early.
    material->SetBounciness(0.5f);
    // The fixture does not know these materials, so the test releases them itself.
    for (physicskit::Material* kit : filler)
        kit->release();
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialAssetChangedAndReloadedChangesKitMaterialZero)
{
    PhysicMaterial* material = Awake();
    m_Manager->SetDefaultMaterial(material);
    EXPECT_EQ(m_Manager->GetCachedDefaultMaterial(), material);
    // Serves only as a source of bytes. It is never woken and is not the default, so its setters
    // change fields and touch no kit material.
    PhysicMaterial* changed = CreateObject<PhysicMaterial>(kMemBaseObject);
    m_Materials.push_back(changed);
    changed->SetDynamicFriction(0.1f);
    changed->SetStaticFriction(0.2f);
    changed->SetBounciness(0.7f);
    changed->SetFrictionCombine(3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*changed, bytes, 0);
    ReadObjectFromMemory(*material, bytes, 0);
    // Reading the bytes replaces only the fields. Waking then pushes them, and as this is the
    // default material they also reach material 0.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    physicskit::Material* zero = GetDefaultKitMaterial();
    EXPECT_FLOAT_EQ(zero->getDynamicFriction(), 0.1f);
    EXPECT_FLOAT_EQ(zero->getStaticFriction(), 0.2f);
    EXPECT_FLOAT_EQ(zero->getRestitution(), 0.7f);
    EXPECT_EQ(zero->getFrictionCombineMode(), physicskit::kCombineMax);
    // Without a default asset, material 0 must return to the built-in 0.6 and 0, not keep the 0.1
    // and 0.7 of the last one.
    m_Manager->SetDefaultMaterial(nullptr);
    EXPECT_FLOAT_EQ(zero->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(zero->getRestitution(), 0.0f);
}

TEST_F(PhysicMaterialTest, CleanupReleasesTheKitMaterial)
{
    // Left out of m_Materials because the test destroys it itself.
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Counted after waking, so the kit material is included and the destruction must lower the
    // count by exactly one.
    const uint32_t before = GetKitPhysics()->getNbMaterials();
    Object::DestroySingle(material);
    EXPECT_EQ(GetKitPhysics()->getNbMaterials(), before - 1);
}
