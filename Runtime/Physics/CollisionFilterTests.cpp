// The main scene's pair filter over the filter words colliders write, the layer matrix and the
// colliders' ignore lists.
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Physics/CollisionFilter.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
using CollisionFilterTest = PhysicsComponentTest;

// Words 1 and 3 stay as the constructor leaves them. The cases need them to be zero, since the
// filter would otherwise follow them as collider addresses.
physicskit::FilterData Words(uint32_t word0, uint32_t word2)
{
    physicskit::FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}

TEST_F(CollisionFilterTest, PairsAreKeptOrSuppressedWithTheirReportAndDetectionFlags)
{
    // Layers 8 and 9 do not collide.
    StoredSettings settings;
    // Clears one direction only: row 8 loses layer 9 while row 9 keeps layer 8, so the answer for
    // this pair depends on which shape comes first.
    settings.matrix[8] &= ~(1u << 9);
    ReadCheckedFromStoredLayout(*m_Manager, settings);
    struct Case
    {
        const char* what;
        physicskit::FilterData a;
        bool triggerA;
        physicskit::FilterData b;
        uint32_t result;
        uint32_t pairFlags;
    };
    // In word 2, 1 is a static shape, 2 a body, 4 and 8 the continuous bits and 0x10 disabled
    // collisions. In the results, 0x401 is solving with discrete detection, 0x801 solving with
    // continuous detection and 0x14 touch found and lost. For the continuous dynamic case, 14 >> 2
    // is 3, which shares bit 2 with the other body.
    const Case cases[] = {
        {"layers that do not collide", Words(8 | kReportContactsWithStay, 2), false, Words(9, 1), kFilterSuppressPair, 0},
        {"layers that collide", Words(8, 2), false, Words(10, 1), kFilterKeepPair, 0x401},
        {"a trigger against a static shape", Words(kReportContacts, 1), true, Words(0, 2), kFilterKeepPair, 0x214 | 0x14},
        {"continuous against static", Words(0, 4 | 2), false, Words(0, 1), kFilterKeepPair, 0x401 | 0x801},
        {"continuous against a plain body", Words(0, 4 | 2), false, Words(0, 2), kFilterKeepPair, 0x401},
        {"continuous dynamic against a body", Words(0, 12 | 2), false, Words(0, 2), kFilterKeepPair, 0x401 | 0x801},
        {"the stay reports of either side", Words(0, 2), false, Words(kReportContactsWithStay, 1), kFilterKeepPair,
         0x21C | 0x401},
        {"collisions disabled on the first", Words(0, 2 | 0x10), false, Words(0, 1), kFilterSuppressPair, 0},
        {"collisions disabled on the second", Words(0, 2), false, Words(0, 1 | 0x10), kFilterSuppressPair, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CollisionPairFilter filter = FilterCollisionPair(c.a, c.triggerA, c.b, false);
        EXPECT_EQ(filter.status, c.result);
        EXPECT_EQ(filter.pairFlags, c.pairFlags);
        // Either order gives the same answer where the matrix is symmetric (its row 9 keeps layer 8).
        if ((c.a.word0 & kFilterLayerMask) != 8)
        {
            // The trigger state moves along with its shape. Both cases with layer 8 first are left
            // out, also the one whose layers collide.
            EXPECT_EQ(FilterCollisionPair(c.b, false, c.a, c.triggerA).pairFlags, c.pairFlags);
        }
    }
}

TEST_F(CollisionFilterTest, ALayerOutOfTheMatrixIsReportedAndCollides)
{
    LogCapture capture;
    // Layer 40 has to pass through the layer mask unchanged for the manager to see and report it.
    // The refused lookup counts as not ignored, so the pair gets the plain 0x401, and one filter
    // call logs one message.
    const CollisionPairFilter filter = FilterCollisionPair(Words(40, 2), false, Words(0, 1), false);
    EXPECT_EQ(filter.status, kFilterKeepPair);
    EXPECT_EQ(filter.pairFlags, 0x401u);
    EXPECT_EQ(capture.CountMessage("layer numbers must be between 0 and 31"), 1u);
}

TEST_F(CollisionFilterTest, ColliderIgnoringTheOtherSuppressesTheirPairAndOnlyTheirs)
{
    BoxCollider& a = Make<BoxCollider>("A");
    BoxCollider& b = Make<BoxCollider>("B");
    BoxCollider& c = Make<BoxCollider>("C");
    a.IgnoreCollisionWith(b, true);
    // Takes the words from real shapes, so these checks also cover splitting the collider's
    // address over words 1 and 3 and joining it again.
    const auto filter = [](const BoxCollider& first, const BoxCollider& second) {
        return FilterCollisionPair(ShapeOf(first).getSimulationFilterData(), false,
                                   ShapeOf(second).getSimulationFilterData(), false)
            .status;
    };
    EXPECT_EQ(filter(a, b), kFilterSuppressPair);
    // Only a was told to ignore b, yet the pair is suppressed in both orders; the filter asks just
    // the first collider, so the relation has to be known from either side.
    EXPECT_EQ(filter(b, a), kFilterSuppressPair);
    EXPECT_EQ(filter(a, c), kFilterKeepPair);
    a.IgnoreCollisionWith(b, false);
    EXPECT_EQ(filter(a, b), kFilterKeepPair);
}
TEST_F(CollisionFilterTest, InTheSceneASuppressedPairIsNotSolvedAndAKeptOneIs)
{
    // Both directions are cleared here, because the test doesn't control which shape the kit
    // passes first.
    StoredSettings settings;
    settings.matrix[8] &= ~(1u << 9);
    settings.matrix[9] &= ~(1u << 8);
    ReadCheckedFromStoredLayout(*m_Manager, settings);
    BoxCollider& floor = Make<BoxCollider>("Floor");
    // The floor is 1 high around the origin, so its top is at 0.5 and a box of height 1 rests with
    // its centre at 1.0.
    floor.SetSize(Vector3f(20, 1, 20));
    floor.GetGameObject().SetLayer(8);
    struct Case
    {
        int32_t layer;
        float x;
        bool restsOnTheFloor;
    };
    // The boxes stand at x -2 and 2, far enough apart not to touch each other and well inside the
    // floor's 20 units, so only the layer decides whether one falls.
    const Case cases[] = {{9, -2, false}, {10, 2, true}};
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases)
    {
        Kolvi::GameObject& box = CreateGameObject("Box", {"Transform"});
        // Starting at 1.2 leaves a gap of 0.2 above the floor, so neither box begins in contact.
        box.QueryTransform()->SetPosition(Vector3f(c.x, 1.2f, 0));
        AddComponentsByName(box, {"BoxCollider", "Rigidbody"});
        // Set after the shape exists: the kit filters its pairs again.
        box.SetLayer(c.layer);
        bodies.push_back(box.QueryComponent<Rigidbody>());
    }
    StepKitScene(60);
    // Bodies were added in the order of the cases, so one index serves both arrays.
    for (size_t index = 0; index < bodies.size(); ++index)
    {
        SCOPED_TRACE(cases[index].layer);
        if (cases[index].restsOnTheFloor)
            EXPECT_NEAR(bodies[index]->GetPosition().y, 1.0f, 0.02f);
        else
            EXPECT_LT(bodies[index]->GetPosition().y, -1.0f);
    }
}
} // namespace
