#include <gtest/gtest.h>

#include "Host/GIKit/KitTestSupport.h"

namespace gikit::testing
{
namespace
{
using UpdateManagerConcurrencyTest = KitTest;

// Commands queued from this thread while the worker solves run in the order given: each light
// command replaces the light of its GUID, so after the flush only the last intensity of each
// light and the last worker properties are left, which one more solve shows in its probe.
TEST_F(UpdateManagerConcurrencyTest, CommandsQueuedDuringSolvesApplyInOrder)
{
    StreamWriter writer;
    Hash128 probeGuid;
    probeGuid.u64[0] = 3;
    writer.Put(kGeoMagic).Put(kRadProbeSetCoreVersion).Put(probeGuid).Put(int32_t(1)).PutZeros(108);
    for (int i = 0; i < 6; ++i)
        writer.PutBlock(nullptr, 0);
    MemoryStream stream(writer.Take());
    RadProbeSetCore* core = ReadRadProbeSetCore(stream);
    ASSERT_NE(core, nullptr);

    SemaphoreThreadGroup group(2);
    UpdateManagerProperties properties;
    properties.threadGroup = &group;
    float output[27] = {};
    {
        PixelManager manager(properties, 1, 1);
        const float position[4] = {0, 0, 0, 0};
        ASSERT_TRUE(manager.EnqueueAddProbeSet(manager.AllocateProbeSet(core, position, 1, output)));
        constexpr int kCommands = 10000;
        constexpr int kLights = 3;
        for (int i = 0; i < kCommands; ++i)
        {
            LightRecord light;
            light.type = kLightTypeDirectional;
            light.direction = Vector3f(0, 0, -1);
            light.guid.u64[0] = uint64_t(100 + i % kLights);
            light.colour = ColorRGBAf{float(i), 0, 0, 1};
            manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(light));
            if (i % 97 == 0)
                manager.Update();
        }
        manager.FlushAndWait();
        EXPECT_FALSE(manager.IsBusy());
        manager.Update();
        manager.FlushAndWait();
        manager.Update();

        SphericalHarmonicsL2 expected;
        expected.AddAmbient(ColorRGBAf{0, 0, 0, 1});
        for (int i = kCommands - kLights; i < kCommands; ++i)
            expected.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf{float(i), 0, 0, 1});
        for (int c = 0; c < 27; ++c)
            EXPECT_NEAR(output[c], expected.sh[c], 1e-2f * std::abs(expected.sh[c]) + 1e-6f) << c;
    }
    ReleaseDataObject(core);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}
} // namespace
} // namespace gikit::testing
