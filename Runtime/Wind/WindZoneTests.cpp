/*
 * Checks the zone list, the direction and force formulas and the stored form against values worked
 * out by hand. MakeZone of TreeWindEnvironment supplies the zones; the tests then set fields and
 * query one zone alone or the whole list through the sums. A pulse magnitude of 0 makes the pulse
 * exactly 1, which leaves only direction, strengths and fall-off in the result.
 */
#include "Runtime/Wind/WindZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Wind/TreeWindTestSupport.h"

namespace
{
constexpr float kQuarterTurn = 1.5707964f;

class WindZoneTest : public ::testing::Test
{
protected:
    static std::vector<WindZone*> ListedZones()
    {
        std::vector<WindZone*> zones;
        // Needs a list to exist; the test that takes the list down calls this only after making a
        // new one.
        const WindZoneList& root = *GetWindZoneList();
        for (const WindZoneList* node = root.GetNext(); node != &root; node = node->GetNext())
            zones.push_back(node->GetOwner());
        return zones;
    }
    // A unit box whose nearest face is at distance along +x from the origin.
    static AABB BoxAtDistance(float distance)
    {
        // Distance 19.9 puts the centre at x 20.9 and the box from 19.9 to 21.9. It straddles the
        // x axis, so its nearest point to the origin is exactly that far away.
        return AABB{Vector3f(distance + 1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)};
    }

    TreeWindEnvironment m_Environment;
};
} // namespace

TEST_F(WindZoneTest, AnEmptyListGivesNoWind)
{
    const AABB box{Vector3f(3, 4, 5), Vector3f(1, 1, 1)};
    // The root's next node is the root itself, so the loops end before their first pass.
    EXPECT_EQ(SumWindZones(box, kWindZoneDirectional), Vector3f::zero);
    EXPECT_EQ(SumWindZones(box, kWindZoneSpherical), Vector3f::zero);
    EXPECT_EQ(ComputeWindZonesForce(*GetWindZoneList(), box, 2.0f), Vector4f());
}

TEST_F(WindZoneTest, ASphericalZoneReachesBoxesWithinItsRadius)
{
    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f::zero);
    zone.SetWindPulseMagnitude(0.0f);
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(3.0f);
    ASSERT_EQ(zone.GetRadius(), 20.0f);

    const AABB near = BoxAtDistance(19.9f);
    Vector3f direction;
    float strength = 0.0f;
    ASSERT_TRUE(zone.ComputeWindDirection(near, direction, strength));
    // Full strength at the very edge: no fall-off in the direction query.
    EXPECT_EQ(strength, 2.0f);
    // The sample point is half an extent above the centre, at (20.9, 0.5, 0).
    const Vector3f toSample = Normalize(Vector3f(20.9f, 0.5f, 0.0f));
    EXPECT_NEAR(direction.x, toSample.x, 1e-6f);
    EXPECT_NEAR(direction.y, toSample.y, 1e-6f);
    const float falloff = 1.0f - 19.9f * 19.9f / 400.0f;
    EXPECT_NEAR(falloff, 0.009975f, 1e-5f);
    const Vector4f force = zone.ComputeWindForce(near, 0.0f);
    EXPECT_NEAR(force.x, direction.x * 2.0f * falloff, 1e-5f);
    EXPECT_NEAR(force.w, 3.0f * falloff, 1e-5f);

    // At exactly 20 the fall-off is 1 - 400 / 400 = 0, and only a value above 0 counts as reached.
    EXPECT_FALSE(zone.ComputeWindDirection(BoxAtDistance(20.0f), direction, strength));
    EXPECT_EQ(zone.ComputeWindForce(BoxAtDistance(20.0f), 0.0f), Vector4f());

    // A box around the zone: fall-off 1, the whole force.
    const AABB around{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f)};
    const Vector4f full = zone.ComputeWindForce(around, 0.0f);
    // The sample point (0, 1, 0) is straight above the zone, so main strength 2 goes wholly into y
    // and turbulence 3 into w.
    EXPECT_EQ(full, Vector4f(0.0f, 2.0f, 0.0f, 3.0f));
    EXPECT_EQ(SumWindZones(around, kWindZoneSpherical), Vector3f(0.0f, 2.0f, 0.0f));
}

TEST_F(WindZoneTest, ASphericalZoneAtTheSamplePointHasNoDirection)
{
    // Extent 2 around the origin puts the sample point at (0, 1, 0), right where the zone stands.
    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f(0.0f, 1.0f, 0.0f));
    const AABB box{Vector3f::zero, Vector3f(2.0f, 2.0f, 2.0f)};
    // Starts at 9s, so a direction left unwritten would show.
    Vector3f direction(9, 9, 9);
    float strength = 0.0f;
    ASSERT_TRUE(zone.ComputeWindDirection(box, direction, strength));
    EXPECT_EQ(direction, Vector3f::zero);
    const Vector4f force = zone.ComputeWindForce(box, 0.0f);
    EXPECT_EQ(force.x, 0.0f);
    EXPECT_EQ(force.y, 0.0f);
    EXPECT_EQ(force.z, 0.0f);
    EXPECT_FALSE(std::isnan(force.w));
    EXPECT_EQ(SumWindZones(box, kWindZoneSpherical), Vector3f::zero);
}

TEST_F(WindZoneTest, ThePulse)
{
    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f(5, 5, 5));
    zone.SetWindTurbulence(1.0f);
    const AABB atOrigin{Vector3f::zero, Vector3f(1, 1, 1)};
    zone.SetWindPulseMagnitude(0.0f);
    // With the pulse at 1 whatever the box and the time, the values compare exactly.
    EXPECT_EQ(zone.ComputeWindForce(AABB{Vector3f(3, 0, 7), Vector3f(1, 1, 1)}, 12.0f), Vector4f(0, 0, 1, 1));
    zone.SetWindPulseMagnitude(0.5f);
    // Phase 0: 0.5 x (3 x 0.333) + 1.
    EXPECT_NEAR(zone.ComputeWindForce(atOrigin, 0.0f).w, 1.4995f, 1e-6f);
    // The phase moves with the box's x and z and with time.
    const float phase = 0.3f + (0.2f + 4.0f * 3.1415927f * 0.01f);
    const float pulse = 0.5f * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f) + 1.0f;
    // The phase 0.3 + 0.2 + 0.1257 = 0.6257 gives a pulse of about 1.463. The box's y of 9 plays
    // no part, and main strength 1 along z shows the pulse directly.
    EXPECT_NEAR(zone.ComputeWindForce(AABB{Vector3f(2, 9, 3), Vector3f(1, 1, 1)}, 4.0f).z, pulse, 1e-6f);
}

TEST_F(WindZoneTest, OppositeDirectionalZonesCancel)
{
    // A quarter turn about y takes +z to +x, the opposite turn to -x. Where the zones and the box
    // stand does not matter to directional wind.
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero,
                                  AxisAngleToQuaternion(Vector3f::yAxis, kQuarterTurn));
    TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f(10, 0, 0),
                                  AxisAngleToQuaternion(Vector3f::yAxis, -kQuarterTurn));
    const Vector3f sum = SumWindZones(AABB{Vector3f(100, 0, 0), Vector3f(1, 1, 1)}, kWindZoneDirectional);
    EXPECT_NEAR(sum.x, 0.0f, 1e-6f);
    EXPECT_NEAR(sum.y, 0.0f, 1e-6f);
    EXPECT_NEAR(sum.z, 0.0f, 1e-6f);
    EXPECT_EQ(SumWindZones(AABB::zero, kWindZoneSpherical), Vector3f::zero);
}

TEST_F(WindZoneTest, AZoneEnabledAgainMovesToTheEnd)
{
    WindZone& first = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    WindZone& second = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&first, &second}));
    // Enabling an enabled zone must not link it again, as AddToManager would move it to the end.
    first.SetEnabled(true);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&first, &second}));
    first.SetEnabled(false);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&second}));
    first.SetEnabled(true);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&second, &first}));
    // Deactivating the object takes its zone off the list just as disabling the zone does.
    first.GetGameObject().SetActive(false);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&second}));
}

TEST_F(WindZoneTest, AnotherModeCountsAsSphericalInTheForceOnly)
{
    WindZone& zone = TreeWindEnvironment::MakeZone(2, Vector3f::zero);
    zone.SetWindPulseMagnitude(0.0f);
    const AABB inside{Vector3f::zero, Vector3f(1, 1, 1)};
    // With the zone inside the box the fall-off is 1 and the sample point lies above it, so the
    // default strengths of 1 come out in y and w.
    EXPECT_EQ(ComputeWindZonesForce(*GetWindZoneList(), inside, 0.0f), Vector4f(0, 1, 0, 1));
    EXPECT_EQ(ComputeWindZonesForce(*GetWindZoneList(), BoxAtDistance(30.0f), 0.0f), Vector4f());
    // SumWindZones compares modes exactly, so mode 2 matches neither call.
    EXPECT_EQ(SumWindZones(inside, kWindZoneDirectional), Vector3f::zero);
    EXPECT_EQ(SumWindZones(inside, kWindZoneSpherical), Vector3f::zero);
}

TEST_F(WindZoneTest, StoredFormIsSixValuesAfterTheBehaviour)
{
    WindZone& zone = TreeWindEnvironment::MakeZone(kWindZoneSpherical, Vector3f::zero);
    zone.SetRadius(7.5f);
    zone.SetWindMain(0.25f);
    zone.SetWindPulseFrequency(0.125f);
    const std::vector<uint8_t> bytes = WriteObjectBytes(zone);
    // Six values of 4 bytes make 24. Reading them from the end keeps the test independent of how
    // much the base class writes first.
    ASSERT_GE(bytes.size(), 24u);
    int32_t mode;
    float values[5];
    std::memcpy(&mode, bytes.data() + bytes.size() - 24, 4);
    std::memcpy(values, bytes.data() + bytes.size() - 20, 20);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(values[0], 7.5f);
    EXPECT_EQ(values[1], 0.25f);
    // Turbulence and pulse magnitude were not set here, so their defaults of 1 and 0.5 come back.
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_EQ(values[3], 0.5f);
    EXPECT_EQ(values[4], 0.125f);

    const TypeTree tree = TreeOf(zone);
    // m_Mode is declared int32_t rather than WindZoneMode, and the type tree shows it as a plain
    // int.
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Mode").Type(), "int");
    EXPECT_STREQ(tree.Root().LastChild().Name(), "m_WindPulseFrequency");
}

TEST_F(WindZoneTest, ZonesEnabledWithoutAListStayUnlisted)
{
    WindZone& listed = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    // Shutdown unlinks the zones still listed before it frees the list.
    CleanupWindZoneList(nullptr);
    EXPECT_EQ(GetWindZoneList(), nullptr);
    WindZone& unlisted = TreeWindEnvironment::MakeZone(kWindZoneDirectional, Vector3f::zero);
    // The behaviour counts as added even though AddToManager found no list to link into.
    EXPECT_TRUE(unlisted.IsAddedToManager());
    EXPECT_EQ(SumWindZones(AABB::zero, kWindZoneDirectional), Vector3f::zero);
    // Leaving a list that is gone touches nothing.
    listed.SetEnabled(false);
    InitializeWindZoneList(nullptr);
    EXPECT_TRUE(ListedZones().empty());
    // A new list does not pick up zones enabled earlier; switching the zone off and on runs
    // AddToManager again.
    unlisted.SetEnabled(false);
    unlisted.SetEnabled(true);
    EXPECT_EQ(ListedZones(), (std::vector<WindZone*>{&unlisted}));
}
