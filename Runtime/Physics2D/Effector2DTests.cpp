/*
 * Drives effectors through a small physics world and checks which contacts they record, which
 * pairs their mask lets through and when they wake bodies. Most tests build a field or a platform
 * plus free boxes, step the world, then compare the effector's list with the collision listener's
 * records and the bodies' motion. Setters come before the step that should see them, since
 * contacts are found and judged inside it. One test skips stepping and feeds hand-made contact
 * pairs to the dispatch functions, and the last two pin down the random draws.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/Box2D/Box2DContactControl.h"
#include "Runtime/Physics2D/Box2D/Box2DContacts.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/EffectorTestSupport.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"

namespace
{
using Effector2DTest = Physics2DTest;

// Dereferences the lookup unchecked, so the component's game object must carry a BoxCollider2D.
BoxCollider2D& BoxOf(const Kolvi::Component& component)
{
    return *component.GetGameObject().QueryComponent<BoxCollider2D>();
}

// Asks the collision listener and not an effector's list, so it also works for pairs no effector
// records.
bool Touching(const Kolvi::Component& a, const Kolvi::Component& b)
{
    return GetCollisionListener2D().FindRecord(BoxOf(a), BoxOf(b)) != nullptr;
}
} // namespace

TEST_F(Effector2DTest, AColliderNotUsedByTheEffectorIsNeitherRecordedNorJudged)
{
    // A platform that would let everything through, and a force field, both with their boxes
    // not used by them.
    PlatformEffector2D& platform = MakeEffector<PlatformEffector2D>(Vector3f::zero, Vector2f(10.0f, 1.0f), false);
    // An arc of zero would let the box fall through if the platform judged the contact, so coming
    // to rest proves it had no say.
    platform.SetSurfaceArc(0.0f);
    BoxOf(platform).SetUsedByEffector(false);
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f(20.0f, 0.0f, 0.0f), Vector2f(4.0f, 4.0f), true);
    BoxOf(area).SetUsedByEffector(false);
    Rigidbody2D& falling = BodyOf(Make("Falling", {"Transform", "Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 2, 0)));
    Rigidbody2D& inField = MakeFreeBox(Vector3f(20.0f, 0.0f, 0.0f));
    Step(100);
    // Height alone could match a box just passing by; the speed shows that it has stopped. The
    // platform's top is at 0.5 and the box's half height is 0.5, so it rests at y = 1.
    EXPECT_GT(falling.GetVelocity().y, -0.01f);
    EXPECT_NEAR(TransformOf(falling.GetGameObject()).GetPosition().y, 1.0f, 0.05f);
    EXPECT_EQ(GetCollisionListener2D().GetMarkedContactCount(), 0u);
    EXPECT_TRUE(area.GetContacts().empty());
    EXPECT_EQ(VelocityOf(inField), Vector2f(0.0f, 0.0f));
}

TEST_F(Effector2DTest, TheColliderMaskStandsInForTheLayerMatrix)
{
    struct Case
    {
        bool useMask;
        uint32_t mask;
        bool touches;
    };
    const Case cases[] = {
        {true, ~(1u << 8), false},
        {true, 0xFFFFFFFFu, true},
        // Without the mask the matrix decides, which lets layers 0 and 8 collide.
        {false, ~(1u << 8), true},
    };
    for (const Case& c : cases)
    {
        // The sum differs for each row: 0xFFFFFF00, then 0 because the unsigned addition wraps,
        // then 0xFFFFFEFF.
        SCOPED_TRACE(c.mask + c.useMask);
        AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(2.0f, 2.0f), false);
        area.SetUseColliderMask(c.useMask);
        area.SetColliderMask(c.mask);
        Rigidbody2D& box = MakeFreeBox(Vector3f(0.5f, 0.5f, 0.0f));
        // Layer 8 is the bit the first and third masks clear, and it has to be set before the step
        // that filters the pair.
        box.GetGameObject().SetLayer(8);
        Step();
        EXPECT_EQ(Touching(area, box), c.touches);
        EXPECT_EQ(area.GetContacts().size(), c.touches ? 1u : 0u);
        // Both objects go before the next row, which builds its field and box in the same places
        // and expects at most one contact.
        DestroyGameObjectHierarchy(area.GetGameObject());
        DestroyGameObjectHierarchy(box.GetGameObject());
    }
}

TEST_F(Effector2DTest, AMaskedEffectorColliderNeverMeetsTheGroundBody)
{
    // The mask still accepts every layer here, so the rule against static bodies is what keeps the
    // pair apart. The wall has no Rigidbody2D of its own.
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(1.0f, 1.0f), false, true);
    Kolvi::GameObject& wall = Make("Wall", {"Transform", "BoxCollider2D"}, Vector3f(0.5f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(GetCollisionListener2D().FindRecord(BoxOf(area), Get<BoxCollider2D>(wall)), nullptr);
    area.SetUseColliderMask(false);
    // The setter just stores the flag; the pair turned down earlier is not judged again until the
    // collider is refiltered.
    BoxOf(area).Refilter();
    // The pair is found at the end of the next step and touches in the one after.
    Step(2);
    EXPECT_NE(GetCollisionListener2D().FindRecord(BoxOf(area), Get<BoxCollider2D>(wall)), nullptr);
}

TEST_F(Effector2DTest, TwoTouchingEffectorCollidersEachKeepTheirOwnRecord)
{
    // Both sides of one library contact belong to an effector, so a single begin must produce two
    // records, each seen from its own side.
    AreaEffector2D& left = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(1.0f, 1.0f), true, true);
    AreaEffector2D& right = MakeEffector<AreaEffector2D>(Vector3f(0.5f, 0.0f, 0.0f), Vector2f(1.0f, 1.0f), true, true);
    Step();
    ASSERT_EQ(left.GetContacts().size(), 1u);
    ASSERT_EQ(right.GetContacts().size(), 1u);
    const EffectorContact2D& mine = left.GetContacts()[0];
    const EffectorContact2D& theirs = right.GetContacts()[0];
    EXPECT_EQ(mine.contact, theirs.contact);
    EXPECT_NE(mine.effectorIsA, theirs.effectorIsA);
    // Which collider becomes side A is left to the library, so the expected side is read from the
    // contact and not assumed.
    const Box2DLayer::ContactPair pair = Box2DLayer::DescribeContact(*mine.contact);
    EXPECT_EQ(mine.effectorIsA, pair.colliderA == &BoxOf(left));
    EXPECT_EQ(mine.effectorCollider, &BoxOf(left));
    EXPECT_EQ(mine.otherCollider, &BoxOf(right));
    EXPECT_EQ(mine.otherBody, BodyOf(right.GetGameObject()).GetBody());
}

TEST_F(Effector2DTest, ADisabledEffectorKeepsItsRecordsAndActsOnThemWhenEnabled)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(4.0f, 4.0f), true);
    // Disabled before the box exists, so the contact begins while the effector is off and must
    // still be recorded.
    area.SetEnabled(false);
    Rigidbody2D& box = MakeFreeBox(Vector3f::zero);
    Step(3);
    EXPECT_EQ(area.GetContacts().size(), 1u);
    EXPECT_EQ(VelocityOf(box), Vector2f(0.0f, 0.0f));
    area.SetEnabled(true);
    Step(2);
    // Effects act after a step, so the force from the first step is integrated in the second and
    // the second's own is still pending. Two steps therefore give one step's worth of speed, 10 ×
    // step.
    EXPECT_NEAR(VelocityOf(box).x, 10.0f * kEffectorTestStep, 1e-5f);
}

TEST_F(Effector2DTest, EndingContactsSwapInTheLastRecord)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(1.0f, 1.0f), true);
    // Far from the field and never stepped, so no real contact mixes with the made-up ones. The
    // box has no effector, so each dispatch concerns one record.
    Rigidbody2D& box = MakeFreeBox(Vector3f(10.0f, 0.0f, 0.0f));
    Box2DLayer::ContactPair pair;
    pair.colliderA = &BoxOf(area);
    pair.colliderB = &BoxOf(box);
    pair.fixtureA = BoxOf(area).GetFixtures()[0];
    pair.fixtureB = BoxOf(box).GetFixtures()[0];
    // The records only name their contacts here; the addresses stand for 64 distinct contacts.
    std::vector<double> storage(64);
    const auto contactAt = [&](size_t i) { return reinterpret_cast<b2Contact*>(&storage[i]); };
    std::map<b2Contact*, int> live;
    std::mt19937 random(191);
    for (int i = 0; i < 1000; ++i)
    {
        pair.contact = contactAt(random() % storage.size());
        // One address may begin again while still live, giving several records of the same
        // contact; the map counts them.
        if (live.count(pair.contact) && random() % 2)
        {
            Effector2D::DispatchEndContact(pair);
            // A count of zero must leave the map, because the map built from the records has no
            // entry for a contact without one.
            if (--live[pair.contact] == 0)
                live.erase(pair.contact);
        }
        else
        {
            Effector2D::DispatchBeginContact(pair);
            ++live[pair.contact];
        }
        // Compared as counts per contact, since swapping in the last record changes the order of
        // the list.
        std::map<b2Contact*, int> listed;
        for (const EffectorContact2D& record : area.GetContacts())
            ++listed[record.contact];
        ASSERT_EQ(listed, live) << "after " << i;
    }
    // An end whose record is not there removes nothing.
    const size_t count = area.GetContacts().size();
    // No begin was ever sent with a null contact, so no record can match it.
    pair.contact = nullptr;
    Effector2D::DispatchEndContact(pair);
    EXPECT_EQ(area.GetContacts().size(), count);
    // Sends as many ends as there are begins outstanding, so no record is left holding an address
    // into the local storage.
    for (const auto& [contact, times] : live)
        for (int i = 0; i < times; ++i)
        {
            pair.contact = contact;
            Effector2D::DispatchEndContact(pair);
        }
    EXPECT_TRUE(area.GetContacts().empty());
}

TEST_F(Effector2DTest, AwakeningTheEffectorWakesTheBodiesItTouches)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(4.0f, 4.0f), true);
    area.SetForceMagnitude(0.0f);
    Rigidbody2D& box = MakeFreeBox(Vector3f::zero);
    Step();
    ASSERT_EQ(area.GetContacts().size(), 1u);
    // No step follows before the check, so a box found awake was woken by the refresh and not by
    // the simulation.
    box.SetSleeping(true);
    area.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(box.IsSleeping());
    // Disabled, it refreshes nothing.
    box.SetSleeping(true);
    // Disabling comes after the box is put to sleep, so the check also shows that switching the
    // effector off wakes nothing.
    area.SetEnabled(false);
    area.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(box.IsSleeping());
}

TEST_F(Effector2DTest, AddingAndRemovingTheEffectorKeepsTheCollidersCache)
{
    Kolvi::GameObject& object = Make("Field", {"Transform", "BoxCollider2D"});
    BoxCollider2D& box = Get<BoxCollider2D>(object);
    EXPECT_EQ(box.GetEffector(), nullptr);
    AreaEffector2D& area = AddAtRunTime<AreaEffector2D>(object);
    EXPECT_EQ(box.GetEffector(), &area);
    // The collider outlives the effector, so a cache that was not cleared would point at a
    // destroyed object.
    DestroyObjectChecked(&area, true);
    EXPECT_EQ(box.GetEffector(), nullptr);
}

TEST_F(Effector2DTest, RecreatingAColliderLeavesTheBodiesOfMarkedContactsAsleep)
{
    PlatformEffector2D& platform = MakeEffector<PlatformEffector2D>(Vector3f::zero, Vector2f(4.0f, 1.0f), false);
    // With no surface to land on, the overlapping box's contact is marked, and waking the
    // platform's contacts must pass over it.
    platform.SetSurfaceArc(0.0f);
    Rigidbody2D& box = MakeFreeBox(Vector3f::zero);
    Step();
    ASSERT_EQ(GetCollisionListener2D().GetMarkedContactCount(), 1u);
    box.SetSleeping(true);
    BoxOf(platform).WakeContactingBodies();
    EXPECT_TRUE(box.IsSleeping());
    platform.SetSurfaceArc(180.0f);
    // Its bottom is at 0.49 against the platform's top at 0.5, so it touches from above, and at x
    // = 1.5 it stays clear of the first box. The wider arc makes this contact an ordinary one,
    // while the first keeps its mark.
    Rigidbody2D& resting = MakeFreeBox(Vector3f(1.5f, 0.99f, 0.0f), "Resting");
    Step();
    resting.SetSleeping(true);
    BoxOf(platform).WakeContactingBodies();
    EXPECT_FALSE(resting.IsSleeping());
    EXPECT_TRUE(box.IsSleeping());
}

TEST_F(Effector2DTest, DrawsFollowTheGeneratorFromSeedZero)
{
    EffectorRandom random;
    Rand reference(0);
    // The reference is the same class as the generator under test, so the comparison below would
    // miss a change in seeding; fixed state words catch it.
    EXPECT_EQ(reference.y, 1u);
    EXPECT_EQ(reference.z, 0x6C078966u);
    EXPECT_EQ(reference.w, 0x714ACB3Fu);
    for (int i = 0; i < 100; ++i)
    {
        const float draw = random.Draw();
        // Exact equality holds because 23 bits fit a float without rounding. Bits of 0 give 0, and
        // 0x7FFFFF, which is 8388607, gives 1.
        EXPECT_EQ(draw, float(reference.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f));
        EXPECT_GE(draw, 0.0f);
        EXPECT_LE(draw, 1.0f);
    }
}

TEST_F(Effector2DTest, TwoRunsOfAVaryingFieldGiveTheSameBodies)
{
    const auto run = [&] {
        // A new effector in each run brings a new generator, which starts again from seed 0.
        AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(20.0f, 20.0f), true);
        area.SetForceVariation(25.0f);
        std::vector<Rigidbody2D*> boxes;
        for (int i = 0; i < 5; ++i)
            boxes.push_back(&MakeFreeBox(Vector3f(-4.0f + 2.0f * float(i), 0.3f * float(i), 0.0f)));
        Step(50);
        std::vector<Vector2f> positions;
        for (Rigidbody2D* box : boxes)
            positions.push_back(Box2DLayer::GetPosition(*box->GetBody()));
        // Empties the world so that the second run starts like the first; the positions are
        // already copied out.
        DestroyRootHierarchies();
        return positions;
    };
    const std::vector<Vector2f> first = run();
    const std::vector<Vector2f> second = run();
    EXPECT_EQ(first, second);
    // Guards against two runs that agree because nothing moved: the first box starts at x = -4 and
    // must have been carried past 0.
    EXPECT_GT(first[0].x, 0.0f);
}
