// The ring layout in the engine: members placed on the circle at their slot's angle, facing by the
// angle's half, collected in child order, swapped and placed again.
#include <cmath>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/AnimalWheel/CircleLayout.h"
#include "Game/Games/AnimalWheel/Testing/RecordingWheelViews.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace AnimalWheel
{
namespace
{
class CircleLayoutTest : public GameCore::SceneTest
{
protected:
    // A layout with `count` members as its children, in order "Item0" ...
    sr::Ref<CircleLayout> MakeRing(int32_t count)
    {
        // The member table has 24 entries, so `count` may be at most 24.
        const sr::Ref<KolviEngine::GameObject> ring = NewObject("ring");
        for (int32_t i = 0; i < count; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> child = NewChild(ring.Get(), ("Item" + std::to_string(i)).c_str());
            members[size_t(i)] = sr::Cast<CircleItem>(child->AddComponent(sr::TypeOf<CircleItem>()));
            members[size_t(i)]->kind = i + 1;
        }
        // The new layout's list is still empty; it is filled when a test calls Arrange.
        return sr::Cast<CircleLayout>(ring->AddComponent(sr::TypeOf<CircleLayout>()));
    }

    sr::Vector<sr::Ref<CircleItem>> members = sr::Vector<sr::Ref<CircleItem>>(24);
    GamePlatform::LogRecorder log;
};

TEST_F(CircleLayoutTest, ASlotSixMemberStandsOnTheZAxisFacingMinusNinety)
{
    const sr::Ref<CircleLayout> ring = MakeRing(7);
    CircleItem& member = *members[6];
    EXPECT_EQ(member.SlotAngle(), 15.0f);
    // The member is placed directly, without the layout: 6 x 15 = 90 degrees, where the cosine is
    // 0 and the sine 1, gives (0, 0, 9).
    member.Place(6, 9.0f);
    const KolviEngine::Vector3 at = member.get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 9.0f, 1e-5f);
    EXPECT_EQ(member.slotIndex, 6);
    // The angle is read back from the engine, where -90 and 270 are the same rotation, so both
    // sides are folded into one turn.
    EXPECT_NEAR(Testing::WithinOneTurn(member.angle), Testing::WithinOneTurn(-90.0f), 1e-3f) << member.angle;
}

TEST_F(CircleLayoutTest, TheFacingFollowsTheAnglesHalf)
{
    MakeRing(1);
    // The cases sit on the edges of each half: 179 is still negated, while 180 becomes 360 - 180 =
    // 180 and 359 becomes 1. 360 and -15 lie outside both halves and come back unchanged.
    const struct
    {
        float angle, facing;
    } cases[] = {{0, 0}, {90, -90}, {179, -179}, {180, 180}, {270, 90}, {359, 1}, {360, 360}, {-15, -15}};
    for (const auto& c : cases)
        EXPECT_EQ(members[0]->FacingFor(c.angle), c.facing) << c.angle;
}

TEST_F(CircleLayoutTest, ArrangeCollectsTheChildrenInOrderAndPlacesEachAtItsSlot)
{
    const sr::Ref<CircleLayout> ring = MakeRing(24);
    ring->Arrange();
    EXPECT_EQ(ring->radius, CircleLayout::kRadius);
    ASSERT_EQ(ring->items->Count(), 24);
    for (int32_t i = 0; i < 24; ++i)
    {
        SCOPED_TRACE(i);
        CircleItem& member = *(*ring->items)[i];
        // Comparing addresses proves the child order, which equal positions alone would not.
        EXPECT_EQ(&member, members[size_t(i)].Get());
        EXPECT_EQ(member.slotIndex, i);
        // The expected angle is worked out here from 15 degrees a slot, not taken from SlotAngle,
        // so a wrong slot unit would fail.
        const float theta = float(i) * 15.0f * 3.1415927f / 180.0f;
        const KolviEngine::Vector3 at = member.get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, 9.0f * std::cos(theta), 1e-4f);
        EXPECT_NEAR(at.z, 9.0f * std::sin(theta), 1e-4f);
        EXPECT_NEAR(Testing::WithinOneTurn(member.angle), Testing::WithinOneTurn(member.FacingFor(float(i) * 15.0f)), 1e-3f);
    }
}

TEST_F(CircleLayoutTest, ASwapKeepsItsOrderThroughRelayoutAndAnIndexOutsideChangesNothing)
{
    const sr::Ref<CircleLayout> ring = MakeRing(4);
    ring->Arrange();
    ring->Swap(0, 3);
    // The base class orders nothing in ArrangeItems, so the relayout keeps the swapped list and
    // hands out slots from it. Entry 0 stands at angle 0, hence x = 9 below.
    ring->Relayout();
    EXPECT_EQ(members[3]->slotIndex, 0);
    EXPECT_EQ(members[0]->slotIndex, 3);
    EXPECT_NEAR(members[3]->get_transform()->get_localPosition().x, 9.0f, 1e-5f);

    const size_t lines = log.Lines().size();
    // 4 is the first index past four members and -1 lies below the list. One bad index is enough
    // to reject the swap, even though the other is valid.
    ring->Swap(1, 4);
    ring->Swap(-1, 2);
    EXPECT_EQ(log.Lines().size(), lines + 2);
    EXPECT_EQ((*ring->items)[1].Get(), members[1].Get());
    EXPECT_EQ((*ring->items)[2].Get(), members[2].Get());
    // Arrange collects the children again, in child order.
    ring->Arrange();
    // The list was built anew, so the earlier swap is gone.
    EXPECT_EQ(members[0]->slotIndex, 0);
}
} // namespace
} // namespace AnimalWheel
