/*
 * Checks the worker-count rule, the memory layout of the light commands and the conversion of
 * engine lights into kit lights. The first tests call plain functions or compare compile-time
 * sizes and need no scene. The light tests use a fixture that installs a kit allocator, builds
 * lights on game objects and makes an update manager on first use. Its destructor releases that
 * manager while the allocator is still installed.
 */
#include "Runtime/GI/KitRuntime/HLRTManager.h"

#include <cmath>
#include <cstddef>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"

namespace
{
TEST(GIWorkerThreadCountTest, FollowsTheCPUUsageShareOfTheProcessors)
{
    // Covers shares above 100 and below 0, a product that is cut (6 x 0.25 = 1.5 gives 1) and
    // results of 0 that are raised to 1.
    const struct
    {
        int32_t processors;
        int32_t usage;
        int32_t threads;
    } cases[] = {
        {4, 25, 1}, {4, 50, 2}, {4, 100, 4}, {4, 150, 4}, {4, 0, 1}, {4, -20, 1}, {6, 25, 1}, {1, 100, 1}, {8, 100, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeGIWorkerThreadCount(c.processors, c.usage), c.threads) << c.processors << " " << c.usage;
}

TEST(GILightCommandTest, CommandsHaveTheKitsSizesAndOffsets)
{
    // The virtual table pointer takes 8 bytes and the record's 16-byte alignment moves it to
    // offset 16. The spot record's last field ends at 124, padded to 128, and 16 + 128 = 144.
    EXPECT_EQ(sizeof(GILightCommand<GISpotLightRecord>), 144u);
    EXPECT_EQ(sizeof(GILightCommand<GIPointLightRecord>), 112u);
    EXPECT_EQ(sizeof(GILightCommand<GIDirectionalLightRecord>), 112u);
    // Offsets within the command: the record starts 16 bytes in.
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, position), 32u);
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, range), 84u);
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, outerAngle), 88u);
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, falloff), 96u);
    // The falloff pointer ends at 104 in the command; the alignment on guid adds the 8 bytes up to
    // 112.
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, guid), 112u);
    EXPECT_EQ(16 + offsetof(GISpotLightRecord, one), 136u);
    EXPECT_EQ(16 + offsetof(GIPointLightRecord, colour), 48u);
    EXPECT_EQ(16 + offsetof(GIPointLightRecord, falloff), 72u);
    EXPECT_EQ(16 + offsetof(GIPointLightRecord, guid), 80u);
    EXPECT_EQ(16 + offsetof(GIPointLightRecord, one), 104u);
    EXPECT_EQ(16 + offsetof(GIDirectionalLightRecord, noRange), 64u);
    EXPECT_EQ(16 + offsetof(GIDirectionalLightRecord, guid), 80u);
}

TEST(GILightCommandTest, SpotAnglesInRadians)
{
    float outer = 0.0f, inner = 0.0f;
    ComputeGISpotAngles(90.0f, outer, inner);
    EXPECT_EQ(outer, 1.5707964f);
    EXPECT_EQ(inner, 1.2463987f);
    // Half of 90 degrees has a tangent of 1, so the general formula shrinks to this one.
    EXPECT_EQ(inner, float(std::atan(0.71875)) * 2.0f);
}

class GILightUpdateTest : public GILightingTest
{
protected:
    GILightUpdateTest() { gikit::SetGlobalAllocator(&m_Allocator); }
    ~GILightUpdateTest() override
    {
        // The manager goes back through the kit allocator, so it is released before the allocator
        // is taken away.
        if (m_Kit)
            m_Kit->Release();
        gikit::SetGlobalAllocator(nullptr);
    }
    HLRTManager& Kit()
    {
        if (!m_Kit)
            m_Kit = CreateHLRTManager(gikit::UpdateManagerProperties{}, m_Runtime);
        return *m_Kit;
    }

    gikit::AnsiAllocator m_Allocator;
    GIKitRuntimeManager m_Runtime{1};
    HLRTManager* m_Kit = nullptr;
};

TEST_F(GILightUpdateTest, ColourIsLinearisedAfterIntensityAndBounce)
{
    Light& light = NewLight(kLightPoint);
    // With the intensity of 2 set below, the channels reach 2, 1 and 0.5, which puts one above,
    // one at and one below the curve's fixed point of 1.
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(2.0f);
    const ColorRGBAf colour = GetGILightColor(light);
    EXPECT_FLOAT_EQ(colour.r, std::pow(2.0f, 2.2f)) << "a product above 1 follows the 2.2 curve";
    EXPECT_EQ(colour.g, 1.0f) << "a product of exactly 1 stays 1";
    EXPECT_EQ(colour.b, GammaToLinearSpace(0.5f));
    EXPECT_EQ(colour.a, 2.0f);
}

TEST_F(GILightUpdateTest, OnlyLiveSpotPointAndDirectionalLightsWithBounceSendACommand)
{
    const GILightEntry entry{Hash128{{5, 6}}, 0};
    Light& spot = NewLight(kLightSpot);
    Light& point = NewLight(kLightPoint);
    Light& sun = NewLight(kLightDirectional);
    Light& area = NewLight(kLightArea);
    Light& noBounce = NewLight(kLightPoint);
    EXPECT_TRUE(EnqueueGILightUpdate(entry, &spot, &Kit(), m_Runtime.GetLightFalloffTable()));
    EXPECT_TRUE(EnqueueGILightUpdate(entry, &point, &Kit(), m_Runtime.GetLightFalloffTable()));
    EXPECT_TRUE(EnqueueGILightUpdate(entry, &sun, &Kit(), nullptr));
    EXPECT_FALSE(EnqueueGILightUpdate(entry, &area, &Kit(), nullptr));
    EXPECT_FALSE(EnqueueGILightUpdate(entry, nullptr, &Kit(), nullptr)) << "a dead light";
    // The same spot light was accepted above, so the missing manager is the sole cause of the
    // refusal.
    EXPECT_FALSE(EnqueueGILightUpdate(entry, &spot, nullptr, nullptr)) << "no update manager";
    // A point light was accepted above as well, which leaves the bounce intensity as the one
    // difference here.
    noBounce.SetBounceIntensity(0.0f);
    EXPECT_FALSE(EnqueueGILightUpdate(entry, &noBounce, &Kit(), nullptr));
}
} // namespace
